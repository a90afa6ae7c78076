#include "calibration/WaitSweep.h"

#include "acquisition/Scanner.h"
#include "calibration/SweepHold.h"
#include "model/Range.h"

#include <memory>

namespace zl {

namespace {

template <typename F>
int SumEnabled(const TScanner& scanner, F value)
{
    int sum = 0;
    for (TFObject* member : scanner.Members())
        if (const auto* range = dynamic_cast<const TRange*>(member); range && range->Enabled())
            sum += value(*range);
    return sum;
}

} // namespace

int TWaitSweep::EnabledPoints(const TScanner& scanner)
{
    return SumEnabled(scanner, [](const TRange& range) { return range.PointCount(); });
}

int TWaitSweep::EnabledProgress(const TScanner& scanner)
{
    return SumEnabled(scanner, [](const TRange& range) { return range.CurrentPoint; });
}

std::string SweepEndText(TSweepEnd end, bool english)
{
    switch (end) {
    case TSweepEnd::Cancelled: return english ? "The measurement was cancelled" : "Измерение отменено";
    case TSweepEnd::GivenUp: return english ? "The measurement was aborted" : "Измерение прервано";
    default: return {};
    }
}

TSweepEnd TWaitSweep::Run(const std::string& caption)
{
    // A procedure given up sweeps no more. Without a link, or inside the
    // wait of one settling, the sweep could never end: nothing is shown and
    // nothing is measured.
    if (TSweepHold::GivenUp())
        return TSweepEnd::GivenUp;
    if (!scanner_.Connected() || scanner_.Settling())
        return TSweepEnd::NotStarted;
    const int maximum = EnabledPoints(scanner_);
    wait_.SetProgress(0, maximum);
    // The subscriber stays installed after this call until the caller
    // restores its own, so it holds nothing of the stack.
    ModalWait* wait = &wait_;
    TScanner* scanner = &scanner_;
    // The gauge stays full once the sweep is done, whatever ticks remain.
    auto done = std::make_shared<bool>(false);
    const TimerId watch = loop_.StartTimer(kWatchMs, true, [wait, scanner, maximum, done] {
        if (*done)
            return;
        if (!scanner->Connected())
            wait->End(ModalResult::Abort);
        else if (TSweepHold::GivenUp())
            wait->End(ModalResult::Cancel);
        else
            wait->SetProgress(EnabledProgress(*scanner), maximum);
    });
    scanner_.StopSweep();
    scanner_.OnSweepDone = [wait, maximum, done](TFObject*) {
        *done = true;
        wait->SetProgress(maximum, maximum);
        wait->End(ModalResult::Ok);
    };
    if (!scanner_.StartScanItem(0)) {
        loop_.StopTimer(watch);
        return TSweepEnd::NotStarted;
    }
    ModalResult result = ModalResult::Abort;
    try {
        result = wait_.Execute(caption);
    } catch (...) {
        loop_.StopTimer(watch);
        throw;
    }
    loop_.StopTimer(watch);
    switch (result) {
    case ModalResult::Ok: return TSweepEnd::Completed;
    // The watch ends a given-up wait as Esc ends it.
    case ModalResult::Cancel: return TSweepHold::GivenUp() ? TSweepEnd::GivenUp : TSweepEnd::Cancelled;
    case ModalResult::Abort: break;
    }
    return TSweepEnd::Interrupted;
}

} // namespace zl
