#pragma once

#include "platform/Beep.h"

namespace zl {

// The desktop's bell; it has no pitch or length of its own to set.
class QtBeeper final : public IBeeper {
public:
    void Beep(int hz, int ms) override;
};

} // namespace zl
