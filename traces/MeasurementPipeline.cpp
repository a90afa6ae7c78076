/*
 * Turns receiver readings into the displayed trace through arrays of equal length: data_ holds the
 * values after data math and corrections, timeData_ those after gating and transform (or a plain
 * copy), formattedData_ the formatted values and displayData_ the smoothed ones. Recalculate runs
 * the whole chain; UpdateCurrentPoint carries one arriving point as far as it can go, and
 * FinishSweep does what needs the complete sweep. FitVectors has to come before the stages, which
 * index the arrays without resizing them. Markers and limit tests come last.
 */
#include "traces/Measurement.h"

#include "calibration/CalKitsModule.h"
#include "display/LangModule.h"
#include "model/MemoRange.h"
#include "model/Range.h"
#include "model/TextRoutines.h"
#include "platform/Errors.h"
#include "traces/FormatList.h"
#include "traces/LimitLine.h"
#include "traces/MarkerList.h"
#include "traces/MemoryList.h"
#include "traces/RangeView.h"
#include "traces/Receivers.h"
#include "traces/RippleLine.h"
#include "traces/TimeDomainSweep.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zl {
namespace {

// Whether data math may combine a channel's points with a memory's: the
// same sweep, point for point. Compared in place: this runs for every
// processed point while data math is on.
bool SameSweepForMath(const TRange& memory, const TRange& channel)
{
    const RangeParam& a = memory.Params();
    const RangeParam& b = channel.Params();
    if (a.SweepMode != b.SweepMode)
        return false;
    switch (a.SweepMode) {
    case kSweepLin:
    case kSweepLog:
        if (a.NPoints != b.NPoints || !NearlyEqual(a.MinFrequency, b.MinFrequency)
            || !NearlyEqual(a.MaxFrequency, b.MaxFrequency))
            return false;
        break;
    case kSweepSegm: {
        const TSegments& sa = memory.Segments();
        const TSegments& sb = channel.Segments();
        if (sa.size() != sb.size())
            return false;
        for (size_t k = 0; k < sa.size(); ++k)
            if (!NearlyEqual(sa[k].Start, sb[k].Start) || !NearlyEqual(sa[k].Stop, sb[k].Stop)
                || sa[k].Points != sb[k].Points)
                return false;
        // Segment sweeps must agree in power and total point count too.
        [[fallthrough]];
    }
    case kSweepPow:
        if (!NearlyEqual(a.MinPower, b.MinPower) || !NearlyEqual(a.MaxPower, b.MaxPower) || a.NPoints != b.NPoints)
            return false;
        break;
    default:
        break;
    }
    // The FOM values count only while the mode is on; differing values do not block the math when
    // it is off on both sides.
    if (a.FOMState != b.FOMState)
        return false;
    if (a.FOMState)
        for (size_t port = 0; port < 2; ++port)
            if (!NearlyEqual(a.FOMOffset[port], b.FOMOffset[port]) || a.FOMMultiplier[port] != b.FOMMultiplier[port]
                || a.FOMDivider[port] != b.FOMDivider[port])
                return false;
    return true;
}

// v is the trace's value and m the memory's: 6 and 2 give 3, 12, 4 and 8 in the order of the
// cases. A zero memory point gives zero instead of a division by zero.
TComplex ApplyDataMath(int math, const TComplex& v, const TComplex& m)
{
    switch (math) {
    case kMathDivide: return IsZero(m) ? TComplex() : SmithDivide(v, m);
    case kMathMultiply: return v * m;
    case kMathSubtract: return v - m;
    case kMathAdd: return v + m;
    default: return v;
    }
}

struct DataMathTexts {
    const char* keyword;
    const char* english;
    const char* russian;
};

// Indexed by the data math code, so the rows must stay in the order of the code values. The last
// row is the off state, which has a keyword but no name to show.
constexpr DataMathTexts kDataMathTexts[] = {
    {"DIV", "D/M", "Д/П"},
    {"MULT", "D*M", "Д*П"},
    {"SUBT", "D-M", "Д-П"},
    {"ADD", "D+M", "Д+П"},
    {"NORM", "", ""},
};

// Keywords are tried with NORM first.
constexpr uint8_t kDataMathKeywordOrder[] = {kMathOff, kMathDivide, kMathMultiply, kMathSubtract, kMathAdd};

} // namespace

