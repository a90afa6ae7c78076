#pragma once

#include "traces/TimeLimits.h"

namespace zl {

// What the channels read of the main window, which lives in a higher layer.
// The main window implements it and start-up installs it.
class IMainWindowServices {
public:
    virtual ~IMainWindowServices() = default;
    // The distance unit (MetricSystem) and velocity factor of time-domain values.
    virtual TTimeDisplayUnit TimeDisplayUnit() const = 0;
};

// Not owned; while null the channels show time-domain values in ns.
extern IMainWindowServices* MainWindowServices;

} // namespace zl
