/*
 * Turns a RangeParam into its 200-byte record and back. Nothing in the record names a field:
 * position alone identifies it, so the writer and the reader must go through the same fields and
 * gaps in the same order, and a change to one needs the same change in the other. The stream forms
 * let the record stand inside a longer stream, and the Encode and Decode forms wrap them for a
 * record on its own.
 */
#include "model/RangeParam.h"

#include "platform/ByteCodec.h"

namespace zl {

void WriteRangeParam(ByteWriter& out, const RangeParam& p)
{
    // The stream may already hold other data, so the size check at the end goes by the difference.
    const size_t start = out.Size();
    out.I32(p.NPoints);               // 0
    out.U8(p.SweepMode);              // 4
    // The gap brings the next field to a multiple of its size: 4 + 1 + 3 = 8 here, and 12 + 4 = 16
    // before the first double.
    out.Zeros(3);
    out.I32(p.CommonIFBW);            // 8
    out.Zeros(4);
    out.F64(p.MinFrequency);          // 16
    out.F64(p.MaxFrequency);          // 24
    out.F64(p.CommonDelay);           // 32
    out.F64(p.OutputPower);           // 40
    out.F64(p.PowerSlope);            // 48
    out.F64(p.MinPower);              // 56
    out.F64(p.MaxPower);              // 64
    out.F64(p.FixedFreq);             // 72
    out.U8(p.FOMState ? 1 : 0);       // 80
    out.Zeros(7);
    for (double v : p.FOMOffset)      // 88
        out.F64(v);
    for (int32_t v : p.FOMMultiplier) // 104
        out.I32(v);
    for (int32_t v : p.FOMDivider)    // 112
        out.I32(v);
    out.U8(p.FOMAdjust ? 1 : 0);      // 120
    out.Zeros(3);
    out.I32(p.FOMAdjPort);            // 124
    for (double v : p.FOMAdjValue)    // 128
        out.F64(v);
    out.U8(p.FOMAutoAdjust ? 1 : 0);  // 144
    out.U8(p.FOMAdjPeriod);           // 145
    // Offsets 146 to 149: the order differs from that of the ini keys and has to match the
    // reader's.
    out.U8(p.SegmentCenterPriority ? 1 : 0);
    out.U8(p.SegmentListIFBW ? 1 : 0);
    out.U8(p.SegmentListPower ? 1 : 0);
    out.U8(p.SegmentListDelay ? 1 : 0);
    out.U8(p.ZConvEnabled ? 1 : 0);   // 150
    out.Zeros(1);
    for (double v : p.ZConvValue)     // 152
        out.F64(v);
    for (bool v : p.EmbEnabled)       // 168
        out.U8(v ? 1 : 0);
    out.Zeros(2);
    // Eight bytes stand for both names of the pair.
    out.Zeros(8);                     // 172: EmbFile, no text
    for (bool v : p.DeembEnabled)     // 180
        out.U8(v ? 1 : 0);
    out.Zeros(2);
    out.Zeros(8);                     // 184: DeembFile, no text
    out.U8(p.AverageEnabled ? 1 : 0); // 192
    out.Zeros(3);
    out.I32(p.AverageFactor);         // 196
    // Catches an edit that shifts the layout: the last field starts at 196 and takes 4 bytes. By
    // then the bytes are already in the stream.
    if (out.Size() - start != kRangeParamSize)
        throw std::logic_error("RangeParam record size");
}

std::vector<uint8_t> EncodeRangeParam(const RangeParam& param)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(kRangeParamSize);
    ByteWriter out(bytes);
    WriteRangeParam(out, param);
    return bytes;
}

RangeParam ReadRangeParam(ByteReader& in)
{
    // Checked once before the first field, so a short record throws with nothing consumed.
    if (in.Remaining() < kRangeParamSize)
        throw std::out_of_range("RangeParam record shorter than 200 bytes");
    RangeParam p;
    p.NPoints = in.I32();
    p.SweepMode = in.U8();
    in.Skip(3);
    p.CommonIFBW = in.I32();
    in.Skip(4);
    p.MinFrequency = in.F64();
    p.MaxFrequency = in.F64();
    p.CommonDelay = in.F64();
    p.OutputPower = in.F64();
    p.PowerSlope = in.F64();
    p.MinPower = in.F64();
    p.MaxPower = in.F64();
    p.FixedFreq = in.F64();
    // Any byte other than zero counts as true, and gaps are skipped unchecked. Writing a record
    // back can therefore differ from what was read: a flag stored as 2 returns as 1.
    p.FOMState = in.U8() != 0;
    in.Skip(7);
    for (double& v : p.FOMOffset)
        v = in.F64();
    for (int32_t& v : p.FOMMultiplier)
        v = in.I32();
    for (int32_t& v : p.FOMDivider)
        v = in.I32();
    p.FOMAdjust = in.U8() != 0;
    in.Skip(3);
    p.FOMAdjPort = in.I32();
    for (double& v : p.FOMAdjValue)
        v = in.F64();
    p.FOMAutoAdjust = in.U8() != 0;
    p.FOMAdjPeriod = in.U8();
    p.SegmentCenterPriority = in.U8() != 0;
    p.SegmentListIFBW = in.U8() != 0;
    p.SegmentListPower = in.U8() != 0;
    p.SegmentListDelay = in.U8() != 0;
    p.ZConvEnabled = in.U8() != 0;
    in.Skip(1);
    for (double& v : p.ZConvValue)
        v = in.F64();
    for (size_t i = 0; i < 2; ++i)
        p.EmbEnabled[i] = in.U8() != 0;
    // Two gap bytes and the eight of the file names, from 170 to 180.
    in.Skip(2 + 8);
    for (size_t i = 0; i < 2; ++i)
        p.DeembEnabled[i] = in.U8() != 0;
    in.Skip(2 + 8);
    p.AverageEnabled = in.U8() != 0;
    in.Skip(3);
    p.AverageFactor = in.I32();
    return p;
}

RangeParam DecodeRangeParam(std::span<const uint8_t> bytes)
{
    // A longer span is accepted, and what follows the first 200 bytes stays unread.
    ByteReader in(bytes);
    return ReadRangeParam(in);
}

} // namespace zl
