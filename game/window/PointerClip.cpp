/*
 * Confines the X pointer with an active grab whose confine-to window is an input-only child of the
 * top-level window, and warps the pointer in device pixels. Confine records the wanted rectangle
 * and calls Retry, which creates or reshapes the child window through EnsureWindow, then asks for
 * the grab; grabbed_ records whether the server granted it. Suspend drops the grab but keeps
 * wanted_, so a later Retry takes it again; Release forgets the rectangle as well. Without an X11
 * application, conn_ stays null, no grab is taken, and Warp goes through QCursor.
 */
#include "game/window/PointerClip.h"

#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QWidget>

#include <xcb/xcb.h>

#include <cstdlib>

namespace qx::game_window {

PointerClip::PointerClip(QWidget& top) : top_(top)
{
    // nativeInterface gives null when the application is not on X11, leaving conn_ null.
    if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>()) {
        conn_ = x11->connection();
    }
}

PointerClip::~PointerClip()
{
    Ungrab();
    // The grab is dropped above before its confine-to window is destroyed.
    if (conn_ && window_) {
        xcb_destroy_window(conn_, window_);
        xcb_flush(conn_);
    }
}

bool PointerClip::EnsureWindow(const QRect& rect)
{
    if (!conn_ || !top_.windowHandle()) {
        return false;
    }
    // winId gives the native X window that becomes the child's parent.
    const auto parent = static_cast<xcb_window_t>(top_.winId());
    if (!window_) {
        // Input-only: nothing to paint, and the events inside it reach Qt's window as if it
        // were not there, because it selects none of them itself.
        window_ = xcb_generate_id(conn_);
        xcb_create_window(conn_, 0, window_, parent, static_cast<int16_t>(rect.x()),
                          static_cast<int16_t>(rect.y()), static_cast<uint16_t>(rect.width()),
                          static_cast<uint16_t>(rect.height()), 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_map_window(conn_, window_);
        windowRect_ = rect;
    } else if (windowRect_ != rect) {
        // xcb reads the values in the order of the mask bits: x, y, width, height.
        const uint32_t values[] = {static_cast<uint32_t>(rect.x()), static_cast<uint32_t>(rect.y()),
                                   static_cast<uint32_t>(rect.width()), static_cast<uint32_t>(rect.height())};
        xcb_configure_window(
            conn_, window_,
            XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
            values);
        windowRect_ = rect;
    }
    return true;
}

void PointerClip::Confine(const QRect& rect)
{
    if (rect.isEmpty()) {
        Release();
        return;
    }
    // A different rectangle drops the grab first; otherwise Retry would see grabbed_ and keep the
    // old confinement.
    if (wanted_ != rect) {
        Ungrab();
    }
    wanted_ = rect;
    Retry();
}

void PointerClip::Retry()
{
    // A grab is tried only when a rectangle is wanted, none is held, the window is shown and not
    // minimized, and the child window exists.
    if (!wanted_ || grabbed_ || !top_.isVisible() || top_.isMinimized() || !EnsureWindow(*wanted_)) {
        return;
    }
    // The child window is both the grab window and the confine-to window, and owner events (1) let
    // pointer events inside the client go on to Qt's windows.
    const auto cookie = xcb_grab_pointer(
        conn_, 1, window_,
        XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION,
        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, window_, XCB_NONE, XCB_CURRENT_TIME);
    xcb_generic_error_t* error = nullptr;
    xcb_grab_pointer_reply_t* reply = xcb_grab_pointer_reply(conn_, cookie, &error);
    // Not viewable yet (just shown, being restored) or another client holds a grab: the
    // next expose or activation tries again.
    grabbed_ = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    // Both reply and error are freed, whether the grab succeeded or not.
    std::free(reply);
    std::free(error);
}

void PointerClip::Warp(const QPoint& device)
{
    if (conn_ && top_.windowHandle()) {
        // Coordinates are relative to the top-level X window, already in device pixels, so no
        // ratio is applied.
        xcb_warp_pointer(conn_, XCB_NONE, static_cast<xcb_window_t>(top_.winId()), 0, 0, 0, 0,
                         static_cast<int16_t>(device.x()), static_cast<int16_t>(device.y()));
        xcb_flush(conn_);
        return;
    }
    const qreal ratio = top_.devicePixelRatioF();
    // Qt's coordinates are divided by the device pixel ratio, so device pixels are divided before
    // mapping to global.
    QCursor::setPos(top_.mapToGlobal(QPointF(device.x() / ratio, device.y() / ratio)).toPoint());
}

void PointerClip::Ungrab()
{
    if (conn_ && grabbed_) {
        xcb_ungrab_pointer(conn_, XCB_CURRENT_TIME);
        xcb_flush(conn_);
    }
    // Cleared in every case, so a later Retry tries again.
    grabbed_ = false;
}

void PointerClip::Suspend() { Ungrab(); }

void PointerClip::Release()
{
    Ungrab();
    wanted_.reset();
}

}  // namespace qx::game_window
