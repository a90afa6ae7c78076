#pragma once

#include "model/SystemZ0.h"

namespace zl {

// A reference impedance for tests, installed for the lifetime of the object.
class ScopedSystemZ0 final : public ISystemZ0Source {
public:
    explicit ScopedSystemZ0(double ohm) : ohm_(ohm), old_(SystemZ0Source) { SystemZ0Source = this; }
    ~ScopedSystemZ0() override { SystemZ0Source = old_; }
    ScopedSystemZ0(const ScopedSystemZ0&) = delete;
    ScopedSystemZ0& operator=(const ScopedSystemZ0&) = delete;

    double SystemZ0() const override { return ohm_; }

private:
    double ohm_;
    ISystemZ0Source* old_;
};

} // namespace zl
