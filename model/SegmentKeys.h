#pragma once

#include "model/Segment.h"

#include <string>

namespace zl {

class TCustomIniFile;

// The segment table as keys of an INI section: "SegmentCount", then for
// each segment n (decimal, from 0) "SegmentStart<n>", "SegmentStop<n>",
// "SegmentPoints<n>", "SegmentIFBW<n>", "SegmentDelay<n>",
// "SegmentOutPower<n>". A segment file and a range's state block both use them.
void WriteSegmentKeys(TCustomIniFile& ini, const std::string& section, const TSegments& segments);

// The table as read, neither ordered nor limited: a missing key takes the
// value of the default segment (zero span at `lowerLimit`, 2 points,
// 10000 Hz, 0 ms, -10 dBm), no count gives that segment alone. An IF
// bandwidth is read as a number and cut to an integer.
TSegments ReadSegmentKeys(const TCustomIniFile& ini, const std::string& section, double lowerLimit);

} // namespace zl
