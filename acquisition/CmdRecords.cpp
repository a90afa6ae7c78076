/*
 * Builds the 32-byte command and reply records and reads them back. The longer records are written
 * field by field through a ByteWriter and copied into a fixed record by FromWriter, while short
 * ones set their bytes directly. The first 16-bit word, low byte first, is either a point index or
 * a CmdCode value, and it decides how the rest is read. The functions keep no state between calls.
 */
#include "acquisition/CmdRecords.h"

#include "platform/ByteCodec.h"

#include <algorithm>
#include <stdexcept>

namespace zl {

namespace {

// Bytes that were not written stay 0 from the record's initializer. The longest record built here,
// the point record, takes 2 + 4 x 6 + 2 = 28 bytes; anything past 32 would be cut off.
template <typename Record>
Record FromWriter(const std::vector<uint8_t>& bytes)
{
    Record r;
    std::copy_n(bytes.begin(), std::min(bytes.size(), kRecordSize), r.Bytes.begin());
    return r;
}

template <typename Record>
Record FromBytes(std::span<const uint8_t> bytes)
{
    // Short input throws instead of being padded, while bytes after the first 32 are ignored.
    if (bytes.size() < kRecordSize)
        throw std::out_of_range("record shorter than 32 bytes");
    Record r;
    std::copy_n(bytes.begin(), kRecordSize, r.Bytes.begin());
    return r;
}

} // namespace

std::array<uint8_t, 6> PackSynthWord(int32_t div, int32_t intPart, int32_t frac, int32_t mod, int32_t /*r*/)
{
    std::array<uint8_t, 6> w{};
    w[0] = static_cast<uint8_t>(intPart & 0xFF);
    // Doubling div frees bit 0 for bit 8 of INT: div 2 with INT 300 (0x12C) gives the bytes 0x2C,
    // 0x05. Only div up to 127 and INT up to 511 fit without losing bits.
    w[1] = static_cast<uint8_t>(((div * 2) & 0xFF) | ((intPart >> 8) & 1));
    w[2] = static_cast<uint8_t>(frac & 0xFF);
    w[3] = static_cast<uint8_t>((frac >> 8) & 0xFF);
    w[4] = static_cast<uint8_t>(mod & 0xFF);
    w[5] = static_cast<uint8_t>((mod >> 8) & 0xFF);
    return w;
}

TSynthSetting RFOffSignalSetting()
{
    return {2, 230, 0, 4095, 0, 2, 230, 0, 4095, 0};
}

uint16_t IFBandwidthCode(int32_t hz)
{
    // Integer arithmetic: a floating log10 of an exact decade may land below it.
    int64_t b = std::max<int64_t>(hz, 10);
    // Starting at -1 leaves two digits for the mantissa: 30000 is divided four times, so e = 3,
    // decade = 1000 and m = 30, which is 0x031E.
    int e = -1;
    int64_t decade = 1;
    for (int64_t v = b; v >= 10; v /= 10)
        ++e;
    for (int k = 0; k < e; ++k)
        decade *= 10;
    // Rounds to nearest, so m can reach 100: 99999 gives 0x0364, which still decodes to 100000.
    int64_t m = (b + decade / 2) / decade;
    return static_cast<uint16_t>(e << 8 | m);
}

double IFBandwidthFromCode(uint16_t code)
{
    double bw = code & 0xFF;
    for (int e = code >> 8; e > 0; --e)
        bw *= 10;
    return bw;
}

TCmdRequest MakeCommand(uint16_t code)
{
    TCmdRequest r;
    r.Bytes[0] = static_cast<uint8_t>(code);
    r.Bytes[1] = static_cast<uint8_t>(code >> 8);
    return r;
}

TCmdRequest MakeResyncMarker(uint16_t sequence)
{
    std::vector<uint8_t> b;
    ByteWriter w(b);
    w.U16(CmdCode::Resync);
    w.U16(sequence);
    return FromWriter<TCmdRequest>(b);
}

TCmdRequest MakePllControlRecord(const std::array<uint16_t, 4>& words)
{
    std::vector<uint8_t> b;
    ByteWriter w(b);
    w.U16(CmdCode::PllControl);
    for (uint16_t word : words)
        w.U16(word);
    return FromWriter<TCmdRequest>(b);
}

TCmdRequest MakeTimingRecord(uint16_t delaySteps, uint16_t ifCode, uint16_t attenuatorCode)
{
    std::vector<uint8_t> b;
    ByteWriter w(b);
    w.U16(CmdCode::Timing);
    w.U16(delaySteps);
    w.U16(ifCode);
    w.U16(attenuatorCode);
    return FromWriter<TCmdRequest>(b);
}

TCmdRequest MakePointRecord(uint16_t index, const TSynthSetting& signal, const TSynthSetting& heterodyne,
                            uint16_t dacCode)
{
    std::vector<uint8_t> b;
    ByteWriter w(b);
    w.U16(index);
    // The order on the wire is signal low, signal high, heterodyne low, heterodyne high. Each loop
    // constant is the position of the first of five consecutive values in the setting.
    for (const TSynthSetting* s : {&signal, &heterodyne})
        for (int loop : {kLowBandLoop, kHighBandLoop})
            w.Raw(PackSynthWord((*s)[loop], (*s)[loop + 1], (*s)[loop + 2], (*s)[loop + 3], (*s)[loop + 4]));
    // The 12-bit DAC code takes two bytes, low byte first, with the top four bits cleared.
    w.U8(static_cast<uint8_t>(dacCode & 0xFF));
    w.U8(static_cast<uint8_t>((dacCode >> 8) & 0x0F));
    return FromWriter<TCmdRequest>(b);
}

TCmdReply MakeReply(uint16_t code)
{
    TCmdReply r;
    r.Bytes[0] = static_cast<uint8_t>(code);
    r.Bytes[1] = static_cast<uint8_t>(code >> 8);
    return r;
}

TCmdReply MakeResyncEcho(uint16_t sequence)
{
    TCmdReply r = MakeReply(CmdCode::Resync);
    r.Bytes[2] = static_cast<uint8_t>(sequence);
    r.Bytes[3] = static_cast<uint8_t>(sequence >> 8);
    return r;
}

TCmdReply MakePointReply(uint16_t index, const std::array<TComplex, 3>& values)
{
    std::vector<uint8_t> b;
    ByteWriter w(b);
    w.U16(index);
    for (const TComplex& v : values) {
        w.F32(static_cast<float>(v.real()));
        w.F32(static_cast<float>(v.imag()));
    }
    return FromWriter<TCmdReply>(b);
}

// A count of -5 gives whole = -2 and 3 quarters, stored as 0xFE, 0xC0; DecodeTemperature returns
// (-2 x 4 + 3) x 0.25 = -1.25.
TCmdReply MakeTemperatureReply(int quarterDegrees)
{
    TCmdReply r = MakeReply(CmdCode::Temperature);
    int whole = quarterDegrees >> 2; // arithmetic shift: floor for negative counts
    r.Bytes[2] = static_cast<uint8_t>(whole & 0xFF);
    r.Bytes[3] = static_cast<uint8_t>((quarterDegrees & 3) << 6);
    return r;
}

double DecodeTemperature(const TCmdReply& reply)
{
    int whole = static_cast<int8_t>(reply.Bytes[2]);
    int quarters = reply.Bytes[3] >> 6;
    return (whole * 4 + quarters) * 0.25;
}

std::array<TComplex, 3> DecodeReceiverValues(const TCmdReply& reply)
{
    ByteReader r(reply.Bytes);
    r.Skip(2);
    std::array<TComplex, 3> values;
    for (TComplex& v : values) {
        // Two separate statements fix the reading order; as arguments of one call, the two reads
        // could happen in either order.
        double re = r.F32();
        double im = r.F32();
        v = TComplex(re, im);
    }
    return values;
}

TCmdRequest RequestFromBytes(std::span<const uint8_t> bytes)
{
    return FromBytes<TCmdRequest>(bytes);
}

TCmdReply ReplyFromBytes(std::span<const uint8_t> bytes)
{
    return FromBytes<TCmdReply>(bytes);
}

} // namespace zl
