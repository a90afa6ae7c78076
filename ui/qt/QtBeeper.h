#pragma once

#include "platform/Beep.h"

namespace zl {

// On X11 the server's bell, rung once at the asked pitch and length; on
// other platforms the platform's bell, which has neither.
class QtBeeper final : public IBeeper {
public:
    void Beep(int hz, int ms) override;
};

} // namespace zl
