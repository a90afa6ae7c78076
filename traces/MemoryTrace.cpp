/*
 * Keeps a copy of a channel's points and runs it through the owning trace's current settings, so
 * that it can be shown and used in data math beside live data. Data moves through four buffers of
 * equal length: corrected, time domain, formatted and displayed, each stage reading what an
 * earlier one wrote. Refit must size the buffers before Reprocess fills them, and Reprocess does
 * nothing while the memory does not fit the trace. The unprocessed points stay in the range
 * object, so a changed setting can be applied again from the start and saving does not depend on
 * the display settings.
 */
#include "traces/MemoryTrace.h"

#include "model/CustomIniFile.h"
#include "platform/ByteCodec.h"
#include "traces/MeasMode.h"
#include "traces/Measurement.h"
#include "traces/MemoryList.h"
#include "traces/PointStages.h"
#include "traces/TimeDomainSweep.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace zl {
namespace {

// Stored records must decode completely: hexadecimal digits only, whole
// records. Anything else is a damaged memory, not a shorter one.
bool IsWholeRecordText(const std::string& text)
{
    // An empty text passes, as zero is a whole number of records. Each byte takes two digits,
    // hence the factor.
    if (text.size() % (2 * TMemoRange::kRecordSize) != 0)
        return false;
    // Taken as unsigned char because isxdigit is undefined for negative values, which a plain char
    // from a damaged file could have.
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

} // namespace

// The parameter is copied now, so changing the trace's parameter later makes this memory
// incompatible instead of relabeling it. The range is built from measMode_, which must therefore
// be declared before it. Buffers are sized but still zero; the creator calls Reprocess or
// LoadFromIni next.
TMemoryTrace::TMemoryTrace(TMemoryList* owner, TMeasurement& trace)
    : TFObject(owner), trace_(trace), measMode_(trace.Settings().MeasMode),
      range_(CreateOwned<TMemoRange>(nullptr, measMode_, trace.Range()))
{
    Refit();
}

TMemoryTrace::~TMemoryTrace() = default;

// Must run whenever the stored points are replaced, as the stages index the buffers and
// frequencies_ together. It also clears earlier results, so an incompatible memory shows zeros
// after loading.
void TMemoryTrace::Refit()
{
    const size_t n = static_cast<size_t>(range_->PointCount());
    for (auto* v : {&data_, &timeData_, &formattedData_, &displayData_})
        v->assign(n, TComplex());
    MemorySweep(*range_, frequencies_);
}

bool TMemoryTrace::IsCompatible() const
{
    const TTraceSettings& s = trace_.Settings();
    if (measMode_ != s.MeasMode)
        return false;
    const RangeParam& stored = range_->Params();
    // Judged by the stored sweep, not the channel's present one: a memory taken on a logarithmic
    // sweep cannot be gated or transformed even if the channel is linear now.
    if ((s.EnableGating || s.EnableTransform)
        && (stored.SweepMode != kSweepLin || stored.FOMState || range_->GetSpanFrequency() == 0.0))
        return false;
    // A power-sweep memory may stand on a frequency-sweep channel, not the reverse.
    return trace_.Range().Params().SweepMode != kSweepPow || stored.SweepMode == kSweepPow;
}

void TMemoryTrace::Reprocess()
{
    // Leaves the buffers as they are, so results from the last compatible settings may still be in
    // them.
    if (!IsCompatible())
        return;
    ProcessData();
    ApplyTimeDomain();
    FormatData();
    SmoothData();
}

void TMemoryTrace::ProcessData()
{
    // A copy, so putting in the memory's own parameter does not touch the trace.
    TPointCorrections corrections = trace_.Corrections();
    corrections.MeasMode = measMode_;
    // For a power memory, a stored -10 dBm becomes 0.1 mW and 0 dBm becomes 1 mW before
    // correction.
    for (size_t i = 0; i < data_.size(); ++i) {
        const TMemoPoint* p = range_->MemoPoint(static_cast<int>(i));
        TComplex v = p ? p->Value : TComplex();
        // A power is stored in dBm; the trace computes with mW, so its
        // formats and data math read both alike.
        if (measMode_ == kMeasPower)
            v = TComplex(std::pow(10.0, v.real() / 10.0), 0.0);
        data_[i] = CorrectPoint(v, frequencies_[i], corrections);
    }
}

void TMemoryTrace::ApplyTimeDomain()
{
    const TTraceSettings& s = trace_.Settings();
    if (!s.EnableGating && !s.EnableTransform) {
        // With both switches off the data is still copied, because later stages and
        // CorrectedDataAt read timeData_ in every case.
        std::copy(data_.begin(), data_.end(), timeData_.begin());
        return;
    }
    // The stored points change only through Refit, which keeps their frequencies.
    const TTimeDomainSweep sweep{frequencies_, range_->Params().MinFrequency, range_->Params().MaxFrequency};
    // Gating comes first, and the transform then works on the gated values, reading and writing
    // timeData_. With gating off it reads data_ directly.
    if (s.EnableGating)
        ApplyGating(data_, timeData_, sweep, s, timeDomain_);
    if (s.EnableTransform)
        TransformToTimeDomain(s.EnableGating ? std::span<const TComplex>(timeData_) : data_, timeData_, sweep, s,
            timeDomain_, trace_.ChirpZScratch());
}

void TMemoryTrace::FormatData()
{
    const TFormatStage stage = trace_.FormatStage(measMode_);
    // FormatPoint also receives the array being filled, so points must be formatted in ascending
    // order for the earlier ones to be ready.
    for (size_t i = 0; i < formattedData_.size(); ++i)
        formattedData_[i] = FormatPoint(stage, timeData_, frequencies_, formattedData_, i);
}

void TMemoryTrace::SmoothData()
{
    const TTraceSettings& s = trace_.Settings();
    if (!s.Smoothing) {
        std::copy(formattedData_.begin(), formattedData_.end(), displayData_.begin());
        return;
    }
    // Fits the smoother to the current length and aperture before the first point is smoothed.
    smoother_.Prepare(formattedData_.size(), s.SmoAperture);
    for (size_t i = 0; i < displayData_.size(); ++i)
        displayData_[i] = smoother_.Smooth(formattedData_, i);
}

// ---- Queries -----------------------------------------------------------------

double TMemoryTrace::StimulusAt(int i) const
{
    const int n = PointCount();
    if (i < 0 || i >= n)
        return 0.0;
    if (range_->Params().SweepMode == kSweepPow) {
        const TMemoPoint* p = range_->MemoPoint(i);
        return p ? p->Stimulus : 0.0;
    }
    const double next = i + 1 < n ? range_->GetPointFrequency(i + 1) : 0.0;
    return trace_.FrequencyAxisValue(i, n, range_->GetPointFrequency(i), next);
}

double TMemoryTrace::ValueAt(int i) const { return ComplexAt(i).real(); }

TComplex TMemoryTrace::ComplexAt(int i) const
{
    return i >= 0 && i < PointCount() ? displayData_[static_cast<size_t>(i)] : TComplex();
}

// Returns the values after gating and transform but before formatting and smoothing; an index
// outside the memory gives zero.
TComplex TMemoryTrace::CorrectedDataAt(int i) const
{
    return i >= 0 && i < PointCount() ? timeData_[static_cast<size_t>(i)] : TComplex();
}

TComplex TMemoryTrace::FormattedDataAt(int i) const
{
    const TComplex v = ComplexAt(i);
    // Group delay is held scaled by 1e9 for display, so a displayed 5 is returned as 5e-9.
    return trace_.Settings().TraceFormat == kFormatGroupDelay ? v / 1e9 : v;
}

// ---- State keys ----------------------------------------------------------------

void TMemoryTrace::SaveToIni(TCustomIniFile& ini, const std::string& section) const
{
    ini.WriteInteger(section, "Tag", Tag);
    ini.WriteInteger(section, "MeasMode", measMode_);
    range_->SaveRangeKeys(ini, section);
    std::vector<uint8_t> raw;
    raw.reserve(static_cast<size_t>(range_->PointCount()) * TMemoRange::kRecordSize);
    ByteWriter out(raw);
    for (int i = 0; i < range_->PointCount(); ++i) {
        // Saves the unprocessed point as three floats: stimulus, magnitude in dB and phase in
        // radians. A value of 0.1 is written as -20 dB, and a negative real value keeps its sign
        // through a phase of pi.
        const TMemoPoint& p = *range_->MemoPoint(i);
        const double magnitude = std::abs(p.Value);
        out.F32(p.Stimulus);
        // A zero magnitude has no finite logarithm and is written as minus infinity.
        out.F32(magnitude == 0.0 ? -std::numeric_limits<float>::infinity()
                                 : static_cast<float>(20.0 * std::log10(magnitude)));
        out.F32(static_cast<float>(std::atan2(p.Value.imag(), p.Value.real())));
    }
    ini.WriteBinaryStream(section, "RawData", raw);
}

void TMemoryTrace::LoadFromIni(const TCustomIniFile& ini, const std::string& section)
{
    Tag = ini.ReadInteger(section, "Tag", 0);
    // As read, in its byte, as the trace keeps its own: a parameter no key
    // offers fits a trace of the same parameter and is stored again so.
    measMode_ = static_cast<uint8_t>(ini.ReadInteger(section, "MeasMode", kMeasS11) & 0xFF);
    range_->LoadRangeKeys(ini, section);
    std::vector<uint8_t> raw;
    // Damaged text leaves raw empty, so no part of it is decoded.
    if (IsWholeRecordText(ini.ReadString(section, "RawData", "")))
        ini.ReadBinaryStream(section, "RawData", raw);
    range_->LoadMemoPoints(raw);
    // Needs the loaded points for its sizes, and Reprocess needs those sizes, so these steps
    // cannot change places.
    Refit();
    Reprocess();
}

} // namespace zl
