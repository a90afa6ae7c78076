#pragma once

#include "model/Complex.h"
#include "model/RangeParam.h"
#include "model/Segment.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zl {

// The error terms of one calibration point as a calibration stream carries
// them, per port 0 and 1.
struct ExItems {
    double Stimulus = 0.0; // MHz, or dBm in a power sweep
    std::array<TComplex, 2> ER{}, ED{}, ES{}, ET{};
};
using TExItems = std::vector<ExItems>;

constexpr size_t kCalStreamHeaderSize = 82;
constexpr size_t kExItemsSize = 136;
constexpr size_t kCalCrcSize = 4;
constexpr size_t kExtendedHeaderSize = 208;
constexpr size_t kCalTextField = 20; // date and kit name, NUL-terminated
// The older factory calibration: its header and the points it becomes.
constexpr int32_t kLegacyItems = 521;
constexpr int32_t kLegacyHeaderPoints = 522;
constexpr int32_t kLegacyPoints = 432;

// Everything one calibration stream holds. The header takes MinFrequency,
// MaxFrequency, CommonIFBW, NPoints and SweepMode from Params; a stream of
// any sweep type but the calibration grid adds the whole Params and the
// segment table (zeros and no segments when there are no items).
struct CalStreamContent {
    std::string DateText; // written only: readers take the time of reading
    std::string KitName;
    RangeParam Params;
    TSegments Segments;
    std::array<int32_t, 2> Method{0, 0};
    std::array<bool, 2> ReferenceOk{false, false};
    TExItems Items;
};

// The stream: header, items, CRC-32, and for sweep types other than 3 the
// extended header, the segment records and a CRC-32 over all before it.
// Texts are cut to 19 bytes on a character boundary.
std::vector<uint8_t> EncodeCalStream(const CalStreamContent& content);

enum class CalStreamStatus {
    Empty,    // nothing to read
    Refused,  // damaged or not a calibration: nothing may change
    Accepted, // `content` holds the stream
    Legacy,   // an older factory calibration, converted into `content`
};

// Checks and reads a stream that comes from outside: every count and
// offset is checked against the data's size first, both CRCs must match,
// the sweep types and the methods must be known ones and the terms finite.
// The file names of Params come back empty. A legacy stream gives the
// grid's 432 points: the items without index 14 and without the last one,
// NPoints 432.
CalStreamStatus DecodeCalStream(std::span<const uint8_t> stream, CalStreamContent& content);

// The first `maxBytes` bytes of a UTF-8 text at most, cut before a
// character that would not fit whole.
std::string Utf8LeftBytes(const std::string& text, size_t maxBytes);

} // namespace zl