// ---- Drivers -----------------------------------------------------------------------

void TMeasurement::Recalculate()
{
    FitVectors();
    // Data math reads the memories' processed values: they take the
    // settings in force before the points read them.
    ReprocessMemories();
    const TPointCorrections corrections = Corrections();
    for (int i = 0; i < static_cast<int>(data_.size()); ++i)
        ProcessPoint(i, corrections);
    // The transform needs the complete sweep, and formatting reads its output, so both wait until
    // the loop is done.
    ApplyTimeDomain();
    FormatAndSmoothAll();
    UpdateReaders();
    view_.RequestRepaint();
}

void TMeasurement::RecalculateAll()
{
    if (!IsTimeDomainAllowed()) {
        settings_.EnableTransform = false;
        settings_.EnableGating = false;
    }
    FitTimeWindows();
    FitVectors();
    Recalculate();
    UpdateMarkers();
}

// Leaves both lines with a verdict on the loaded points, even where the test is off, without
// testing either line twice.
void TMeasurement::RecalculateLoaded()
{
    RecalculateAll();
    // The recompute tested the lines whose test is on.
    if (!settings_.LimitTest && limitLine_)
        limitLine_->TestLimitLine();
    if (!settings_.RippleTest && rippleLine_)
        rippleLine_->TestRippleLine();
}

void TMeasurement::UpdateCurrentPoint()
{
    FitVectors();
    const int i = range_.CurrentPoint;
    if (i < 0 || i >= static_cast<int>(data_.size()))
        return;
    ProcessPoint(i);
    // One point cannot be transformed alone: its value stays in data_ and FinishSweep does the
    // rest.
    if (TimeDomainOn())
        return;
    timeData_[static_cast<size_t>(i)] = data_[static_cast<size_t>(i)];
    FormatPoint(i);
    // The group delay of point 0 repeats the step to point 1: formatted on
    // its own arrival it pairs this pass's point 0 with the last pass's
    // point 1.
    if (i == 1 && settings_.TraceFormat == kFormatGroupDelay) {
        FormatPoint(0);
        SmoothPoint(0);
    }
    SmoothPoint(i);
}

// Without time domain the points were formatted on arrival, so only the smoothing is redone; with
// it, the stages after data_ wait until here. The readers come last because they need the final
// display values.
void TMeasurement::FinishSweep()
{
    if (memories_)
        memories_->SweepFinished();
    if (TimeDomainOn())
        RecalculateTimeDomain();
    else
        SmoothPass();
    UpdateReaders();
}

void TMeasurement::RecalculateTimeDomain()
{
    if (!TimeDomainOn())
        return;
    ApplyTimeDomain();
    FormatAndSmoothAll();
}

// Does nothing while the point count stands, so it is cheap to call ahead of a stage. After a
// change the frequencies come from PointFrequency until MeasuredValue replaces them with those of
// measured points.
void TMeasurement::FitVectors()
{
    const size_t n = static_cast<size_t>(range_.PointCount());
    if (data_.size() == n && frequencies_.size() == n)
        return;
    data_.resize(n);
    timeData_.resize(n);
    formattedData_.resize(n);
    displayData_.resize(n);
    frequencies_.resize(n);
    for (size_t i = 0; i < n; ++i)
        frequencies_[i] = PointFrequency(static_cast<int>(i));
}

void TMeasurement::FormatAndSmoothAll()
{
    const TFormatStage stage = FormatStage(settings_.MeasMode);
    // All points are formatted before any is smoothed, since smoothing reads the neighbours'
    // formatted values. The zl:: is needed: the member of the same name hides the free function.
    for (size_t i = 0; i < formattedData_.size(); ++i)
        formattedData_[i] = zl::FormatPoint(stage, timeData_, frequencies_, formattedData_, i);
    for (int i = 0; i < static_cast<int>(displayData_.size()); ++i)
        SmoothPoint(i);
}

void TMeasurement::SmoothPass()
{
    // Each point was smoothed on arrival over its neighbours as they stood:
    // those after it still held the pass before (or, after a new plan, no
    // measurement at all). The pass ends smoothed over its own points.
    if (!settings_.Smoothing)
        return;
    smoother_.Prepare(formattedData_.size(), settings_.SmoAperture);
    // A half width of zero takes in no neighbours, so the values set on arrival already stand.
    if (smoother_.HalfWidth() == 0)
        return;
    for (size_t i = 0; i < displayData_.size(); ++i)
        displayData_[i] = smoother_.Smooth(formattedData_, i);
}

