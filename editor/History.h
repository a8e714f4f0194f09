#pragma once
// Undo and redo of the editor, per screen. A step is the screen's block list before and
// after one command (a click, a drag, or any command that replaces the list), so every
// command is undone the same way. A marker remembers which position matches the file.

#include "common/StageModel.h"

#include <cstddef>
#include <map>
#include <optional>
#include <vector>

namespace qx {

// Blocks[1..BlockCount] of a screen, in list order.
using BlockList = std::vector<BlockCell>;

class ScreenHistory {
public:
    // Steps kept per screen; the oldest are dropped beyond it (a step is at most two lists
    // of 840 cells).
    static constexpr std::size_t kMaxSteps = 500;

    // Records a command; a command that changed nothing is no step. Drops the steps that
    // could have been redone.
    void Record(const BlockList& before, const BlockList& after);
    // Makes the last step end in after instead (a drag growing): only while that step is
    // the newest and was not saved in between; otherwise records a new step.
    void Amend(const BlockList& before, const BlockList& after);

    bool CanUndo() const { return pos_ > 0; }
    bool CanRedo() const { return pos_ < steps_.size(); }
    // The list to show after undoing (redoing) one step, or nullptr when there is none.
    const BlockList* Undo();
    const BlockList* Redo();

    // The shown list now matches the file.
    void MarkSaved() { saved_ = pos_; }
    // True while the shown list is the one in the file.
    bool AtSaved() const { return saved_ && *saved_ == pos_; }
    // The screen was read again from the file: continue from the saved position when what
    // was read is what the history holds there (changes discarded on leaving the screen
    // can then be redone); otherwise the file changed behind the history, which restarts.
    void Reloaded(const BlockList& fromFile);

    std::size_t Steps() const { return steps_.size(); }
    std::size_t Position() const { return pos_; }

private:
    struct Step {
        BlockList Before;
        BlockList After;
    };
    // The list shown at position p (0..Steps()).
    const BlockList& StateAt(std::size_t p) const { return p == 0 ? steps_[0].Before : steps_[p - 1].After; }

    std::vector<Step> steps_;
    std::size_t pos_ = 0;
    std::optional<std::size_t> saved_ = 0;  // empty: no position matches the file
};

// The histories of one open file, by screen position.
class EditHistory {
public:
    ScreenHistory& For(int16_t screen) { return screens_[screen]; }
    void Clear() { screens_.clear(); }
    // The stage list was renumbered: the history of screen s goes with it to position to[s];
    // a screen with to[s] < 0, or past the end of to, loses its history.
    void Renumber(const std::vector<int>& to);

private:
    std::map<int16_t, ScreenHistory> screens_;
};

}  // namespace qx
