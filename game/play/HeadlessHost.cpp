/*
 * Runs the game without a window. Each DoEvents or WaitEvents is one dispatch: it advances the
 * frame, calls OnFrame, delivers a deferred pointer move, then hands the scripted events that are
 * due to the game's handlers, one at a time. MovePointer clamps to the clip and either calls the
 * game at once or defers the move. Most other Host calls count or record what the game asked for.
 */
#include "game/play/HeadlessHost.h"

#include <algorithm>

namespace qx {

namespace {

bool InsideField(int x, int y) { return x >= 0 && x < kFieldWidth && y >= 0 && y < kFieldHeight; }

}  // namespace

void HeadlessHost::DoEvents() { Dispatch(); }

void HeadlessHost::WaitEvents()
{
    ++Waits;
    // Nothing will ever wake a paused game that has no input left: close instead of
    // waiting forever.
    if (!movePending_ && !HasScriptAfter(frame_) && MaxFrames <= 0) {
        closing_ = true;
        return;
    }
    Dispatch();
}

void HeadlessHost::Dispatch()
{
    if (closing_) return;
    // Advanced first, so events given to At(F) arrive in the dispatch where Frame() becomes F; a
    // Post made at frame 3 lands in frame 4.
    ++frame_;
    if (OnFrame) OnFrame(frame_);
    if (movePending_) {
        movePending_ = false;
        if (game_ && InsideField(pointerX_, pointerY_))
            game_->AREA_MouseMove(0, 0, static_cast<float>(pointerX_), static_cast<float>(pointerY_));
    }
    // One event at a time: a click may run a nested frame loop whose dispatches must
    // see the rest of this frame's input, as a window's event queue would.
    while (!closing_) {
        auto it = script_.begin();
        // The map keeps frames in order, so begin() is the earliest; events left for frames
        // already passed are delivered too.
        if (it == script_.end() || it->first > frame_) break;
        if (it->second.empty()) {
            script_.erase(it);
            continue;
        }
        InputEvent e = it->second.front();
        // The event is removed before Deliver, because a handler's nested loop re-enters Dispatch
        // and must not see it again.
        it->second.erase(it->second.begin());
        if (it->second.empty()) script_.erase(it);
        Deliver(e);
    }
    // Checked after delivery, so the last frame still gets its input.
    if (MaxFrames > 0 && frame_ >= MaxFrames) closing_ = true;
}

void HeadlessHost::Deliver(const InputEvent& e)
{
    switch (e.What) {
        case InputEvent::Move:
            MovePointer(e.A, e.B, true);
            break;
        case InputEvent::KeyDown:
            if (game_) game_->Form_KeyDown(static_cast<int16_t>(e.A), 0);
            break;
        case InputEvent::KeyUp:
            if (game_) game_->Form_Keyup(static_cast<int16_t>(e.A), 0);
            break;
        case InputEvent::Click:
            if (game_) game_->AREA_Click();
            break;
        case InputEvent::BoardPress:
            if (game_) game_->ScoreBord_MouseDown(1, 0, static_cast<float>(e.A), static_cast<float>(e.B));
            break;
        case InputEvent::Deactivate:
            if (game_) game_->Form_Deactivate();
            break;
        case InputEvent::CloseWindow:
            if (game_) game_->Form_QueryUnload();
            closing_ = true;
            break;
    }
}

void HeadlessHost::MovePointer(int x, int y, bool deliverNow)
{
    if (clip_) {
        // Both ends are inclusive: X=10, W=20 clamps x to 10..29.
        x = std::clamp(x, clip_->X, clip_->X + clip_->W - 1);
        y = std::clamp(y, clip_->Y, clip_->Y + clip_->H - 1);
    }
    bool moved = x != pointerX_ || y != pointerY_;
    pointerX_ = x;
    pointerY_ = y;
    if (!moved) return;
    if (deliverNow) {
        movePending_ = false;
        if (game_ && InsideField(x, y))
            game_->AREA_MouseMove(0, 0, static_cast<float>(x), static_cast<float>(y));
    } else {
        movePending_ = true;
    }
}

void HeadlessHost::Sleep(int ms)
{
    ++Sleeps;
    SleptMs += ms;
    LastSleepMs = ms;
}

void HeadlessHost::Refresh(Surface& surface)
{
    // Surfaces are told apart by address; any surface but the world's AREA and ScoreBord counts as
    // Other.
    Presented* p = &Other;
    if (&surface == &world_.Surf.AREA)
        p = &Area;
    else if (&surface == &world_.Surf.ScoreBord)
        p = &Board;
    ++p->Refreshes;
    for (const Rect& r : surface.TakeDrawn()) {
        if (r.Empty()) continue;
        // Widened before multiplying; a 16x16 rectangle adds 256.
        p->Pixels += static_cast<int64_t>(r.W) * r.H;
        if (r.X < 0 || r.Y < 0 || r.X + r.W > surface.Width() || r.Y + r.H > surface.Height())
            ++p->OutOfBounds;
    }
}

void HeadlessHost::SetCursorPos(int fieldX, int fieldY)
{
    Warps.emplace_back(fieldX, fieldY);
    // Warps keeps the point as asked, while the pointer gets it clamped, and the game sees the
    // move only in the next dispatch.
    MovePointer(fieldX, fieldY, false);
}

void HeadlessHost::ClipCursor(const Rect* field)
{
    if (field == nullptr) {
        clip_.reset();
        return;
    }
    clip_ = *field;
    // Confining pulls a pointer outside the rectangle in, which is a pointer move.
    MovePointer(pointerX_, pointerY_, false);
}

void HeadlessHost::ShowStageDialog()
{
    ++StageDialogs;
    if (OnStageDialog) OnStageDialog();
}

void HeadlessHost::ShowConfigDialog()
{
    ++ConfigDialogs;
    if (OnConfigDialog) OnConfigDialog();
}

void HeadlessHost::MessageBox(const std::string& title, const std::string& text)
{
    Messages.push_back(Message{title, text});
}

void HeadlessHost::Close()
{
    ++Closes;
    // Every call is counted, but once closing_ is set, by any path, the game's unload handler is
    // not called from here.
    if (closing_) return;
    if (game_) game_->Form_QueryUnload();
    closing_ = true;
}

void NullTextPainter::DrawText(Surface& /*target*/, float sizePt, uint32_t rgb, int left, int top,
                               int /*right*/, int /*bottom*/, std::string_view utf8)
{
    Lines.push_back(Line{std::string(utf8), sizePt, rgb, left, top});
}

bool BlankPictureReader::Read(const std::string& /*path*/, Surface& out, int& /*errNumber*/,
                              std::string& /*errText*/)
{
    ++Reads;
    // Only an empty surface is given the 192x512 sheet size of GameSurfaces::pic.
    if (out.Width() == 0) out = Surface(192, 512);
    return true;
}

}  // namespace qx
