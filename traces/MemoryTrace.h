#pragma once

#include "model/Complex.h"
#include "model/FObject.h"
#include "model/MemoRange.h"
#include "traces/Smoother.h"
#include "traces/TimeDomain.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zl {

class TCustomIniFile;
class TMeasurement;
class TMemoryList;

// A frozen copy of the channel's sweep and of the values of the trace's
// parameter as the channel measured them (before the trace's processing),
// shown through the trace's processing with the trace's current settings:
// it follows every later change of phase offset, delay, conversion, time
// domain, format and smoothing. Its vectors, one entry per stored point:
//   Data          the stored values after phase offset, delay and
//                 conversion (data math reads them);
//   TimeData      Data after the trace's gate and/or transform;
//   FormattedData in the trace's display format;
//   DisplayData   after smoothing: what the plot draws.
// Made by its TMemoryList. Main thread only; it borrows its trace's chirp-z
// scratch vectors, so the memories of a trace are processed one by one.
class TMemoryTrace final : public TFObject {
public:
    // A memory of the channel's current points for the trace's parameter;
    // its vectors stay zero until Reprocess (or LoadFromIni) fills them.
    TMemoryTrace(TMemoryList* owner, TMeasurement& trace);
    ~TMemoryTrace() override;

    // Position in the list; the list renumbers it after every change.
    int32_t Tag = 0;
    // The parameter of the trace when the memory was taken, or as a state
    // gave it (5, or another code no key offers, fits only a trace of that
    // code).
    uint8_t MeasMode() const { return measMode_; }
    TMeasurement& Trace() const { return trace_; }
    // The stored sweep settings and points.
    const TMemoRange& Range() const { return *range_; }
    int PointCount() const { return static_cast<int>(data_.size()); }

    std::span<const TComplex> Data() const { return data_; }
    std::span<const TComplex> TimeData() const { return timeData_; }
    std::span<const TComplex> FormattedData() const { return formattedData_; }
    std::span<const TComplex> DisplayData() const { return displayData_; }

    // Whether the memory still fits its trace: the same parameter; a
    // linear sweep with a span and without frequency offset while the trace
    // has the time domain on; a power sweep when the channel sweeps power.
    // Only a compatible memory is drawn, used for data math and reprocessed.
    bool IsCompatible() const;
    // The four stages below in order, when compatible; otherwise the
    // vectors keep what they hold.
    void Reprocess();
    void ProcessData();
    void ApplyTimeDomain();
    void FormatData();
    void SmoothData();

    // For the plot, indexes outside the points give 0: the X value (dBm in
    // a power sweep, the step midpoint in Group Delay, the trace's time
    // axis with its transform on, else MHz to 1 Hz); the Y value (real part
    // of DisplayData) and the complex value.
    double StimulusAt(int i) const;
    double ValueAt(int i) const;
    TComplex ComplexAt(int i) const;
    // TimeData[i]; DisplayData[i], in s for Group Delay (SCPI queries).
    TComplex CorrectedDataAt(int i) const;
    TComplex FormattedDataAt(int i) const;

    // "Tag", "MeasMode", the range's keys and "RawData": one 12-byte record
    // per point (float32 stimulus, level in dB, phase in radians).
    void SaveToIni(TCustomIniFile& ini, const std::string& section) const;
    // Replaces the stored sweep and points by those of the section and
    // reprocesses. A "RawData" that is not a whole number of records in
    // hexadecimal is refused: the memory then holds no points.
    void LoadFromIni(const TCustomIniFile& ini, const std::string& section);

protected:
    void Init() override {}

private:
    // The vectors at the stored point count (zeroed), the point frequencies.
    void Refit();

    TMeasurement& trace_;
    uint8_t measMode_;
    FOwned<TMemoRange> range_;
    std::vector<TComplex> data_;
    std::vector<TComplex> timeData_;
    std::vector<TComplex> formattedData_;
    std::vector<TComplex> displayData_;
    // TMemoRange::GetPointFrequency of every point (MHz).
    std::vector<double> frequencies_;
    // The Kaiser window, time gate and work vector of this memory.
    TTimeDomainState timeDomain_;
    TSmoother smoother_;
};

} // namespace zl