void TMeasurement::ReprocessMemories()
{
    if (!memories_)
        return;
    for (int i = 0; i < memories_->MemoryCount(); ++i)
        memories_->GetMemoryTrace(i)->Reprocess();
}

void TMeasurement::UpdateMarkers()
{
    if (markers_)
        markers_->UpdateMarkers();
}

void TMeasurement::UpdateReaders()
{
    UpdateMarkers();
    if (settings_.LimitTest && limitLine_)
        limitLine_->TestLimitLine();
    if (settings_.RippleTest && rippleLine_)
        rippleLine_->TestRippleLine();
}

// ---- Stages -------------------------------------------------------------------------

TPointCorrections TMeasurement::Corrections() const
{
    TPointCorrections c;
    c.PhaseOn = !IsZero(settings_.PhaseOffset);
    if (c.PhaseOn) {
        // The rotation and its angle are kept between calls and must change together; an arriving
        // point then costs no new sine and cosine while the offset stands. An offset of 90 degrees
        // gives about 0+1i.
        if (settings_.PhaseOffset != rotationDegrees_) {
            rotationDegrees_ = settings_.PhaseOffset;
            rotation_ = std::polar(1.0, rotationDegrees_ * std::numbers::pi / 180.0);
        }
        c.PhaseRotation = rotation_;
    }
    c.ElectricalDelay = settings_.ElectricalDelay;
    c.ConversionOn = settings_.ConversionOn;
    c.ConversionType = settings_.ConversionType;
    c.MeasMode = settings_.MeasMode;
    if (c.ConversionOn)
        c.Z0 = CurrentSystemZ0();
    return c;
}

TFormatStage TMeasurement::FormatStage(int measMode) const
{
    return {settings_.TraceFormat, measMode == kMeasPower, formats_->GetFormat(kFormatSwr)->UpperValueLimit};
}

// For single points: checks the index and builds the corrections itself. The overload below does
// neither, so its callers must.
void TMeasurement::ProcessPoint(int i)
{
    if (i >= 0 && i < static_cast<int>(data_.size()))
        ProcessPoint(i, Corrections());
}

// Also brings frequencies_ up to date from the measured point. Where there is no point, no such
// receiver or no known mode, the value already in data_ comes back.
TComplex TMeasurement::MeasuredValue(int i)
{
    const size_t at = static_cast<size_t>(i);
    const TFPoint* p = range_.Point(i);
    if (!p)
        return data_[at];
    frequencies_[at] = p->Frequency;
    const TReceivers receivers = DeviceReceivers();
    auto pick = [&](const auto& values, int receiver) {
        return receiver >= 0 && receiver < static_cast<int>(values.size()) ? values[static_cast<size_t>(receiver)]
                                                                         : data_[at];
    };
    switch (settings_.MeasMode) {
    case kMeasS11: return pick(p->SParam, receivers.Reflection);
    case kMeasS21: return pick(p->SParam, receivers.Transmission);
    case kMeasAbsA: return pick(p->AbsValue, receivers.Reflection);
    case kMeasAbsB: return pick(p->AbsValue, receivers.Transmission);
    case kMeasAbsR: return p->RefValue;
    case kMeasPower: return {std::pow(10.0, p->PowerLevel / 10.0), 0.0}; // dBm to mW
    default: return data_[at];
    }
}

// Math comes before the corrections, so phase offset, delay and conversion act on its result. When
// the memory no longer matches, SetDataMath stores the off state and then runs a nested
// Recalculate; that pass finds math off and goes no deeper, and this call still stores its point
// without math.
void TMeasurement::ProcessPoint(int i, const TPointCorrections& corrections)
{
    const size_t at = static_cast<size_t>(i);
    TComplex v = MeasuredValue(i);
    if (settings_.DataMath != kMathOff) {
        // The cheap test first: the sweep comparison runs only while data math is on.
        if (IsDataMathAvailable())
            v = ApplyDataMath(settings_.DataMath, v, memories_->GetActiveMemoryTrace()->Data()[at]);
        else
            SetDataMath(kMathOff);
    }
    data_[at] = CorrectPoint(v, frequencies_[at], corrections);
}

