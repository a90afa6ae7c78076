/*
 * Pins the byte layout of the instrument's command records and the decoding of its replies. The
 * tests go from the parts, the six-byte synthesizer word and the two-byte bandwidth code, to the
 * whole records that hold them, then to temperature and receiver replies. Expected bytes are
 * mostly written out as literals, so a change of offset, byte order or mask fails here even if
 * encoder and decoder change together. The cases share no state and can run in any order.
 */
#include "acquisition/CmdRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace zl {
namespace {

// Copies n bytes into a vector, which gtest can compare and print whole. The range must lie inside
// the record, since iterator arithmetic checks nothing.
std::vector<uint8_t> Slice(const TRecordBytes& b, size_t from, size_t n)
{
    return {b.begin() + from, b.begin() + from + n};
}

TEST(PackSynthWordTest, PacksIntDividerFractionAndModulus)
{
    // In the first case 300 is 0x12C: 0x2C fills byte 0, and the leftover bit joins 2 x 2 = 4 to
    // make 0x05. In the second, 200 x 2 = 400 is 0x190, of which 0x90 stays.
    struct Case {
        int32_t div, intPart, frac, mod, r;
        std::vector<uint8_t> bytes;
    } cases[] = {
        // INT bit 8 goes into bit 0 of byte 1, beside div x 2.
        {2, 300, 0x1234, 0x0FFF, 1, {0x2C, 0x05, 0x34, 0x12, 0xFF, 0x0F}},
        // div x 2 keeps only 8 bits; R is not carried.
        {200, 255, 0, 1, 0, {0xFF, 0x90, 0x00, 0x00, 0x01, 0x00}},
        {2, 230, 0, 4095, 0, {0xE6, 0x04, 0x00, 0x00, 0xFF, 0x0F}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intPart);
        auto w = PackSynthWord(c.div, c.intPart, c.frac, c.mod, c.r);
        EXPECT_EQ(std::vector<uint8_t>(w.begin(), w.end()), c.bytes);
    }
}

TEST(IFBandwidthCodeTest, MantissaAndExponentOfTheBandwidth)
{
    // The high byte is a power of ten and the low byte a mantissa, so 0x031E is 30 x 1000 Hz.
    // Rounding can carry the mantissa to 100: 99999 becomes 100 x 1000 (0x0364) and is not
    // rescaled to 10 x 10000.
    struct Case {
        int32_t hz;
        uint16_t code;
    } cases[] = {
        {10, 0x000A}, {30, 0x001E}, {100, 0x010A}, {300, 0x011E}, {1000, 0x020A},
        {3000, 0x021E}, {10000, 0x030A}, {30000, 0x031E},
        // Two significant digits, rounded half up.
        {15, 0x000F}, {1234, 0x020C}, {1250, 0x020D}, {99999, 0x0364},
        // Nothing below 10 Hz reaches the instrument.
        {0, 0x000A}, {-5, 0x000A},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hz);
        EXPECT_EQ(IFBandwidthCode(c.hz), c.code);
    }
    EXPECT_DOUBLE_EQ(IFBandwidthFromCode(0x031E), 30000.0);
    EXPECT_DOUBLE_EQ(IFBandwidthFromCode(0x000A), 10.0);
}

TEST(CmdRecordsTest, RecordLayouts)
{
    TCmdRequest timing = MakeTimingRecord(0x1234, 0x031E, 5);
    EXPECT_EQ(Slice(timing.Bytes, 0, 8), (std::vector<uint8_t>{0xFC, 0xFF, 0x34, 0x12, 0x1E, 0x03, 0x05, 0x00}));

    TCmdRequest pll = MakePllControlRecord({0x0070, 0x3E60, 0x00B0, 0x3E80});
    EXPECT_EQ(Slice(pll.Bytes, 0, 10),
              (std::vector<uint8_t>{0xFD, 0xFF, 0x70, 0x00, 0x60, 0x3E, 0xB0, 0x00, 0x80, 0x3E}));

    TCmdRequest marker = MakeResyncMarker(0xFFFF);
    EXPECT_EQ(Slice(marker.Bytes, 0, 4), (std::vector<uint8_t>{0xFB, 0xFF, 0xFF, 0xFF}));

    EXPECT_EQ(Slice(MakeCommand(CmdCode::Arm).Bytes, 0, 2), (std::vector<uint8_t>{0xF3, 0xFF}));

    for (const TCmdRequest& r : {timing, pll, marker, MakeCommand(CmdCode::StartUp)}) {
        // Bytes past a record's own fields must be zero, so nothing left in the buffer goes out
        // with a short command.
        size_t used = r.Code() == CmdCode::PllControl ? 10 : r.Code() == CmdCode::Timing ? 8 : 4;
        for (size_t i = used; i < kRecordSize; ++i)
            EXPECT_EQ(r.Bytes[i], 0) << "byte " << i << " of code " << std::hex << r.Code();
    }
}

