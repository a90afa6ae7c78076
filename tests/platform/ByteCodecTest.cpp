/*
 * Writes numbers into a byte vector, checks their raw layout, then reads them back in the same
 * order.
 */
#include "platform/ByteCodec.h"

#include <gtest/gtest.h>

namespace zl {
namespace {

TEST(ByteCodecTest, LittleEndianRoundTripAndBounds)
{
    std::vector<uint8_t> bytes;
    ByteWriter w(bytes);
    w.I32(-2);
    w.U16(0x1234);
    w.F64(1.5);
    // 4 + 2 + 8 bytes, with no padding or tags between values.
    EXPECT_EQ(bytes.size(), 14u);
    EXPECT_EQ((std::vector<uint8_t>(bytes.begin(), bytes.begin() + 6)),
              (std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF, 0x34, 0x12}));
    EXPECT_EQ(bytes[13], 0x3F); // 1.5 = 0x3FF8000000000000

    ByteReader r(bytes);
    EXPECT_EQ(r.I32(), -2);
    EXPECT_EQ(r.U16(), 0x1234);
    EXPECT_EQ(r.F64(), 1.5);
    EXPECT_EQ(r.Remaining(), 0u);
    EXPECT_THROW(r.U8(), std::out_of_range);
    // From 12 only two of the 14 bytes remain, and a refused read must not move the position.
    r.Seek(12);
    EXPECT_THROW(r.U32(), std::out_of_range);
    EXPECT_EQ(r.Position(), 12u);
}

} // namespace
} // namespace zl