void TMeasurement::ApplyTimeDomain()
{
    FitVectors();
    if (!TimeDomainOn()) {
        std::copy(data_.begin(), data_.end(), timeData_.begin());
        return;
    }
    const TTimeDomainSweep sweep = TraceSweep(range_, frequencies_);
    if (settings_.EnableGating)
        ApplyGating(data_, timeData_, sweep, settings_, timeDomain_);
    // The transform reads the gate's output when gating is on. timeData_ is then both its source
    // and its destination, so TransformToTimeDomain has to allow that.
    if (settings_.EnableTransform)
        TransformToTimeDomain(settings_.EnableGating ? std::span<const TComplex>(timeData_) : data_, timeData_, sweep,
            settings_, timeDomain_, chirpZ_);
}

void TMeasurement::FormatPoint(int i)
{
    if (i >= 0 && i < static_cast<int>(formattedData_.size()))
        formattedData_[static_cast<size_t>(i)] = zl::FormatPoint(
            FormatStage(settings_.MeasMode), timeData_, frequencies_, formattedData_, static_cast<size_t>(i));
}

void TMeasurement::SmoothPoint(int i)
{
    if (i < 0 || i >= static_cast<int>(displayData_.size()))
        return;
    const size_t at = static_cast<size_t>(i);
    // With smoothing off the value is copied, so displayData_ is what to show in either case.
    if (!settings_.Smoothing) {
        displayData_[at] = formattedData_[at];
        return;
    }
    smoother_.Prepare(formattedData_.size(), settings_.SmoAperture);
    displayData_[at] = smoother_.Smooth(formattedData_, at);
}

// ---- Data math and smoothing settings --------------------------------------------------

bool TMeasurement::IsDataMathAvailable() const
{
    // These null checks let ProcessPoint use memories_ and its active trace without testing them
    // again.
    const TMemoryTrace* memory = memories_ ? memories_->GetActiveMemoryTrace() : nullptr;
    if (!memory || !memory->IsCompatible())
        return false;
    // Also guards the point-by-point read of the memory's values.
    if (memory->Data().size() != data_.size())
        return false;
    return SameSweepForMath(memory->Range(), range_);
}

// A valid code with no matching memory becomes off, and an unknown one is ignored. The new code is
// stored before Recalculate because ProcessPoint reads it there.
void TMeasurement::SetDataMath(int code)
{
    if (!IsDataMathCode(code))
        return;
    if (!IsDataMathAvailable())
        code = kMathOff;
    if (code == settings_.DataMath)
        return;
    settings_.DataMath = static_cast<uint8_t>(code);
    Recalculate();
    Changed();
}

// Unlike SetDataMath with an unknown code, text that matches no keyword raises an error; the
// setting stays as it was.
void TMeasurement::SetDataMathText(std::string_view text)
{
    for (uint8_t code : kDataMathKeywordOrder)
        if (StartsWithKeyword(text, kDataMathTexts[code].keyword)) {
            SetDataMath(code);
            return;
        }
    throw AbortError(210, "Invalid data math specifier");
}

std::string TMeasurement::GetDataMathText() const { return kDataMathTexts[DataMathOf(settings_.DataMath)].keyword; }

std::string TMeasurement::GetDataMathName() const
{
    const DataMathTexts& t = kDataMathTexts[DataMathOf(settings_.DataMath)];
    return UseEnglishTexts() ? t.english : t.russian;
}

void TMeasurement::SetSmoothing(bool on)
{
    if (on == settings_.Smoothing)
        return;
    settings_.Smoothing = on;
    Recalculate();
    Changed();
}

void TMeasurement::SetSmoAperture(double percent)
{
    if (!StoreClamped(settings_.SmoAperture, percent, 0.01, 20.0))
        return;
    Recalculate();
    Changed();
}

// Reads timeData_, so gating and transform are included when on; an index out of range gives zero.
TComplex TMeasurement::CorrectedDataAt(int i) const
{
    return i >= 0 && i < static_cast<int>(timeData_.size()) ? timeData_[static_cast<size_t>(i)] : TComplex();
}

TComplex TMeasurement::FormattedDataAt(int i) const
{
    const TComplex v = ComplexAt(i);
    // Group delay is held in ns and returned in seconds: 2.5 becomes 2.5e-9.
    return settings_.TraceFormat == kFormatGroupDelay ? v / 1e9 : v;
}

} // namespace zl
