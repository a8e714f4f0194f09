#include "game/render/qt/KeyMap.h"

namespace qx {

namespace {

constexpr int16_t kNumpad0 = 96;
constexpr int16_t kEnter = 13;

// X keysyms of the keypad: with NumLock on the digits, with it off the cursor block.
constexpr quint32 kKP_Enter = 0xff8d;
constexpr quint32 kKP_0 = 0xffb0, kKP_9 = 0xffb9;
constexpr quint32 kKP_Home = 0xff95, kKP_Insert = 0xff9e;

int16_t KeypadFromKeysym(quint32 sym)
{
    if (sym >= kKP_0 && sym <= kKP_9) {
        return static_cast<int16_t>(kNumpad0 + (sym - kKP_0));
    }
    if (sym == kKP_Enter) {
        return kEnter;
    }
    if (sym >= kKP_Home && sym <= kKP_Insert) {
        // KP_Home, Left, Up, Right, Down, Prior, Next, End, Begin, Insert: the digit printed
        // on the same key, so the diagonals still work with NumLock off.
        static constexpr int16_t digit[] = {7, 4, 8, 6, 2, 9, 3, 1, 5, 0};
        return static_cast<int16_t>(kNumpad0 + digit[sym - kKP_Home]);
    }
    return 0;
}

// Without a keysym (another platform, synthetic events) the keypad flag and the Qt key
// tell the same story.
int16_t KeypadFromQt(int key)
{
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        return static_cast<int16_t>(kNumpad0 + (key - Qt::Key_0));
    }
    switch (key) {
        case Qt::Key_Insert:
            return kNumpad0 + 0;
        case Qt::Key_End:
            return kNumpad0 + 1;
        case Qt::Key_Down:
            return kNumpad0 + 2;
        case Qt::Key_PageDown:
            return kNumpad0 + 3;
        case Qt::Key_Left:
            return kNumpad0 + 4;
        case Qt::Key_Clear:
            return kNumpad0 + 5;
        case Qt::Key_Right:
            return kNumpad0 + 6;
        case Qt::Key_Home:
            return kNumpad0 + 7;
        case Qt::Key_Up:
            return kNumpad0 + 8;
        case Qt::Key_PageUp:
            return kNumpad0 + 9;
        case Qt::Key_Enter:
        case Qt::Key_Return:
            return kEnter;
        default:
            return 0;
    }
}

}  // namespace

int16_t VirtualKeyFromQt(int key, Qt::KeyboardModifiers modifiers, quint32 nativeKey)
{
    if (const int16_t vk = KeypadFromKeysym(nativeKey); vk != 0) {
        return vk;
    }
    if (modifiers & Qt::KeypadModifier) {
        return KeypadFromQt(key);
    }
    switch (key) {
        case Qt::Key_Left:
            return 37;
        case Qt::Key_Up:
            return 38;
        case Qt::Key_Right:
            return 39;
        case Qt::Key_Down:
            return 40;
        case Qt::Key_Space:
            return 32;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return kEnter;
        case Qt::Key_Escape:
            return 27;
        default:
            return 0;
    }
}

int16_t ShiftStateFromQt(Qt::KeyboardModifiers modifiers)
{
    int16_t s = 0;
    if (modifiers & Qt::ShiftModifier) s |= 1;
    if (modifiers & Qt::ControlModifier) s |= 2;
    if (modifiers & Qt::AltModifier) s |= 4;
    return s;
}

int16_t ButtonsFromQt(Qt::MouseButtons buttons)
{
    int16_t b = 0;
    if (buttons & Qt::LeftButton) b |= 1;
    if (buttons & Qt::RightButton) b |= 2;
    if (buttons & Qt::MiddleButton) b |= 4;
    return b;
}

}  // namespace qx
