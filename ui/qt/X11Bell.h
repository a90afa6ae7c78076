#pragma once

typedef struct _XDisplay Display;

namespace zl {

// Rings the X server's bell once at `hz` for `ms` (each limited to what the
// server takes) and puts the user's own bell pitch and length back at once.
void RingX11Bell(Display* display, int hz, int ms);

} // namespace zl
