/*
 * Pins down the byte layout and the acceptance rules of the calibration stream: a content built in
 * memory is encoded, its bytes are checked at known offsets, and it is decoded again, whole or
 * damaged. A stream is an 82-byte header, 136 bytes per item and a CRC; outside the calibration
 * grid mode a 208-byte extended header, 40 bytes per segment and a second CRC follow. Content()
 * supplies the input, and Reseal() makes edited bytes pass the CRCs, so that a refusal then has to
 * come from the check of a field.
 */
#include "calibration/CalStream.h"

#include "platform/ByteCodec.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <limits>

namespace zl {
namespace {

// Covers the first `length` bytes, which must not exceed the size of the vector.
uint32_t Crc(const std::vector<uint8_t>& bytes, size_t length) { return crc32_z(0, bytes.data(), length); }

uint32_t U32At(const std::vector<uint8_t>& bytes, size_t offset)
{
    // The offset need not be a multiple of 4: with 5 items the first CRC sits at 82 + 136 * 5 =
    // 762.
    ByteReader in(bytes);
    in.Seek(offset);
    return in.U32();
}

// Copied bytewise because the fields are not aligned; the item count, for one, sits at 78. The
// caller keeps offset + 4 inside the vector.
void PutI32(std::vector<uint8_t>& bytes, size_t offset, int32_t value) { std::memcpy(&bytes[offset], &value, 4); }
void PutF64(std::vector<uint8_t>& bytes, size_t offset, double value) { std::memcpy(&bytes[offset], &value, 8); }

// A set of `points` items with distinct terms, and a few settings that differ from the defaults.
CalStreamContent Content(int points, uint8_t sweepMode = kSweepLin)
{
    CalStreamContent c;
    c.DateText = "2024-05-01 13:45:10";
    c.KitName = "H4.7 Type-N -F-";
    c.Params.NPoints = points;
    c.Params.SweepMode = sweepMode;
    c.Params.MinFrequency = 10.0;
    c.Params.MaxFrequency = 210.0;
    c.Params.CommonIFBW = 1000;
    c.Params.OutputPower = -5.0;
    c.Params.FOMMultiplier = {3, -2};
    c.Params.AverageEnabled = true;
    // Present in every content, but the encoder leaves them out on the calibration grid and when
    // there are no items.
    c.Segments = {Segment{10, 100, 101, 1000, 0.5, -5}, Segment{100, 210, 100, 300, 0, -7}};
    c.Method = {5, 5};
    c.ReferenceOk = {true, true};
    for (int i = 0; i < points; ++i) {
        ExItems item;
        // Values depend on item and port, so a shifted or swapped field shows: item 7 has stimulus
        // 17, ER (8, 0) on port 0 and (8, 1) on port 1.
        item.Stimulus = 10.0 + i;
        for (size_t p = 0; p < 2; ++p) {
            item.ER[p] = TComplex(1 + i, p);
            item.ED[p] = TComplex(0.01 * i, -0.5 * p);
            item.ES[p] = TComplex(-0.02, 0.001 * i + p);
            item.ET[p] = TComplex(0.9, -0.1 * i - p);
        }
        c.Items.push_back(item);
    }
    return c;
}

// Puts valid CRCs back after a test changed bytes (n items, s segments).
void Reseal(std::vector<uint8_t>& bytes, size_t n, size_t s)
{
    // The counts place the CRCs and are not read from the bytes, so a test can store a false
    // count, such as 0x7FFFFFFF segments, and still seal the stream at its real length.
    const size_t crc1 = kCalStreamHeaderSize + kExItemsSize * n;
    uint32_t crc = Crc(bytes, crc1);
    std::memcpy(&bytes[crc1], &crc, 4);
    // The second CRC also covers the first one, which therefore has to be in place before this one
    // is computed.
    const size_t crc2 = crc1 + 4 + kExtendedHeaderSize + kSegmentSize * s;
    // A stream that ends after its first CRC has no second one to restore, and the copy would run
    // past the end.
    if (crc2 + 4 <= bytes.size()) {
        crc = Crc(bytes, crc2);
        std::memcpy(&bytes[crc2], &crc, 4);
    }
}

TEST(CalStreamTest, LayoutOfA201PointSetWithTwoSegments)
{
    const CalStreamContent c = Content(201);
    const std::vector<uint8_t> bytes = EncodeCalStream(c);
    // An item is 8 bytes of stimulus and 4 terms * 2 ports * 16 bytes, so 201 items end at 82 +
    // 27336 = 27418.
    const size_t crc1 = 82 + 136 * 201;
    // The 208 bytes are 4 of version, 200 of settings and 4 of segment count; with two segments
    // the second CRC starts at 27418 + 4 + 208 + 80 = 27710.
    const size_t crc2 = crc1 + 4 + 208 + 40 * 2;
    ASSERT_EQ(bytes.size(), crc2 + 4);
    EXPECT_EQ(crc1, 27418u);
    EXPECT_EQ(U32At(bytes, crc1), Crc(bytes, crc1));
    EXPECT_EQ(U32At(bytes, crc2), Crc(bytes, crc2));

    ByteReader in(bytes);
    // Reading the field as a C string needs a zero after the text, within its 20 bytes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[0])), "2024-05-01 13:45:10");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[20])), "H4.7 Type-N -F-");
    // From here the reads follow each other: two doubles, five 32-bit values and two flag bytes
    // lead to 40 + 16 + 20 + 2 = 78, the item count.
    in.Seek(40);
    EXPECT_EQ(in.F64(), 10.0);
    EXPECT_EQ(in.F64(), 210.0);
    EXPECT_EQ(in.I32(), 1000);
    EXPECT_EQ(in.I32(), 201);
    EXPECT_EQ(in.I32(), kSweepLin);
    EXPECT_EQ(in.I32(), 5);
    EXPECT_EQ(in.I32(), 5);
    EXPECT_EQ(in.U8(), 1);
    EXPECT_EQ(in.U8(), 1);
    EXPECT_EQ(in.I32(), 201);
    // Item 7: stimulus, then ER, ED, ES, ET of port 0 and port 1 each.
    in.Seek(82 + 136 * 7);
    EXPECT_EQ(in.F64(), 17.0);
    EXPECT_EQ(in.F64(), 8.0);  // ER port 0
    in.Seek(82 + 136 * 7 + 24);
    EXPECT_EQ(in.F64(), 8.0);  // ER port 1
    EXPECT_EQ(in.F64(), 1.0);
    // ET of port 1 starts at byte 120 of the item, and its imaginary part is the last 8 bytes, 128
    // to 135.
    in.Seek(82 + 136 * 7 + 120 + 8);
    EXPECT_EQ(in.F64(), -0.1 * 7 - 1); // ET port 1, imaginary
    in.Seek(crc1 + 4);
    EXPECT_EQ(in.I32(), 1); // version
    EXPECT_EQ(in.I32(), 201);
    in.Seek(crc1 + 4 + 4 + 200);
    EXPECT_EQ(in.I32(), 2);
    EXPECT_EQ(in.F64(), 10.0); // first segment's start
}

TEST(CalStreamTest, RoundTripKeepsEverythingButTheDateAndFileNames)
{
    for (uint8_t sweep : {kSweepLin, kSweepLog, kSweepSegm, kSweepPow}) {
        SCOPED_TRACE(int(sweep));
        CalStreamContent c = Content(11, sweep);
        c.Params.DeembFile = {"a.s2p", "b.s2p"};
        CalStreamContent back;
        ASSERT_EQ(DecodeCalStream(EncodeCalStream(c), back), CalStreamStatus::Accepted);
        EXPECT_EQ(back.KitName, c.KitName);
        EXPECT_EQ(back.Method, c.Method);
        EXPECT_EQ(back.ReferenceOk, c.ReferenceOk);
        EXPECT_EQ(back.Params.FOMMultiplier, c.Params.FOMMultiplier);
        EXPECT_EQ(back.Params.OutputPower, -5.0);
        EXPECT_TRUE(back.Params.AverageEnabled);
        // The names set above are not restored.
        EXPECT_EQ(back.Params.DeembFile[0], "");
        EXPECT_EQ(back.Segments, c.Segments);
        ASSERT_EQ(back.Items.size(), 11u);
        EXPECT_EQ(back.Items[10].Stimulus, 20.0);
        EXPECT_EQ(back.Items[10].ET[1], c.Items[10].ET[1]);
        EXPECT_EQ(back.Items[3].ES[0], c.Items[3].ES[0]);
    }
}

TEST(CalStreamTest, GridStreamHasNoExtendedHeader)
{
    CalStreamContent c = Content(432, kSweepCalGrid);
    std::vector<uint8_t> bytes = EncodeCalStream(c);
    // 82 bytes of header and 4 of CRC. As nothing follows the items, the mode, the point count and
    // the start frequency below can only come from the header.
    EXPECT_EQ(bytes.size(), 86u + 136 * 432);
    CalStreamContent back;
    ASSERT_EQ(DecodeCalStream(bytes, back), CalStreamStatus::Accepted);
    EXPECT_EQ(back.Params.SweepMode, kSweepCalGrid);
    EXPECT_EQ(back.Params.NPoints, 432);
    EXPECT_EQ(back.Params.MinFrequency, 10.0);
    EXPECT_TRUE(back.Segments.empty());

    // A grid without items is still written, as header and CRC, but is refused on reading. A
    // vector of no bytes gets a status of its own.
    c.Items.clear();
    bytes = EncodeCalStream(c);
    EXPECT_EQ(bytes.size(), 86u);
    EXPECT_EQ(DecodeCalStream(bytes, back), CalStreamStatus::Refused);
    EXPECT_EQ(DecodeCalStream({}, back), CalStreamStatus::Empty);
}

TEST(CalStreamTest, SetWithoutTermsWritesAZeroBlockAndNoSegments)
{
    CalStreamContent c = Content(0);
    const std::vector<uint8_t> bytes = EncodeCalStream(c);
    ASSERT_EQ(bytes.size(), 86u + 208 + 4);
    EXPECT_EQ(U32At(bytes, 78), 0u);
    // Starts at 90 to pass over the version. The settings of the content are not zero, yet the
    // block is.
    for (size_t i = 86 + 4; i < 86 + 208; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
}

TEST(CalStreamTest, DamagedOrTruncatedStreamsAreRefused)
{
    const std::vector<uint8_t> good = EncodeCalStream(Content(5));
    const size_t crc1 = 82 + 136 * 5;
    const size_t ext = crc1 + 4;
    const size_t crc2 = ext + 208 + 80;
    CalStreamContent back;
    // One output serves all the cases: a refused decode must not touch it, so this name has to
    // survive them all.
    back.KitName = "untouched";

    struct Case {
        const char* what;
        // Damage followed by Reseal() meets the field checks with matching CRCs. The count
        // 31580642 times 136 is 2^32 + 16, so a size computed in 32 bits would be 16 and seem to
        // fit.
        std::function<void(std::vector<uint8_t>&)> damage;
    } cases[] = {
        {"first CRC", [&](auto& b) { b[crc1] ^= 1; }},
        {"a term under the first CRC", [&](auto& b) { b[100] ^= 0x40; }},
        {"second CRC", [&](auto& b) { b[crc2 + 3] ^= 0x80; }},
        {"a segment under the second CRC", [&](auto& b) { b[ext + 212] ^= 1; }},
        {"shorter than a header", [&](auto& b) { b.resize(81); }},
        {"cut inside the items", [&](auto& b) { b.resize(crc1 + 3); }},
        {"cut after the first CRC", [&](auto& b) { b.resize(ext); }},
        {"cut at the extended header's end", [&](auto& b) { b.resize(ext + 208); }},
        {"cut inside the segments", [&](auto& b) { b.resize(crc2 + 2); }},
        {"no items", [&](auto& b) { PutI32(b, 78, 0); Reseal(b, 0, 2); }},
        {"negative item count", [&](auto& b) { PutI32(b, 78, -1); }},
        {"item count beyond the data", [&](auto& b) { PutI32(b, 78, 0x7FFFFFFF); }},
        {"item count wrapping 32 bits", [&](auto& b) { PutI32(b, 78, 31580642); }},
        {"segment count beyond the data", [&](auto& b) { PutI32(b, ext + 204, 0x7FFFFFFF); Reseal(b, 5, 2); }},
        {"negative segment count", [&](auto& b) { PutI32(b, ext + 204, -2); Reseal(b, 5, 2); }},
        {"extended version 2", [&](auto& b) { PutI32(b, ext, 2); Reseal(b, 5, 2); }},
        {"header sweep type 2", [&](auto& b) { PutI32(b, 64, 2); Reseal(b, 5, 2); }},
        {"header sweep type 6", [&](auto& b) { PutI32(b, 64, 6); Reseal(b, 5, 2); }},
        {"header sweep type -1", [&](auto& b) { PutI32(b, 64, -1); Reseal(b, 5, 2); }},
        {"settings sweep type 9", [&](auto& b) { b[ext + 4 + 4] = 9; Reseal(b, 5, 2); }},
        {"a term that is not a number",
         [&](auto& b) { PutF64(b, 82 + 136 + 8, std::numeric_limits<double>::quiet_NaN()); Reseal(b, 5, 2); }},
        {"an infinite stimulus",
         [&](auto& b) { PutF64(b, 82, std::numeric_limits<double>::infinity()); Reseal(b, 5, 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        EXPECT_EQ(DecodeCalStream(bytes, back), CalStreamStatus::Refused);
        EXPECT_EQ(back.KitName, "untouched");
    }
}

TEST(CalStreamTest, LegacyFactoryStreamBecomesTheGridWithoutItemFourteen)
{
    CalStreamContent c = Content(kLegacyItems, kSweepCalGrid);
    c.Params.NPoints = kLegacyHeaderPoints;
    for (size_t i = 0; i < c.Items.size(); ++i)
        c.Items[i].Stimulus = static_cast<double>(i);
    CalStreamContent back;
    ASSERT_EQ(DecodeCalStream(EncodeCalStream(c), back), CalStreamStatus::Legacy);
    EXPECT_EQ(back.Params.NPoints, kLegacyPoints);
    EXPECT_EQ(back.Params.SweepMode, kSweepCalGrid);
    // Items 0 to 13 stay, 14 is left out and 15 to 432 move down by one: 14 + 418 = 432. Items 433
    // to 520 are dropped.
    ASSERT_EQ(back.Items.size(), 432u);
    EXPECT_EQ(back.Items[13].Stimulus, 13.0);
    EXPECT_EQ(back.Items[14].Stimulus, 15.0);
    EXPECT_EQ(back.Items[431].Stimulus, 432.0);
    EXPECT_EQ(back.Items[431].ER[0], c.Items[432].ER[0]);

    // 522 header points are what marks it; 521 items of a plain grid stay as they are.
    c.Params.NPoints = kLegacyItems;
    ASSERT_EQ(DecodeCalStream(EncodeCalStream(c), back), CalStreamStatus::Accepted);
    EXPECT_EQ(back.Items.size(), 521u);
}

TEST(CalStreamTest, TextsAreCutToNineteenBytesOnACharacterBoundary)
{
    // The field's twentieth byte is kept for the closing zero. Where 18 letters and a 3-byte sign
    // would take 21 bytes, the whole sign goes and 18 bytes remain.
    struct Case {
        std::string name, stored;
    } cases[] = {
        {"ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRS"},
        {"Набор калибровки", "Набор кали"}, // 2-byte letters: half of the tenth would not fit
        {"abcdefghijklmnopqr\xE2\x82\xAC", "abcdefghijklmnopqr"},
        {"short", "short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CalStreamContent content = Content(2);
        content.KitName = c.name;
        CalStreamContent back;
        ASSERT_EQ(DecodeCalStream(EncodeCalStream(content), back), CalStreamStatus::Accepted);
        EXPECT_EQ(back.KitName, c.stored);
    }
    // D0 9D is one character: a limit of 3 would split it, so it is left out, while 4 holds it
    // whole.
    EXPECT_EQ(Utf8LeftBytes("ab\xD0\x9D", 3), "ab");
    EXPECT_EQ(Utf8LeftBytes("ab\xD0\x9D", 4), "ab\xD0\x9D");
}

} // namespace
} // namespace zl
