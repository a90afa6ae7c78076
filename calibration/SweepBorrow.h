#pragma once

#include "calibration/SweepHold.h"
#include "model/Complex.h"
#include "model/Events.h"
#include "model/FPoint.h"
#include "model/RangeParam.h"
#include "model/Segment.h"

#include <array>
#include <optional>
#include <vector>

namespace zl {

class TRange;
class TScanner;

// Lends the scanner's sweep to a procedure for the life of the object. On
// construction the user's sweep stops, its sweep-done subscriber is put
// aside and every range is parked (disabled). The procedure adds ranges of
// its own with AddRange; the scanner counts none of their sweeps as the
// user's. On destruction, also when an exception leaves the procedure: the
// sweep stops, the procedure's ranges go, the parked ranges are enabled
// again with what they had measured, also where the procedure planned them
// anew (each point that stays at its frequency keeps its values, and the
// channel's traces read a changed point list at once), the scan list is
// rebuilt, the subscriber comes back and the sweep starts at item 0;
// or, for a procedure run at the end of a pass (the periodic frequency-offset
// adjustment), that pass's end goes on with the next item or ends the sweep.
class TSweepBorrow {
public:
    // Takes the sweep for `holder` and lends it; SweepInUse, with nothing
    // touched, while anything else holds it.
    TSweepBorrow(TScanner& scanner, SweepHolder holder);
    // Lends the sweep to a procedure that took it before.
    TSweepBorrow(TScanner& scanner, const TSweepHold& hold);
    ~TSweepBorrow();
    TSweepBorrow(const TSweepBorrow&) = delete;
    TSweepBorrow& operator=(const TSweepBorrow&) = delete;

    // A new range owned by the scanner with these settings, enabled, and
    // the scan list rebuilt. The user correction is off on it: its points
    // carry the factory correction only.
    TRange& AddRange(const TSegments& segments, const RangeParam& params);

private:
    // What a point measured at its frequency and level, S11 and S21 also as
    // simulated.
    struct TMeasured {
        double frequency;
        double power;
        std::array<TComplex, 2> absValue;
        std::array<TComplex, 2> measuredSParam;
        std::array<TComplex, 2> sParam;
        TComplex refValue;
        double powerLevel;
        TPointReading reading;
        bool hasReading;
    };
    struct TKeptRange {
        TRange* range;
        std::vector<TMeasured> points;
    };

    void Park();
    void KeepMeasured();
    void GiveBackMeasured();
    static bool RestoreMeasured(TRange& range, const std::vector<TMeasured>& kept);
    static void PutBack(TFPoint& p, const TMeasured& m);

    // First in, last out: taken before the sweep stops, given back once the
    // user's sweep runs again.
    std::optional<TSweepHold> ownHold_;
    TScanner& scanner_;
    TNotifyEvent savedSweepDone_;
    bool wasLent_ = false;
    bool atPassEnd_ = false;
    std::vector<TRange*> parked_;
    std::vector<TRange*> own_;
    std::vector<TKeptRange> kept_;
};

} // namespace zl
