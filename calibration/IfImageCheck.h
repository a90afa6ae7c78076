#pragma once

#include "model/Events.h"
#include "platform/MainLoop.h"

#include <vector>

namespace zl {

class TRange;
class TScanner;

// The check that runs after every connection before the user's first
// sweep: the reference receiver's level with the normal second IF against
// the level with the mirror one; while the mirror level is less than 40 dB
// below, the instrument is told to re-check (0xFFFA) and it is measured
// again, up to nine comparisons. It reports nothing; its end (or the loss
// of the link, seen within one 20 ms tick) gives the sweep back to the
// user's ranges and starts it.
class TIfImageCheck {
public:
    static constexpr int kPoints = 11;
    static constexpr int kIFBandwidth = 10000;
    static constexpr double kPassDb = 40.0;
    static constexpr int kMaxSweeps = 10;
    static constexpr int kPauseMs = 200;
    static constexpr int kWatchMs = 20;

    TIfImageCheck(TScanner& scanner, MainLoop& loop) : scanner_(scanner), loop_(loop) {}
    ~TIfImageCheck();
    TIfImageCheck(const TIfImageCheck&) = delete;
    TIfImageCheck& operator=(const TIfImageCheck&) = delete;

    // Saves the subscriber, parks the user's ranges and sweeps the check
    // range with the normal IF.
    void Start();
    // Each completed sweep of the check range.
    void SweepDone();
    // The watchdog tick: a lost link ends the check.
    void Watch();
    bool Running() const { return range_ != nullptr; }

    double NormalLevel = 0;
    double MirrorLevel = 0;
    int Count = 0;
    // Re-check commands sent.
    int Rechecks = 0;

private:
    // The mean of 20*log10 |Abs R| over the check range's points.
    double MeanReferenceLevel() const;
    void Replan();
    void Finish(bool sweep);
    void StopTimers();

    TScanner& scanner_;
    MainLoop& loop_;
    TNotifyEvent savedSweepDone_;
    std::vector<TRange*> parked_;
    TRange* range_ = nullptr;
    TimerId watch_ = 0;
    TimerId pause_ = 0;
    Lifetime lifetime_;
};

// 20*log10 of a magnitude, at least 1e-9 before the logarithm.
double LevelDb(double magnitude);

} // namespace zl
