#include "ui/qt/X11Bell.h"

#include <algorithm>

#include <X11/Xlib.h>

namespace zl {

namespace {

void SetBell(Display* display, int pitch, int duration)
{
    XKeyboardControl control{};
    control.bell_pitch = pitch;
    control.bell_duration = duration;
    XChangeKeyboardControl(display, KBBellPitch | KBBellDuration, &control);
}

} // namespace

void RingX11Bell(Display* display, int hz, int ms)
{
    // The protocol carries both as 16-bit values; a value out of range would
    // be an X error instead of a beep.
    constexpr int kLargest = 32767;
    // The server is held for the one ring, so no other client's bell sounds
    // with this pitch and none sees the user's settings changed.
    XGrabServer(display);
    XKeyboardState user{};
    XGetKeyboardControl(display, &user);
    SetBell(display, std::clamp(hz, 0, kLargest), std::clamp(ms, 0, kLargest));
    XBell(display, 0);
    SetBell(display, static_cast<int>(user.bell_pitch), static_cast<int>(user.bell_duration));
    XUngrabServer(display);
    XFlush(display);
}

} // namespace zl
