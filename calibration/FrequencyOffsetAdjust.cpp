#include "calibration/CalibratorModule.h"

#include "acquisition/Scanner.h"
#include "calibration/CalibrationHost.h"
#include "calibration/ServiceSweep.h"
#include "calibration/SweepBorrow.h"
#include "calibration/SweepHold.h"
#include "model/Range.h"
#include "display/LangModule.h"

namespace zl {

namespace {

// Half the span of the first sweep per hertz of its IF bandwidth.
constexpr double kCoarseSpanPerHz = 16 * 1e-6;
constexpr int32_t kCoarseIFBW = 30000;
constexpr int kSearchPoints = 33;

} // namespace

void TCalibratorModule::FrequencyOffsetAdjust()
{
    if (TRange* active = Host ? Host->ActiveRange() : nullptr)
        FrequencyOffsetAdjust(*active);
}

void TCalibratorModule::FrequencyOffsetAdjust(TRange& range)
{
    RangeParam p;
    TSegments segments;
    range.GetParams(p, segments);
    // Never while a procedure (this one too, from inside its wait) holds
    // the sweep. A client's single sweep waits for the user's sweep after it.
    if (!p.FOMState || !p.FOMAdjust || TSweepHold::Held())
        return;
    const TServiceHost host(Host);
    if (!host)
        return;
    TScanner* scanner = host.scanner;

    const double centre = range.GetCenterFrequency();
    const int port = p.FOMAdjPort == 1 ? 1 : 0;
    const int32_t ownIFBW = p.CommonIFBW;
    p.CommonIFBW = kCoarseIFBW;
    p.SweepMode = kSweepLin;
    p.NPoints = kSearchPoints;
    p.MinFrequency = centre - kCoarseIFBW * kCoarseSpanPerHz;
    p.MaxFrequency = centre + kCoarseIFBW * kCoarseSpanPerHz;
    p.FOMAdjValue[static_cast<size_t>(port)] = 0.0;

    TSweepBorrow borrow(*scanner, SweepHolder::FrequencyOffsetAdjustment);
    // Cleared before the borrowed sweep is given back, also on an exception.
    fomAdjustBusy_ = true;
    struct Busy {
        bool& flag;
        ~Busy() { flag = false; }
    } busy{fomAdjustBusy_};

    TRange& search = borrow.AddRange(segments, p);
    search.BuildPeakSearchPoints(centre);
    scanner->RebuildScanList();
    const std::string caption = PickText("Frequency Offset Adjust", "Подстройка смещения частоты");
    if (!host.Sweep(caption))
        return;

    double& value = p.FOMAdjValue[static_cast<size_t>(port)];
    value = search.PeakFrequency() - centre;
    for (const int32_t w : kFomAdjustIfbwSteps) {
        p.CommonIFBW = w;
        p.MinFrequency = centre - w * 1e-6;
        p.MaxFrequency = centre + w * 1e-6;
        // Switched off while it changes, so its new plan restarts nothing.
        search.SetEnabled(false);
        search.ApplyParams(false, segments, p);
        search.BuildPeakSearchPoints(centre);
        search.SetEnabled(true);
        scanner->RebuildScanList();
        if (!host.Sweep(caption))
            break;
        value += search.PeakFrequencyFitted() - centre;
        if (w <= ownIFBW)
            break;
    }
    range.SetFOMAdjValue(port, value);
}

} // namespace zl