TEST(CmdRecordsTest, PointRecordCarriesFourWordsAndTwelveBitDacCode)
{
    // Each setting holds two loops of five numbers: divider, INT, FRAC, MOD and R. All four loops
    // differ, so a swapped pair shows up in the slices below.
    TSynthSetting signal{2, 100, 3, 7, 0, 2, 300, 0, 1, 0};
    TSynthSetting heterodyne{4, 10, 1, 2, 0, 6, 511, 0x0ABC, 0x0DEF, 0};
    TCmdRequest r = MakePointRecord(5, signal, heterodyne, 0xFABC);

    EXPECT_EQ(Slice(r.Bytes, 0, 2), (std::vector<uint8_t>{0x05, 0x00}));
    EXPECT_EQ(Slice(r.Bytes, 2, 6), (std::vector<uint8_t>{0x64, 0x04, 0x03, 0x00, 0x07, 0x00}));
    EXPECT_EQ(Slice(r.Bytes, 8, 6), (std::vector<uint8_t>{0x2C, 0x05, 0x00, 0x00, 0x01, 0x00}));
    EXPECT_EQ(Slice(r.Bytes, 14, 6), (std::vector<uint8_t>{0x0A, 0x08, 0x01, 0x00, 0x02, 0x00}));
    EXPECT_EQ(Slice(r.Bytes, 20, 6), (std::vector<uint8_t>{0xFF, 0x0D, 0xBC, 0x0A, 0xEF, 0x0D}));
    // Bits 8-11 of the DAC code in the low nibble; nothing above.
    EXPECT_EQ(Slice(r.Bytes, 26, 6), (std::vector<uint8_t>{0xBC, 0x0A, 0, 0, 0, 0}));

    // The closing record has the same layout as a point; its code takes the place of the point
    // index.
    EXPECT_EQ(MakePointRecord(CmdCode::EndOfPass, signal, heterodyne, 0).Code(), 0xFFFF);
}

TEST(CmdRecordsTest, RFOffWordsMakeBothSignalLoopsEqual)
{
    TSynthSetting off = RFOffSignalSetting();
    TCmdRequest r = MakePointRecord(0, off, TSynthSetting{}, 0);
    EXPECT_EQ(Slice(r.Bytes, 2, 6), Slice(r.Bytes, 8, 6));
    EXPECT_EQ(Slice(r.Bytes, 2, 6), (std::vector<uint8_t>{0xE6, 0x04, 0x00, 0x00, 0xFF, 0x0F}));
}

TEST(CmdRecordsTest, TemperatureInQuarterDegrees)
{
    struct Case {
        uint8_t b2, b3;
        double celsius;
    } cases[] = {
        {0x2D, 0x00, 45.0}, {0xFF, 0xC0, -0.25}, {0x19, 0x40, 25.25}, {0x19, 0x80, 25.5},
        {0x80, 0x00, -128.0}, {0x7F, 0xFF, 127.75}, {0xF6, 0x3F, -10.0}, // low 6 bits unused
    };
    // Bytes 2 and 3 form a signed big-endian number whose top ten bits count quarter degrees:
    // 0xFFC0 is -1 quarter, or -0.25.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.celsius);
        TCmdReply reply = MakeReply(CmdCode::Temperature);
        reply.Bytes[2] = c.b2;
        reply.Bytes[3] = c.b3;
        EXPECT_DOUBLE_EQ(DecodeTemperature(reply), c.celsius);
    }
    // 511 and -512 are the ends of the signed ten-bit range.
    for (int quarters : {180, -1, 0, 511, -512}) {
        SCOPED_TRACE(quarters);
        EXPECT_DOUBLE_EQ(DecodeTemperature(MakeTemperatureReply(quarters)), quarters * 0.25);
    }
}

TEST(CmdRecordsTest, PointReplyCarriesThreeFloatPairs)
{
    TCmdReply reply = MakeReply(7);
    const float parts[6] = {1.5f, -2.0f, 0.25f, 3.0f, -0.125f, 1e-3f};
    for (int k = 0; k < 6; ++k) {
        uint32_t bits;
        std::memcpy(&bits, &parts[k], 4);
        // Writes each float low byte first, whatever the byte order of the host.
        for (int b = 0; b < 4; ++b)
            reply.Bytes[2 + 4 * k + b] = static_cast<uint8_t>(bits >> (8 * b));
    }
    auto v = DecodeReceiverValues(reply);
    EXPECT_EQ(v[0], TComplex(1.5, -2.0));
    EXPECT_EQ(v[1], TComplex(0.25, 3.0));
    EXPECT_EQ(v[2], TComplex(-0.125, static_cast<double>(1e-3f)));
    // The values came from floats, so narrowing them back is exact and the whole reply must match.
    EXPECT_EQ(MakePointReply(7, v), reply);
}

} // namespace
} // namespace zl
