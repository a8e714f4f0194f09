#pragma once
// What the window system gives the game. Implemented by the Qt main window and by a
// scripted fake in tests and in the headless runner.

#include "game/render/Surface.h"

#include <string>

namespace qx {

class Host {
public:
    virtual ~Host() = default;
    // Dispatches pending window events; handlers of the game may run inside.
    virtual void DoEvents() = 0;
    // Waits for the next event and dispatches it (a paused game uses no CPU).
    virtual void WaitEvents() = 0;
    // Waits ms between frames. A window may handle events meanwhile, and ends the wait
    // early once it is closing.
    virtual void Sleep(int ms) = 0;
    // True once the window is closing: every running loop ends.
    virtual bool Closing() const = 0;
    virtual void SetCaption(const std::string& text) = 0;
    // Presents what was drawn on a visible surface (AREA or ScoreBord) since last time.
    virtual void Refresh(Surface& surface) = 0;
    // Moves the pointer to a play-field point.
    virtual void SetCursorPos(int fieldX, int fieldY) = 0;
    // Confines the pointer to a play-field rectangle; nullptr releases it.
    virtual void ClipCursor(const Rect* field) = 0;
    // The pointer over the play field: blank (captured) or the arrow.
    virtual void SetFieldPointer(bool blank) = 0;
    // Modal dialogs; they return when closed.
    virtual void ShowStageDialog() = 0;
    virtual void ShowConfigDialog() = 0;
    virtual void MessageBox(const std::string& title, const std::string& text) = 0;
    // Closes the main window (Esc).
    virtual void Close() = 0;
};

}  // namespace qx
