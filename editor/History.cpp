/*
 * Keeps each screen's undo steps as before/after block lists, with a position pos_ and an optional
 * saved_ marker. Record and Amend add steps, Undo and Redo move pos_, and Reloaded and Renumber
 * keep the histories in line with the file.
 */
#include "editor/History.h"

namespace qx {

void ScreenHistory::Record(const BlockList& before, const BlockList& after)
{
    if (before == after) return;
    // Cutting back to pos_ drops the redo steps, so a saved marker among them no longer names a
    // reachable state.
    steps_.resize(pos_);
    if (saved_ && *saved_ > pos_) saved_.reset();  // the saved state was in the dropped branch
    steps_.push_back(Step{before, after});
    pos_ = steps_.size();
    if (steps_.size() > kMaxSteps) {
        steps_.erase(steps_.begin());
        --pos_;
        if (saved_) {
            // Position 0 was the dropped step's Before, so nothing is left to match; other markers
            // shift down, so 3 becomes 2.
            if (*saved_ == 0) {
                saved_.reset();
            } else {
                --*saved_;
            }
        }
    }
}

void ScreenHistory::Amend(const BlockList& before, const BlockList& after)
{
    // Only the newest step, if not saved since, may grow, and it keeps its own Before.
    if (pos_ == 0 || pos_ != steps_.size() || (saved_ && *saved_ == pos_)) {
        Record(before, after);
        return;
    }
    Step& last = steps_.back();
    last.After = after;
    if (last.Before == last.After) {
        // The drag put everything back: no step at all.
        steps_.pop_back();
        --pos_;
        if (saved_ && *saved_ > pos_) saved_.reset();
    }
}

const BlockList* ScreenHistory::Undo()
{
    if (!CanUndo()) return nullptr;
    --pos_;
    // pos_ 3 becomes 2 and shows steps_[2].Before; Redo from 2 returns that same step's After.
    return &steps_[pos_].Before;
}

const BlockList* ScreenHistory::Redo()
{
    if (!CanRedo()) return nullptr;
    ++pos_;
    return &steps_[pos_ - 1].After;
}

void ScreenHistory::Reloaded(const BlockList& fromFile)
{
    if (steps_.empty()) {
        saved_ = 0;
        return;
    }
    // Without steps, the file's list is position 0.
    if (saved_ && StateAt(*saved_) == fromFile) {
        pos_ = *saved_;
        return;
    }
    *this = ScreenHistory{};
}

void EditHistory::Renumber(const std::vector<int>& to)
{
    std::map<int16_t, ScreenHistory> moved;
    for (auto& [screen, history] : screens_) {
        // Screens not copied here lose their history.
        if (screen >= 0 && static_cast<std::size_t>(screen) < to.size() && to[screen] >= 0)
            moved[static_cast<int16_t>(to[screen])] = std::move(history);
    }
    screens_ = std::move(moved);
}

}  // namespace qx
