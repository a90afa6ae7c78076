#pragma once

#include "model/RangeParam.h"

#include <string>

namespace zl {

class ICalibrationHost;
class MainLoop;
class ModalWait;
class TRange;
class TScanner;

// What a service procedure borrows of the main window: the scanner, the
// progress window and the loop; usable only when all three are there.
struct TServiceHost {
    explicit TServiceHost(ICalibrationHost* host);
    TScanner* scanner = nullptr;
    ModalWait* wait = nullptr;
    MainLoop* loop = nullptr;
    explicit operator bool() const { return scanner && wait && loop; }
    // One sweep of the enabled ranges behind the progress window; true
    // when it completed.
    bool Sweep(const std::string& caption) const;
};

// Plans a procedure's range again with `params` even when nothing in them
// changed (the fixed codes or band shifts did): disabled, applied with
// force, enabled, the scan list rebuilt.
void ReplanRange(TScanner& scanner, TRange& range, const RangeParam& params);

// The settings of a procedure range: the defaults (linear over the
// instrument's limits) with `points` and `ifBandwidth`.
RangeParam ProcedureParams(int points, int32_t ifBandwidth);

} // namespace zl
