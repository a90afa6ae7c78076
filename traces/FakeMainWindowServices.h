#pragma once

#include "traces/MainWindowServices.h"

namespace zl {

// Installs a time display unit for the channels while it lives.
class FakeMainWindowServices final : public IMainWindowServices {
public:
    FakeMainWindowServices() : old_(MainWindowServices) { MainWindowServices = this; }
    ~FakeMainWindowServices() override { MainWindowServices = old_; }
    FakeMainWindowServices(const FakeMainWindowServices&) = delete;
    FakeMainWindowServices& operator=(const FakeMainWindowServices&) = delete;

    TTimeDisplayUnit TimeDisplayUnit() const override { return unit; }

    TTimeDisplayUnit unit;

private:
    IMainWindowServices* old_;
};

} // namespace zl
