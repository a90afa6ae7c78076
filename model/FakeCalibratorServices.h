#pragma once

#include "model/CalibratorServices.h"

#include <functional>

namespace zl {

// Stand-in calibrator for tests: counts adjustments, keeps the busy flag
// set while one runs, and runs `onAdjust` as the adjustment's work.
class FakeCalibratorServices final : public ICalibratorServices {
public:
    bool FomAdjustBusy() const override { return busy; }
    void FrequencyOffsetAdjust(TRange& range) override
    {
        ++adjustCount;
        adjusted = &range;
        busy = true;
        if (onAdjust)
            onAdjust();
        busy = false;
    }

    bool busy = false;
    int adjustCount = 0;
    TRange* adjusted = nullptr;
    std::function<void()> onAdjust;
};

// Installs a calibrator for the lifetime of the object.
class ScopedCalibratorServices {
public:
    explicit ScopedCalibratorServices(ICalibratorServices* services) : old_(CalibratorServices)
    {
        CalibratorServices = services;
    }
    ~ScopedCalibratorServices() { CalibratorServices = old_; }
    ScopedCalibratorServices(const ScopedCalibratorServices&) = delete;
    ScopedCalibratorServices& operator=(const ScopedCalibratorServices&) = delete;

private:
    ICalibratorServices* old_;
};

} // namespace zl
