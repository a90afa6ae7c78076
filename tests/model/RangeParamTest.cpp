/*
 * Pins down the stored byte layout of two records: the 200-byte sweep parameter record and the
 * 40-byte segment record. Values are encoded, then read back from fixed offsets with raw memory
 * copies, so an encoder and decoder that share the same mistake cannot hide it from each other.
 * The tests also cover what a round trip drops, how flag bytes are read and what happens when the
 * input is one byte short. A failure here means that records written earlier would be read
 * differently.
 */
#include "model/Range.h"
#include "model/RangeParam.h"
#include "model/Segment.h"
#include "platform/ByteCodec.h"
#include "tests/model/DistinctParams.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zl {
namespace {

// Places a value at a byte offset the way the stored record has it
// (little-endian host), independent of the codec under test.
template <typename T>
void Put(std::vector<uint8_t>& bytes, size_t offset, T value)
{
    // No bounds check is made, so the caller must keep offset plus sizeof(T) within the vector.
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

template <typename T>
T Get(const std::vector<uint8_t>& bytes, size_t offset)
{
    // Copying into a local works for whatever alignment the offset has, which reading through a
    // cast pointer would not.
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

TEST(RangeParamRecord, DefaultRangeGivesTheKnownBytes)
{
    auto range = CreateOwned<TRange>(nullptr);
    RangeParam params;
    TSegments segments;
    range->GetParams(params, segments);

    // Starting from zeros means that fields without a Put below, and the gaps between fields such
    // as bytes 12 to 15, must be encoded as zero too.
    std::vector<uint8_t> expected(200, 0);
    Put<int32_t>(expected, 0, 201);
    Put<int32_t>(expected, 8, 10000);
    Put<double>(expected, 16, 0.3);
    Put<double>(expected, 24, 1300.0);
    Put<double>(expected, 40, -10.0);
    Put<double>(expected, 56, -55.0);
    Put<double>(expected, 64, 3.0);
    // The midpoint of the default sweep: (0.3 + 1300) / 2 = 650.15.
    Put<double>(expected, 72, 650.15);
    Put<int32_t>(expected, 104, 1);
    Put<int32_t>(expected, 108, 1);
    Put<int32_t>(expected, 112, 1);
    Put<int32_t>(expected, 116, 1);
    expected[145] = 2;
    Put<double>(expected, 152, 50.0);
    Put<double>(expected, 160, 50.0);
    Put<int32_t>(expected, 196, 10);

    // Comparing the whole vector checks the length and the gaps along with the fields.
    EXPECT_EQ(EncodeRangeParam(params), expected);
}

TEST(RangeParamRecord, FieldsSitAtTheirOffsetsAndComeBackWithoutFileNames)
{
    const RangeParam p = test::DistinctParams();
    const std::vector<uint8_t> bytes = EncodeRangeParam(p);
    ASSERT_EQ(bytes.size(), 200u);

    EXPECT_EQ(Get<int32_t>(bytes, 0), 777);
    EXPECT_EQ(bytes[4], kSweepSegm);
    EXPECT_EQ(Get<int32_t>(bytes, 8), 3000);
    EXPECT_EQ(Get<double>(bytes, 16), 1.5);
    EXPECT_EQ(Get<double>(bytes, 24), 2.5);
    EXPECT_EQ(Get<double>(bytes, 32), 0.125);
    EXPECT_EQ(Get<double>(bytes, 40), -3.5);
    EXPECT_EQ(Get<double>(bytes, 48), 0.75);
    EXPECT_EQ(Get<double>(bytes, 56), -20.0);
    EXPECT_EQ(Get<double>(bytes, 64), -1.0);
    EXPECT_EQ(Get<double>(bytes, 72), 433.92);
    EXPECT_EQ(bytes[80], 1);
    EXPECT_EQ(Get<double>(bytes, 88), 10.5);
    EXPECT_EQ(Get<double>(bytes, 96), -20.25);
    EXPECT_EQ(Get<int32_t>(bytes, 104), -3);
    EXPECT_EQ(Get<int32_t>(bytes, 108), 7);
    EXPECT_EQ(Get<int32_t>(bytes, 112), 2);
    EXPECT_EQ(Get<int32_t>(bytes, 116), 9);
    EXPECT_EQ(bytes[120], 1);
    EXPECT_EQ(Get<int32_t>(bytes, 124), 1);
    EXPECT_EQ(Get<double>(bytes, 128), 0.001);
    EXPECT_EQ(Get<double>(bytes, 136), -0.002);
    EXPECT_EQ(bytes[144], 1);
    EXPECT_EQ(bytes[145], 4);
    // Five one-byte values follow the one at 145 without gaps.
    for (size_t offset = 146; offset <= 150; ++offset)
        EXPECT_EQ(bytes[offset], 1) << "offset " << offset;
    EXPECT_EQ(Get<double>(bytes, 152), 75.0);
    EXPECT_EQ(Get<double>(bytes, 160), 25.0);
    EXPECT_EQ(bytes[168], 1);
    EXPECT_EQ(bytes[169], 0);
    EXPECT_EQ(bytes[180], 0);
    EXPECT_EQ(bytes[181], 1);
    EXPECT_EQ(bytes[192], 1);
    EXPECT_EQ(Get<int32_t>(bytes, 196), 16);
    // The file names do not travel.
    for (size_t offset : {172u, 176u, 184u, 188u})
        EXPECT_EQ(Get<uint32_t>(bytes, offset), 0u) << "offset " << offset;

    RangeParam back = DecodeRangeParam(bytes);
    EXPECT_EQ(back.EmbFile, (std::array<std::string, 2>{}));
    EXPECT_EQ(back.DeembFile, (std::array<std::string, 2>{}));
    // The decoded names are empty, so the originals are put back before encoding again. The bytes
    // must still match, because the four name slots are written as zero whether or not names are
    // set.
    back.EmbFile = p.EmbFile;
    back.DeembFile = p.DeembFile;
    EXPECT_EQ(EncodeRangeParam(back), bytes);
    EXPECT_EQ(back.FOMOffset, p.FOMOffset);
    EXPECT_EQ(back.FOMDivider, p.FOMDivider);
    EXPECT_EQ(back.AverageFactor, 16);
}

TEST(RangeParamRecord, AnyNonZeroByteReadsAsTrueAndShortRecordsAreRefused)
{
    std::vector<uint8_t> bytes = EncodeRangeParam(RangeParam{});
    // Neither 0xFF nor 2 equals 1, so a decoder comparing with 1 would fail here.
    bytes[80] = 0xFF;
    bytes[192] = 2;
    const RangeParam back = DecodeRangeParam(bytes);
    EXPECT_TRUE(back.FOMState);
    EXPECT_TRUE(back.AverageEnabled);

    // One byte less than a full record has to throw instead of giving a partly filled result.
    bytes.resize(199);
    EXPECT_THROW(DecodeRangeParam(bytes), std::out_of_range);
}

TEST(SegmentRecord, FieldsSitAtTheirOffsets)
{
    // In order: start, stop, points, IF bandwidth, delay, power. The sizes 8+8+4+4+8+8 add up to
    // 40, so the record has no gaps.
    const Segment s{100.5, 200.25, 11, 300, 0.015, -7.5};
    std::vector<uint8_t> bytes;
    ByteWriter out(bytes);
    WriteSegment(out, s);
    ASSERT_EQ(bytes.size(), 40u);
    EXPECT_EQ(Get<double>(bytes, 0), 100.5);
    EXPECT_EQ(Get<double>(bytes, 8), 200.25);
    EXPECT_EQ(Get<int32_t>(bytes, 16), 11);
    EXPECT_EQ(Get<int32_t>(bytes, 20), 300);
    EXPECT_EQ(Get<double>(bytes, 24), 0.015);
    EXPECT_EQ(Get<double>(bytes, 32), -7.5);

    ByteReader in(bytes);
    EXPECT_EQ(ReadSegment(in), s);
    // With 39 of 40 bytes, the last double is cut by one byte.
    ByteReader shortInput(std::span<const uint8_t>(bytes).first(39));
    EXPECT_THROW(ReadSegment(shortInput), std::out_of_range);
}

} // namespace
} // namespace zl
