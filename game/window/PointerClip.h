#pragma once
// Confines the X pointer to a rectangle of a window, the way the game's capture needs it:
// an active pointer grab whose confine-to window is an input-only child window covering
// the rectangle, and warps the pointer. Both in the window's device pixels, so that no
// device pixel ratio can round them. Without an X connection (offscreen tests) it only
// remembers the rectangle, and warps through Qt.

#include <QtCore/QRect>

#include <cstdint>
#include <optional>

class QWidget;
struct xcb_connection_t;

namespace qx::game_window {

class PointerClip {
public:
    // top: the top-level widget whose X window hosts the confinement window.
    explicit PointerClip(QWidget& top);
    ~PointerClip();
    PointerClip(const PointerClip&) = delete;
    PointerClip& operator=(const PointerClip&) = delete;

    // Confines the pointer to rect (top-level client device pixels, right/bottom exclusive).
    // When the grab cannot be taken now (window not viewable) it is taken at the next Retry.
    void Confine(const QRect& rect);
    // Moves the pointer to a device pixel of the top-level window.
    void Warp(const QPoint& device);
    // Lets the pointer go and forgets the rectangle.
    void Release();
    // Drops the grab but keeps the rectangle (window hidden, deactivated, modal dialog).
    void Suspend();
    // Takes the grab again if a rectangle is wanted and the grab is not held.
    void Retry();

    std::optional<QRect> Wanted() const { return wanted_; }
    // True while the X server confirmed the grab.
    bool Grabbed() const { return grabbed_; }
    // True when there is an X connection to grab on.
    bool Real() const { return conn_ != nullptr; }

private:
    void Ungrab();
    bool EnsureWindow(const QRect& rect);

    QWidget& top_;
    xcb_connection_t* conn_ = nullptr;
    uint32_t window_ = 0;
    QRect windowRect_;
    std::optional<QRect> wanted_;
    bool grabbed_ = false;
};

}  // namespace qx::game_window
