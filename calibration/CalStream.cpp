/*
 * Turns a calibration into one checksummed run of bytes and back, converting one older layout
 * while reading. EncodeCalStream appends header, items and CRC through the small write helpers,
 * and the read helpers take the same fields in the same order, so a change on one side needs the
 * same change on the other and in the size constants. DecodeCalStream checks sizes, then CRCs,
 * then the terms, and hands over its result only at the end. No state is kept between calls.
 */
#include "calibration/CalStream.h"

#include "calibration/CalTypes.h"
#include "calibration/Crc32.h"
#include "platform/ByteCodec.h"

#include <algorithm>
#include <cmath>

namespace zl {

namespace {

constexpr int32_t kExtendedVersion = 1;
// Indexes into the legacy items. Reading 0 to 433 gives 434 items; dropping 14 and 433 leaves the
// 432 of kLegacyPoints.
constexpr size_t kLegacySkippedItem = 14;
constexpr size_t kLegacyLastItem = 433; // read, not kept

// Compares the full 32-bit value, because DecodeCalStream narrows it to a byte afterwards: 0x103
// would otherwise pass as 3.
bool KnownSweepType(int32_t type)
{
    return type == kSweepLin || type == kSweepLog || type == kSweepCalGrid || type == kSweepSegm ||
           type == kSweepPow;
}

// Fills exactly 20 bytes, at most 19 of them text, so at least one NUL ends the field. "KIT" gives
// 3 bytes and 17 zeros.
void WriteText(ByteWriter& out, const std::string& text)
{
    const std::string cut = Utf8LeftBytes(text, kCalTextField - 1);
    out.Raw({reinterpret_cast<const uint8_t*>(cut.data()), cut.size()});
    out.Zeros(kCalTextField - cut.size());
}

std::string ReadText(ByteReader& in)
{
    const std::span<const uint8_t> field = in.Take(kCalTextField);
    size_t n = 0;
    // Stops after 19 bytes even when no NUL is found, so the text cannot run into the next field.
    while (n < kCalTextField - 1 && field[n] != 0)
        ++n;
    // The limit equals the length here, so this only drops a last character whose bytes are
    // incomplete.
    return Utf8LeftBytes(std::string(reinterpret_cast<const char*>(field.data()), n), n);
}

void WriteComplex(ByteWriter& out, const TComplex& z)
{
    out.F64(z.real());
    out.F64(z.imag());
}

TComplex ReadComplex(ByteReader& in)
{
    const double re = in.F64();
    return {re, in.F64()};
}

void WriteItem(ByteWriter& out, const ExItems& item)
{
    // The stimulus (8 bytes), then both ports of ER, ED, ES and ET in turn: 8 complex values of 16
    // bytes, together the 136 of kExItemsSize.
    out.F64(item.Stimulus);
    for (const auto* terms : {&item.ER, &item.ED, &item.ES, &item.ET})
        for (const TComplex& z : *terms)
            WriteComplex(out, z);
}

bool Finite(const TComplex& z) { return std::isfinite(z.real()) && std::isfinite(z.imag()); }

// Reads one item; false when a value is not finite.
bool ReadItem(ByteReader& in, ExItems& item)
{
    item.Stimulus = in.F64();
    bool finite = std::isfinite(item.Stimulus);
    for (auto* terms : {&item.ER, &item.ED, &item.ES, &item.ET})
        for (TComplex& z : *terms) {
            z = ReadComplex(in);
            finite = finite && Finite(z);
        }
    return finite;
}

struct Header {
    std::string kitName;
    double minFrequency = 0, maxFrequency = 0;
    int32_t ifbw = 0, points = 0, sweepMode = 0;
    std::array<int32_t, 2> method{};
    std::array<bool, 2> referenceOk{};
    int32_t items = 0;
};

Header ReadHeader(ByteReader& in)
{
    Header h;
    in.Skip(kCalTextField); // the date: the reader takes its own time
    h.kitName = ReadText(in);
    h.minFrequency = in.F64();
    h.maxFrequency = in.F64();
    h.ifbw = in.I32();
    h.points = in.I32();
    h.sweepMode = in.I32();
    h.method[0] = in.I32();
    h.method[1] = in.I32();
    h.referenceOk[0] = in.U8() != 0;
    h.referenceOk[1] = in.U8() != 0;
    h.items = in.I32();
    return h;
}

} // namespace

std::string Utf8LeftBytes(const std::string& text, size_t maxBytes)
{
    size_t end = std::min(maxBytes, text.size());
    // The last character that begins before the limit must end before it.
    size_t start = end;
    // Steps back over UTF-8 continuation bytes (10xxxxxx), so that start - 1 is the lead byte of
    // the last character.
    while (start > 0 && (static_cast<uint8_t>(text[start - 1]) & 0xC0) == 0x80)
        --start;
    if (start > 0) {
        const auto lead = static_cast<uint8_t>(text[start - 1]);
        // The lead byte tells the character's length. For the bytes 61 C3 A9 and a limit of 2, the
        // lead C3 at index 1 needs 2 bytes, 1 + 2 is over 2, and the cut moves back to 1.
        const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (start - 1 + length > end)
            end = start - 1;
    }
    return text.substr(0, end);
}

std::vector<uint8_t> EncodeCalStream(const CalStreamContent& c)
{
    const RangeParam& p = c.Params;
    const bool hasTerms = !c.Items.empty();
    std::vector<uint8_t> bytes;
    bytes.reserve(kCalStreamHeaderSize + c.Items.size() * kExItemsSize + 2 * kCalCrcSize + kExtendedHeaderSize +
                  c.Segments.size() * kSegmentSize);
    ByteWriter out(bytes);

    WriteText(out, c.DateText);
    WriteText(out, c.KitName);
    out.F64(p.MinFrequency);
    out.F64(p.MaxFrequency);
    out.I32(p.CommonIFBW);
    out.I32(p.NPoints);
    out.I32(static_cast<int8_t>(p.SweepMode));
    out.I32(c.Method[0]);
    out.I32(c.Method[1]);
    out.U8(c.ReferenceOk[0] ? 1 : 0);
    out.U8(c.ReferenceOk[1] ? 1 : 0);
    out.I32(static_cast<int32_t>(c.Items.size()));
    for (const ExItems& item : c.Items)
        WriteItem(out, item);
    // Taken before U32 appends it, so it covers header and items but not itself.
    out.U32(Crc32(bytes));

    // A calibration grid stream ends here; with one item it is 82 + 136 + 4 = 222 bytes.
    if (p.SweepMode != kSweepCalGrid) {
        out.I32(kExtendedVersion);
        if (hasTerms)
            WriteRangeParam(out, p);
        else
            out.Zeros(kRangeParamSize);
        out.I32(hasTerms ? static_cast<int32_t>(c.Segments.size()) : 0);
        if (hasTerms)
            for (const Segment& s : c.Segments)
                WriteSegment(out, s);
        // Covers everything before it, the first CRC included; DecodeCalStream sums the same span.
        out.U32(Crc32(bytes));
    }
    return bytes;
}

CalStreamStatus DecodeCalStream(std::span<const uint8_t> stream, CalStreamContent& content)
{
    if (stream.empty())
        return CalStreamStatus::Empty;
    // ReadHeader reads without checks of its own, so the whole header must be there first.
    if (stream.size() < kCalStreamHeaderSize)
        return CalStreamStatus::Refused;

    ByteReader in(stream);
    const Header h = ReadHeader(in);
    // Must come before the count is cast to unsigned, where a negative one would turn huge. A
    // stream encoded without items is refused here too.
    if (h.items < 1 || !KnownSweepType(h.sweepMode))
        return CalStreamStatus::Refused;

    // Every size in 64 bits: a count from the stream can be anything.
    const uint64_t size = stream.size();
    const uint64_t itemsEnd = kCalStreamHeaderSize + uint64_t{kExItemsSize} * static_cast<uint64_t>(h.items);
    if (itemsEnd + kCalCrcSize > size)
        return CalStreamStatus::Refused;
    in.Seek(itemsEnd);
    // The CRC is compared before any item is parsed. Bytes may follow it, since the extended part
    // starts there.
    if (in.U32() != Crc32(stream.first(itemsEnd)))
        return CalStreamStatus::Refused;

    const bool legacy = h.items == kLegacyItems && h.sweepMode == kSweepCalGrid && h.points == kLegacyHeaderPoints;
    // Filled apart from the caller's content, which therefore stays untouched on every refusal
    // below.
    CalStreamContent c;
    c.KitName = h.kitName;
    for (size_t port = 0; port < 2; ++port) {
        // Only the low byte counts: 0x104 is read as method 4.
        c.Method[port] = h.method[port] & 0xFF;
        c.ReferenceOk[port] = h.referenceOk[port];
        // Terms under a method no code names would correct while none is named.
        if (c.Method[port] >= CalMethod::Count)
            return CalStreamStatus::Refused;
    }
    c.Params.MinFrequency = h.minFrequency;
    c.Params.MaxFrequency = h.maxFrequency;
    c.Params.CommonIFBW = h.ifbw;
    c.Params.NPoints = legacy ? kLegacyPoints : h.points;
    c.Params.SweepMode = static_cast<uint8_t>(h.sweepMode);

    if (!legacy && h.sweepMode != kSweepCalGrid) {
        const uint64_t extendedEnd = itemsEnd + kCalCrcSize + kExtendedHeaderSize;
        // Makes sure the version, the settings block and the segment count can be read. With one
        // item the extended header ends at 218 + 4 + 208 = 430, so at least 431 bytes are needed.
        if (size <= extendedEnd)
            return CalStreamStatus::Refused;
        in.Seek(itemsEnd + kCalCrcSize);
        if (in.I32() != kExtendedVersion)
            return CalStreamStatus::Refused;
        const RangeParam block = ReadRangeParam(in);
        const int32_t segments = in.I32();
        // The block's sweep type replaces the header's below, so it has to be a known one as well.
        if (segments < 0 || !KnownSweepType(block.SweepMode))
            return CalStreamStatus::Refused;
        const uint64_t segmentsEnd = extendedEnd + uint64_t{kSegmentSize} * static_cast<uint64_t>(segments);
        if (segmentsEnd + kCalCrcSize > size)
            return CalStreamStatus::Refused;
        // Jumps over the segment records to their CRC; they are parsed only once it matches, after
        // seeking back to extendedEnd.
        in.Seek(segmentsEnd);
        if (in.U32() != Crc32(stream.first(segmentsEnd)))
            return CalStreamStatus::Refused;
        c.Params = block;
        in.Seek(extendedEnd);
        c.Segments.reserve(static_cast<size_t>(segments));
        for (int32_t i = 0; i < segments; ++i)
            c.Segments.push_back(ReadSegment(in));
    }

    in.Seek(kCalStreamHeaderSize);
    // Legacy items after index 433 are covered by the CRC but not read, so their values are not
    // checked for being finite.
    const size_t count = legacy ? kLegacyLastItem + 1 : static_cast<size_t>(h.items);
    c.Items.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        ExItems item;
        if (!ReadItem(in, item))
            return CalStreamStatus::Refused;
        // Skipped only after reading, since ReadItem must move past these bytes to reach the next
        // item.
        if (legacy && (i == kLegacySkippedItem || i == kLegacyLastItem))
            continue;
        c.Items.push_back(item);
    }

    content = std::move(c);
    return legacy ? CalStreamStatus::Legacy : CalStreamStatus::Accepted;
}

} // namespace zl
