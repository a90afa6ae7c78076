#pragma once

#include "traces/TraceTestTable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zl {

class TCustomIniFile;
class TMeasurement;

inline constexpr uint8_t kLimitOff = 0;
inline constexpr uint8_t kLimitMin = 1; // values below the line fail
inline constexpr uint8_t kLimitMax = 2; // values above the line fail

// A type a table brought from outside (a state, a file) is kept as read and
// written back so; the test knows only Min and Max, so any other is Off.
constexpr uint8_t LimitTypeInEffect(uint8_t type) { return type <= kLimitMax ? type : kLimitOff; }

// The most segments a table file or a state may bring.
inline constexpr int kMaxLimitSegments = 10001;

// One row of a limit table, without the line's offsets: stimuli in the
// trace's stimulus unit, values in its format's unit.
struct LimitSegment {
    double BegArgument = 0.0;
    double EndArgument = 0.0;
    double BegValue = 0.0;
    double EndValue = 0.0;
    uint8_t LimitType = kLimitOff;
};

// A run of consecutive failing points of one segment, both ends inclusive.
struct FailSegment {
    int32_t Segment = 0;
    int32_t First = 0;
    int32_t Last = 0;
};

// The failing ends of one segment.
struct FailBound {
    int32_t Segment = 0;
    bool Begin = false;
    bool End = false;
};

// The limit line of a trace: straight-line segments over the stimulus axis,
// each a lower or an upper limit (or off), shifted as a whole by a stimulus
// and a value offset. The test keeps the runs of failing points and the
// failing segment ends; the trace passes when there are none. The results
// describe the table as it was at the last test: table edits that do not
// test leave them as they are, so readers skip records whose segment or
// point is gone. Per-segment calls with an index outside the table do
// nothing (a getter gives 0). The trace gets it from the trace-parts factory.
class TLimitLine : public TTraceTestTable {
public:
    using TTraceTestTable::TTraceTestTable;

    double RelativeArgument() const { return relativeArgument_; }
    double RelativeValue() const { return relativeValue_; }
    const std::vector<LimitSegment>& Segments() const { return segments_; }
    const std::vector<FailSegment>& FailSegments() const { return failSegments_; }
    const std::vector<FailBound>& FailBounds() const { return failBounds_; }
    int SegmentCount() const { return static_cast<int>(segments_.size()); }

    double GetBegArgument(int i) const;
    double GetEndArgument(int i) const;
    double GetBegValue(int i) const;
    double GetEndValue(int i) const;
    double GetBegArgumentWithOffset(int i) const { return GetBegArgument(i) + relativeArgument_; }
    double GetEndArgumentWithOffset(int i) const { return GetEndArgument(i) + relativeArgument_; }
    double GetBegValueWithOffset(int i) const { return GetBegValue(i) + relativeValue_; }
    double GetEndValueWithOffset(int i) const { return GetEndValue(i) + relativeValue_; }
    // The type the test runs with: Off for a stored code past Max.
    uint8_t GetLimitType(int i) const;
    bool LimitLinePassed() const { return failSegments_.empty() && failBounds_.empty(); }

    // Each setter tests and notifies. A begin above the end moves the end
    // along (and the other way round); values are held to the format's
    // limits. Non-finite numbers change nothing.
    void SetBegArgument(int i, double x);
    void SetEndArgument(int i, double x);
    void SetBegValue(int i, double x);
    void SetEndValue(int i, double x);
    void SetLimitType(int i, uint8_t type);
    // Nothing for an offset equal to the current one.
    void SetRelativeArgument(double x);
    void SetRelativeValue(double x);
    // A copy of segment i's stimuli (i lowered to the last row), values 0
    // and Off, after it; in an empty table one zero-width segment at the
    // first stimulus. Notifies without testing.
    void InsertSegment(int i);
    void DeleteSegment(int i);
    // Offsets 0, no segments, no results; notifies.
    void Clear();

    // Tests the trace's displayed values against the segments with their
    // offsets. A zero-width segment records no runs; its ends are tested.
    virtual void TestLimitLine();

    // The table's keys in `section`, each type as stored (its low byte as
    // read); reading brings no test and no notice.
    virtual void WriteLimitLine(TCustomIniFile& ini, const std::string& section) const;
    virtual void ReadLimitLine(const TCustomIniFile& ini, const std::string& section);

private:
    void RunTest() override { TestLimitLine(); }
    bool Valid(int i) const { return i >= 0 && i < SegmentCount(); }

    double relativeArgument_ = 0.0;
    double relativeValue_ = 0.0;
    std::vector<LimitSegment> segments_;
    std::vector<FailSegment> failSegments_;
    std::vector<FailBound> failBounds_;
    std::vector<double> stimuli_; // the test's copy of the trace's axis
};

// The stimuli of the trace's displayed points, for the limit and ripple tests.
void TraceStimuli(const TMeasurement& trace, std::vector<double>& stimuli);

} // namespace zl
