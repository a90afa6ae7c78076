#pragma once

#include "platform/MainLoop.h"
#include "platform/ModalWait.h"

#include <string>

namespace zl {

class TScanner;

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
    bool Execute(const std::string& caption);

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
