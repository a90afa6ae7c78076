#include "automation/AutoCall.h"
#include "automation/AutoErrors.h"
#include "automation/AutomationTable.h"
#include "automation/MainWindowChannels.h"
#include "automation/ScannerAccess.h"
#include "acquisition/Scanner.h"
#include "calibration/SweepHold.h"
#include "model/Range.h"
#include "platform/Saturate.h"
#include "traces/RangeView.h"
#include "ui/ChannelLayout.h"

#include <vector>

namespace zl {

namespace {

// Units at the boundary are SI; the range keeps MHz and ms. The factors are
// the exact decimal constants, never divisions. Seconds past about 1.8e305
// are more ms than a double holds: they reach the setter as the largest
// one, to be clamped.
constexpr double kHzToMHz = 1e-6;
constexpr double kMHzToHz = 1e6;
constexpr double kSecondsToMs = 1000.0;
constexpr double kMsToSeconds = 0.001;

TAutoValue Int(int32_t value) { return int64_t{value}; }

// ---- SENSe:FREQuency ---------------------------------------------------------

TAutoValue GetCenter(TCall& c) { return c.Range().GetCenterFrequency() * kMHzToHz; }
TAutoValue GetCW(TCall& c) { return c.Range().Params().FixedFreq * kMHzToHz; }
TAutoValue GetSpan(TCall& c) { return c.Range().GetSpanFrequency() * kMHzToHz; }
TAutoValue GetStart(TCall& c) { return c.Range().Params().MinFrequency * kMHzToHz; }
TAutoValue GetStop(TCall& c) { return c.Range().Params().MaxFrequency * kMHzToHz; }
// A frequency setter of the range, given Hz.
template <void (TRange::*Set)(double)>
TAutoValue PutHz(TCall& c)
{
    (c.Range().*Set)(ReadDouble(c.Value()) * kHzToMHz);
    return {};
}

// The frequency of every point of the list in sweep order. Points the
// planner could not set up are missing from the list, so the list, not the
// point count of the settings, gives the length: the array then matches the
// traces' data point for point.
TAutoValue GetFrequencyData(TCall& c)
{
    const TRange& range = c.Range();
    std::vector<double> frequencies;
    frequencies.reserve(static_cast<size_t>(range.PointCount()));
    for (int i = 0; i < range.PointCount(); ++i)
        if (const TBasePoint* point = range.BasePoint(i))
            frequencies.push_back(point->Frequency * kMHzToHz);
    return frequencies;
}

// ---- SENSe:SWEep ---------------------------------------------------------------

TAutoValue GetPoints(TCall& c)
{
    const TRange& range = c.Range();
    return Int(range.Params().SweepMode == kSweepSegm ? range.GetSegmentTotalPoints() : range.Params().NPoints);
}
TAutoValue PutPoints(TCall& c)
{
    c.Range().SetPoints(ReadInt32(c.Value()));
    return {};
}
TAutoValue GetSweepType(TCall& c) { return c.Range().GetSweepTypeText(); }
TAutoValue PutSweepType(TCall& c)
{
    c.Range().SetSweepTypeText(ReadText(c.Value()));
    return {};
}
TAutoValue GetPointTime(TCall& c) { return c.Range().Params().CommonDelay * kMsToSeconds; }
TAutoValue PutPointTime(TCall& c)
{
    c.Range().SetMeasDelay(SaturateProduct(ReadDouble(c.Value()), kSecondsToMs));
    return {};
}

// ---- SENSe:SEGMent ---------------------------------------------------------------
//
// The segment data array: format number 5, entry mode (0 start and stop,
// else centre and span), the IF bandwidth, power, delay and sweep-time column
// flags, the number of segments N, then N records of start (or centre) in
// Hz, stop (or span) in Hz, points, and the columns whose flags are set: IF
// bandwidth in Hz, power in dBm, delay in s, sweep time (never written,
// skipped when read).

constexpr double kSegmentDataFormat = 5;
constexpr size_t kSegmentHeader = 7;
constexpr int kMaxSegmentsInData = 201;

TAutoValue GetSegmentData(TCall& c)
{
    const TRange& range = c.Range();
    const RangeParam& p = range.Params();
    const int n = range.GetSegmentCount();
    std::vector<double> data{kSegmentDataFormat,
                             0,
                             p.SegmentListIFBW ? 1.0 : 0.0,
                             p.SegmentListPower ? 1.0 : 0.0,
                             p.SegmentListDelay ? 1.0 : 0.0,
                             0,
                             static_cast<double>(n)};
    for (int i = 0; i < n; ++i) {
        data.push_back(range.GetSegmentStart(i) * kMHzToHz);
        data.push_back(range.GetSegmentStop(i) * kMHzToHz);
        data.push_back(range.GetSegmentPoints(i));
        if (p.SegmentListIFBW)
            data.push_back(range.GetSegmentIFBW(i));
        if (p.SegmentListPower)
            data.push_back(range.GetSegmentPower(i));
        if (p.SegmentListDelay)
            data.push_back(range.GetSegmentDelay(i) * kMsToSeconds);
    }
    return data;
}

// Whether the table written has the segments in force, at their
// frequencies and points (each row `k` numbers long).
bool SameSegments(const TRange& range, const std::vector<double>& a, int n, size_t k, bool centerSpan)
{
    if (n != range.GetSegmentCount())
        return false;
    for (int i = 0; i < n; ++i) {
        const size_t f = kSegmentHeader + static_cast<size_t>(i) * k;
        const double x = a[f] * kHzToMHz;
        const double y = a[f + 1] * kHzToMHz;
        const bool same = centerSpan
                              ? NearlyEqual(x, range.GetSegmentCenter(i)) && NearlyEqual(y, range.GetSegmentSpan(i))
                              : NearlyEqual(x, range.GetSegmentStart(i)) && NearlyEqual(y, range.GetSegmentStop(i));
        if (!same || ElementToInt32(a[f + 2]) != range.GetSegmentPoints(i))
            return false;
    }
    return true;
}

// Replaces the table field by field through the range's setters, which
// clamp every value. The column flags are applied as soon as they are read,
// so a count or length that does not fit leaves them applied and the
// segments unchanged; a segment that can no longer be added (10001 points)
// fails after the segments before it were replaced. A table of the segments
// in force only writes its columns: no point moves, and a held sweep keeps
// what it measured.
TAutoValue PutSegmentData(TCall& c)
{
    const std::vector<double>* array = ReadNumbers(c.Value());
    if (!array || array->size() < kSegmentHeader + 1)
        throw ScpiError(kErrSegmentData);
    const std::vector<double>& a = *array;
    TRange& range = c.Range();

    const bool centerSpan = a[1] != 0;
    range.SetSegmentListIFBW(a[2] != 0);
    range.SetSegmentListPower(a[3] != 0);
    range.SetSegmentListDelay(a[4] != 0);
    const bool timeColumn = a[5] != 0;
    const int n = ElementToInt32(a[6]);

    const RangeParam& p = range.Params();
    const size_t k = 3 + (p.SegmentListIFBW ? 1 : 0) + (p.SegmentListPower ? 1 : 0) + (p.SegmentListDelay ? 1 : 0) +
                     (timeColumn ? 1 : 0);
    if (n <= 0 || n > kMaxSegmentsInData || a.size() != kSegmentHeader + static_cast<size_t>(n) * k)
        throw ScpiError(kErrSegmentData);

    if (!SameSegments(range, a, n, k, centerSpan))
        while (range.GetSegmentCount() > 1)
            range.DeleteSegment(range.GetSegmentCount() - 1);
    for (int i = 0; i < n; ++i) {
        size_t f = kSegmentHeader + static_cast<size_t>(i) * k;
        if (i >= range.GetSegmentCount() && !range.InsertSegment(i - 1))
            throw ScpiError(kErrSegmentData);
        if (centerSpan) {
            range.SetSegmentCenter(i, a[f] * kHzToMHz);
            range.SetSegmentSpan(i, a[f + 1] * kHzToMHz);
        } else {
            range.SetSegmentStart(i, a[f] * kHzToMHz);
            range.SetSegmentStop(i, a[f + 1] * kHzToMHz);
        }
        range.SetSegmentPoints(i, ElementToInt32(a[f + 2]));
        f += 3;
        if (p.SegmentListIFBW)
            range.SetSegmentIFBW(i, ElementToInt32(a[f++]));
        if (p.SegmentListPower)
            range.SetSegmentPower(i, a[f++]);
        if (p.SegmentListDelay)
            range.SetSegmentDelay(i, SaturateProduct(a[f++], kSecondsToMs));
    }
    return {};
}

// ---- SENSe:BANDwidth, SENSe:AVERage, SENSe:ROSCillator ------------------------

TAutoValue GetResolution(TCall& c) { return static_cast<double>(c.Range().Params().CommonIFBW); }
TAutoValue PutResolution(TCall& c)
{
    // Truncated toward zero, then stored as it is.
    c.Range().SetIFBandwidth(SaturateToInt(ReadDouble(c.Value())));
    return {};
}

TAutoValue ClearAveraging(TCall& c)
{
    // Every channel starts averaging again, not only this one. A procedure
    // that holds the sweep keeps its own average: restarting it would start
    // its sweep over. The channels' ranges are parked meanwhile, and start
    // again when the sweep is theirs.
    if (TSweepHold::Held()) {
        for (int channel = 0; channel < kChannelSlots; ++channel)
            c.Channels().GetView(channel).Range().SetAverageCount(0);
    } else if (TScanner* scanner = FindScanner()) {
        scanner->ClearAveraging();
    }
    return {};
}
TAutoValue GetAverageCount(TCall& c) { return Int(c.Range().Params().AverageFactor); }
TAutoValue PutAverageCount(TCall& c)
{
    c.Range().SetAverageFactor(ReadInt32(c.Value()));
    return {};
}
TAutoValue GetAverageState(TCall& c) { return c.Range().Params().AverageEnabled; }
TAutoValue PutAverageState(TCall& c)
{
    c.Range().SetAverageEnabled(ReadBool(c.Value()));
    return {};
}

TAutoValue GetRefOscSource(TCall&) { return RequireScanner().GetRefOscSourceText(); }
TAutoValue PutRefOscSource(TCall& c)
{
    RequireScanner().SetRefOscSourceText(ReadText(c.Value()));
    return {};
}

} // namespace

// The sweep settings of a channel.
void AddSenseNodes(TNodeTable& t)
{
    using enum TAutoType;

    t.Node("SENSe")
        .Child("AVERage")
        .Child("BANDwidth")
        .Child("CORRection")
        .Child("FREQuency")
        .Child("SEGMent")
        .Child("SWEep")
        .Child("ROSCillator");
    t.Node("SENSe:AVERage")
        .Method("CLEar", ClearAveraging)
        .Property("COUNt", Int32, GetAverageCount, PutAverageCount)
        .RefusedWhileHeld()
        .Property("STATe", Bool, GetAverageState, PutAverageState)
        .RefusedWhileHeld();
    t.Node("SENSe:BANDwidth").Property("RESolution", Double, GetResolution, PutResolution).RefusedWhileHeld();
    t.Node("SENSe:FREQuency")
        .Property("CENTer", Double, GetCenter, PutHz<&TRange::SetCenterFrequency>)
        .RefusedWhileHeld()
        .Property("CW", Double, GetCW, PutHz<&TRange::SetCWFrequency>)
        .RefusedWhileHeld()
        .Get("DATA", Numbers, GetFrequencyData)
        .Property("SPAN", Double, GetSpan, PutHz<&TRange::SetSpanFrequency>)
        .RefusedWhileHeld()
        .Property("STARt", Double, GetStart, PutHz<&TRange::SetStartFrequency>)
        .RefusedWhileHeld()
        .Property("STOP", Double, GetStop, PutHz<&TRange::SetStopFrequency>)
        .RefusedWhileHeld();
    t.Node("SENSe:ROSCillator").Property("SOURce", Text, GetRefOscSource, PutRefOscSource).RefusedWhileHeld();
    t.Node("SENSe:SEGMent").Property("DATA", Numbers, GetSegmentData, PutSegmentData).RefusedWhileHeld();
    t.Node("SENSe:SWEep")
        .Property("POINts", Int32, GetPoints, PutPoints)
        .RefusedWhileHeld()
        .Property("TYPE", Text, GetSweepType, PutSweepType)
        .RefusedWhileHeld()
        .Child("TIME")
        .Child("POINt");
    t.Node("SENSe:SWEep:POINt").Property("TIME", Double, GetPointTime, PutPointTime).RefusedWhileHeld();
    // No members: the node exists so that the path can be formed.
    t.Node("SENSe:SWEep:TIME");

    AddCorrectionNodes(t);
}

} // namespace zl
