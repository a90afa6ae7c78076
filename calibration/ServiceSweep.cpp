/*
 * Gives the calibration procedures their shared steps: collecting the host's scanner, progress
 * window and loop, running one sweep, and planning a range.
 */
#include "calibration/ServiceSweep.h"

#include "acquisition/Scanner.h"
#include "calibration/CalibrationHost.h"
#include "calibration/WaitSweep.h"
#include "model/Range.h"

namespace zl {

TServiceHost::TServiceHost(ICalibrationHost* host)
{
    if (!host)
        return;
    scanner = host->Scanner();
    wait = host->WaitWindow();
    loop = host->Loop();
}

bool TServiceHost::Sweep(const std::string& caption) const
{
    // Dereferences all three pointers, so the caller must have tested the host first; a null host
    // leaves them null.
    return TWaitSweep(*scanner, *wait, *loop).Execute(caption);
}

void ReplanRange(TScanner& scanner, TRange& range, const RangeParam& params)
{
    range.SetEnabled(false);
    // Keeps the range's segments; only the parameters are replaced.
    range.ApplyParams(true, range.Segments(), params);
    range.SetEnabled(true);
    scanner.RebuildScanList();
}

RangeParam ProcedureParams(int points, int32_t ifBandwidth)
{
    RangeParam p;
    p.MinFrequency = TRange::GetLowerFrequencyLimit();
    p.MaxFrequency = TRange::GetUpperFrequencyLimit();
    p.NPoints = points;
    p.CommonIFBW = ifBandwidth;
    p.SweepMode = kSweepLin;
    return p;
}

} // namespace zl
