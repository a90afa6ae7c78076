#pragma once

#include "traces/LimitLine.h"
#include "traces/TraceTestTable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zl {

class TCustomIniFile;
class TMeasurement;

inline constexpr uint8_t kRippleOff = 0;
inline constexpr uint8_t kRippleOn = 1;

// As a limit type: a stored code past On is kept, and is Off to the test.
constexpr uint8_t RippleTypeInEffect(uint8_t type) { return type <= kRippleOn ? type : kRippleOff; }

// One row of a ripple table: a stimulus span (the trace's stimulus unit) in
// which the trace must stay within RippleLimit, the band's full width, around
// its own mean. Mean, Min and Max are the last test's; Tested says whether
// the segment was tested since it was made or read.
struct RippleSegment {
    double RippleBegArgument = 0.0;
    double RippleEndArgument = 0.0;
    double Mean = 0.0;
    double Min = 0.0;
    double Max = 0.0;
    double RippleLimit = 0.0;
    uint8_t RippleType = kRippleOff;
    bool Tested = false;
};

// The ripple limit of a trace. The test computes each On segment's mean,
// minimum and maximum (the values interpolated at both ends count beside
// the points inside) and keeps the points and ends that leave the band.
// Results are those of the last test, as for the limit line; per-segment
// calls with an index outside the table do nothing (a getter gives 0).
class TRippleLine : public TTraceTestTable {
public:
    using TTraceTestTable::TTraceTestTable;

    const std::vector<RippleSegment>& Segments() const { return segments_; }
    const std::vector<int32_t>& FailPoints() const { return failPoints_; }
    const std::vector<FailBound>& FailBounds() const { return failBounds_; }
    int SegmentCount() const { return static_cast<int>(segments_.size()); }

    double GetRippleBegArgument(int i) const { return Valid(i) ? At(i).RippleBegArgument : 0.0; }
    double GetRippleEndArgument(int i) const { return Valid(i) ? At(i).RippleEndArgument : 0.0; }
    double GetRippleLimit(int i) const { return Valid(i) ? At(i).RippleLimit : 0.0; }
    // The type the test runs with: Off for a stored code past On.
    uint8_t GetRippleType(int i) const { return Valid(i) ? RippleTypeInEffect(At(i).RippleType) : kRippleOff; }
    double GetRippleMean(int i) const { return Valid(i) ? At(i).Mean : 0.0; }
    double GetRippleMin(int i) const { return Valid(i) ? At(i).Min : 0.0; }
    double GetRippleMax(int i) const { return Valid(i) ? At(i).Max : 0.0; }
    bool RippleLinePassed() const { return failPoints_.empty() && failBounds_.empty(); }

    // Each setter tests and notifies; stimuli keep begin <= end as for the
    // limit line, the limit is held to the format's limits. Non-finite
    // numbers change nothing.
    void SetRippleBegArgument(int i, double x);
    void SetRippleEndArgument(int i, double x);
    void SetRippleLimit(int i, double x);
    void SetRippleType(int i, uint8_t type);
    // As the limit line's: a copy of segment i's stimuli, limit 0 and Off.
    void InsertSegment(int i);
    void DeleteSegment(int i);
    void Clear();

    virtual void TestRippleLine();

    virtual void WriteRippleLine(TCustomIniFile& ini, const std::string& section) const;
    virtual void ReadRippleLine(const TCustomIniFile& ini, const std::string& section);

private:
    void RunTest() override { TestRippleLine(); }
    bool Valid(int i) const { return i >= 0 && i < SegmentCount(); }
    const RippleSegment& At(int i) const { return segments_[static_cast<size_t>(i)]; }
    RippleSegment& At(int i) { return segments_[static_cast<size_t>(i)]; }

    std::vector<RippleSegment> segments_;
    std::vector<int32_t> failPoints_;
    std::vector<FailBound> failBounds_;
    std::vector<double> stimuli_;
};

} // namespace zl
