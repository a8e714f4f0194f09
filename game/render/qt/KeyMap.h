#pragma once
// Qt key and mouse events as the codes the handlers of both programs take: virtual-key
// codes, the shift state and the mouse-button mask.

#include <QtCore/Qt>

#include <cstdint>

namespace qx {

// The virtual-key code for a key the game knows (arrows, keypad digits whether NumLock is on
// or off, Space, Enter, keypad Enter, Esc); 0 for any other key. nativeKey is the X keysym
// (QKeyEvent::nativeVirtualKey), 0 when the platform gives none.
int16_t VirtualKeyFromQt(int key, Qt::KeyboardModifiers modifiers, quint32 nativeKey);

// The shift argument of the key and mouse handlers: 1 Shift, 2 Ctrl, 4 Alt.
int16_t ShiftStateFromQt(Qt::KeyboardModifiers modifiers);

// The button argument of the mouse handlers: 1 left, 2 right, 4 middle.
int16_t ButtonsFromQt(Qt::MouseButtons buttons);

}  // namespace qx
