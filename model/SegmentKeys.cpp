#include "model/SegmentKeys.h"

#include "model/CustomIniFile.h"
#include "model/RangeParam.h"
#include "platform/Saturate.h"

#include <algorithm>

namespace zl {

void WriteSegmentKeys(TCustomIniFile& ini, const std::string& section, const TSegments& segments)
{
    ini.WriteInteger(section, "SegmentCount", static_cast<int32_t>(segments.size()));
    for (size_t i = 0; i < segments.size(); ++i) {
        const Segment& s = segments[i];
        const std::string n = std::to_string(i);
        ini.WriteFloat(section, "SegmentStart" + n, s.Start);
        ini.WriteFloat(section, "SegmentStop" + n, s.Stop);
        ini.WriteInteger(section, "SegmentPoints" + n, s.Points);
        ini.WriteInteger(section, "SegmentIFBW" + n, s.IFBW);
        ini.WriteFloat(section, "SegmentDelay" + n, s.Delay);
        ini.WriteFloat(section, "SegmentOutPower" + n, s.Power);
    }
}

TSegments ReadSegmentKeys(const TCustomIniFile& ini, const std::string& section, double lowerLimit)
{
    const Segment fallback = DefaultSegment(lowerLimit);
    // Every segment has a point at least, so a table of more segments than
    // a sweep has points cannot be swept; a damaged count stops there. A
    // segment without keys of its own is the default segment.
    const int count = std::min(ini.ReadInteger(section, "SegmentCount", 0), kMaxPoints);
    if (count <= 0)
        return {fallback};
    TSegments segments;
    segments.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        Segment s;
        s.Start = ini.ReadFloat(section, "SegmentStart" + n, fallback.Start);
        s.Stop = ini.ReadFloat(section, "SegmentStop" + n, fallback.Stop);
        s.Points = ini.ReadInteger(section, "SegmentPoints" + n, fallback.Points);
        s.IFBW = SaturateToInt(ini.ReadFloat(section, "SegmentIFBW" + n, fallback.IFBW));
        s.Delay = ini.ReadFloat(section, "SegmentDelay" + n, fallback.Delay);
        s.Power = ini.ReadFloat(section, "SegmentOutPower" + n, fallback.Power);
        segments.push_back(s);
    }
    return segments;
}

} // namespace zl
