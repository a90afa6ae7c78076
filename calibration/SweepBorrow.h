#pragma once

#include "model/Events.h"
#include "model/RangeParam.h"
#include "model/Segment.h"

#include <functional>
#include <vector>

namespace zl {

class TRange;
class TScanner;

// Lends the scanner's sweep to a procedure for the life of the object. On
// construction the user's sweep stops, its sweep-done subscriber is put
// aside and every range is parked (disabled). The procedure adds ranges of
// its own with AddRange. On destruction, also when an exception leaves the
// procedure: the sweep stops, the procedure's ranges go, the parked ranges
// are enabled again, the scan list is rebuilt, the subscriber comes back
// and the sweep starts at item 0.
class TSweepBorrow {
public:
    explicit TSweepBorrow(TScanner& scanner);
    ~TSweepBorrow();
    TSweepBorrow(const TSweepBorrow&) = delete;
    TSweepBorrow& operator=(const TSweepBorrow&) = delete;

    // A new range owned by the scanner with these settings, enabled, and
    // the scan list rebuilt. The user correction is off on it: its points
    // carry the factory correction only.
    TRange& AddRange(const TSegments& segments, const RangeParam& params);

    // While any procedure holds the sweep (outside programs must not
    // restart or reconfigure it meanwhile).
    static bool Active() { return active_ > 0; }
    // Runs `then` once no procedure holds the sweep: at once, or when the
    // last one has given it back.
    static void WhenReturned(std::function<void()> then);

private:
    TScanner& scanner_;
    TNotifyEvent savedSweepDone_;
    std::vector<TRange*> parked_;
    std::vector<TRange*> own_;
    static int active_;
    static std::vector<std::function<void()>> whenReturned_;
};

} // namespace zl
