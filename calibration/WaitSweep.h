#pragma once

#include "platform/MainLoop.h"
#include "platform/ModalWait.h"

#include <cstdint>
#include <string>

namespace zl {

class TScanner;

// How the wait of a procedure's sweep ended.
enum class TSweepEnd : uint8_t {
    Completed,
    // Nothing was swept: no link, a link still settling, nothing to sweep,
    // or the procedure did not begin.
    NotStarted,
    // Esc (or Ctrl+Break) in the progress window.
    Cancelled,
    // The holder of the sweep was asked to give up: ABORt, or its client left.
    GivenUp,
    // The link was lost meanwhile, or the progress window could not run.
    Interrupted,
};

// Why a measurement that was cancelled or given up stored nothing ("The
// measurement was cancelled"), in English or Russian; empty for the other ends.
std::string SweepEndText(TSweepEnd end, bool english);

// The wait of a calibration or service procedure over the sweep it has
// prepared: starts the sweep from the first item at once, whatever the
// trigger source (the procedure's sweep does not wait for the user's
// trigger), shows the points received over all enabled ranges, and ends by
// itself when the scanner reports the sweep done. Esc (or Ctrl+Break), the
// holder of the sweep being asked to give up (TSweepHold::GiveUp) and a
// lost link end it without success. It neither stops the sweep nor
// restores the sweep-done subscriber afterwards: that is the caller's (see
// TSweepBorrow).
class TWaitSweep {
public:
    static constexpr int kWatchMs = 20;

    TWaitSweep(TScanner& scanner, ModalWait& wait, MainLoop& loop) : scanner_(scanner), wait_(wait), loop_(loop) {}

    // True exactly when the sweep completed; false at once while the link
    // is down or still settling, when there is nothing to sweep, or when
    // the holder of the sweep was asked to give up.
    bool Execute(const std::string& caption) { return Run(caption) == TSweepEnd::Completed; }
    // The same, telling how it ended.
    TSweepEnd Run(const std::string& caption);

    // The gauge's maximum: the points of every enabled range.
    static int EnabledPoints(const TScanner& scanner);
    // The gauge's position: the last point index each enabled range processed.
    static int EnabledProgress(const TScanner& scanner);

private:
    TScanner& scanner_;
    ModalWait& wait_;
    MainLoop& loop_;
};

} // namespace zl
