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
// itself when the scanner reports the sweep done. Esc (or Ctrl+Break), a
// client giving it up and a lost link end it without success. It neither
// stops the sweep nor restores the sweep-done subscriber afterwards: that
// is the caller's (see TSweepBorrow).
class TWaitSweep {
public:
    static constexpr int kWatchMs = 20;

    TWaitSweep(TScanner& scanner, ModalWait& wait, MainLoop& loop) : scanner_(scanner), wait_(wait), loop_(loop) {}

    // True exactly when the sweep completed; false at once while the link
    // is down or still settling, or when there is nothing to sweep.
    bool Execute(const std::string& caption);

    // Ends the wait that runs now as Esc does; false when none runs.
    static bool GiveUp();
    // The gauge's maximum: the points of every enabled range.
    static int EnabledPoints(const TScanner& scanner);
    // The gauge's position: the last point index each enabled range processed.
    static int EnabledProgress(const TScanner& scanner);

private:
    TScanner& scanner_;
    ModalWait& wait_;
    MainLoop& loop_;
    // The progress window of the wait that runs now.
    static ModalWait* running_;
};

} // namespace zl
