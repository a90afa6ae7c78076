/*
 * Turns live sweep points, or stored records, into the fixed points of a memory trace. The
 * constructor copies the source's settings through TRange, then picks one stored quantity per live
 * point with ValueOf. LoadMemoPoints replaces those points from bytes instead, and the two readers
 * look points up by index. Each point's stimulus is MHz or dBm according to the copied sweep mode.
 */
#include "model/MemoRange.h"

#include "model/ReceiverIndices.h"
#include "platform/ByteCodec.h"

#include <cmath>

namespace zl {
namespace {

bool ValueOf(const TFPoint& p, int type, TComplex& value)
{
    switch (type) {
    case TMemoRange::S11:
        value = p.SParam[kReflectionReceiver];
        return true;
    case TMemoRange::S21:
        value = p.SParam[kTransmissionReceiver];
        return true;
    case TMemoRange::AbsA:
        value = p.AbsValue[kReflectionReceiver];
        return true;
    case TMemoRange::AbsB:
        value = p.AbsValue[kTransmissionReceiver];
        return true;
    case TMemoRange::Power:
        value = TComplex(p.PowerLevel, 0.0);
        return true;
    case TMemoRange::AbsR:
        value = p.RefValue;
        return true;
    default:
        return false;
    }
}

} // namespace

TMemoRange::TMemoRange(TFObject* owner, int type, const TRange& source) : TRange(owner, source)
{
    const bool power = source.Params().SweepMode == kSweepPow;
    for (int i = 0; i < source.PointCount(); ++i) {
        const TFPoint* p = source.Point(i);
        TComplex value;
        // Skipped points leave no gap, so later points move down and an index here can be lower
        // than in the source. A type ValueOf refuses, such as None, skips them all.
        if (!p || !ValueOf(*p, type, value))
            continue;
        TFObject::Create<TMemoPoint>(this, value, static_cast<float>(power ? p->Power : p->Frequency));
    }
}

TMemoPoint* TMemoRange::MemoPoint(int i) const
{
    // Checked before the cast to size_t, which would turn -1 into a huge index.
    if (i < 0 || i >= PointCount())
        return nullptr;
    return dynamic_cast<TMemoPoint*>(Members()[static_cast<size_t>(i)]);
}

void TMemoRange::LoadMemoPoints(std::span<const uint8_t> bytes)
{
    Clear();
    ByteReader reader(bytes);
    while (reader.Remaining() >= kRecordSize) {
        float stimulus = reader.F32();
        const double level = reader.F32();
        const double phase = reader.F32();
        TComplex value;
        if (std::isfinite(level) && std::isfinite(phase)) {
            // Level is 20 log10 of the magnitude, so -20 dB gives 10^-1 = 0.1.
            const double magnitude = std::pow(10.0, 0.05 * level);
            value = TComplex(magnitude * std::cos(phase), magnitude * std::sin(phase));
            // A finite level can still overflow: 7000 dB asks for 10^350, beyond a double, and the
            // value becomes 0.
            if (!std::isfinite(value.real()) || !std::isfinite(value.imag()))
                value = TComplex();
        }
        if (!std::isfinite(stimulus))
            stimulus = 0.0f;
        TFObject::Create<TMemoPoint>(this, value, stimulus);
    }
}

double TMemoRange::GetPointFrequency(int i) const
{
    // In a power sweep the stimulus holds dBm, so it can't serve as a frequency; here even an
    // index outside the list gives FixedFreq.
    if (Params().SweepMode == kSweepPow)
        return Params().FixedFreq;
    const TMemoPoint* p = MemoPoint(i);
    return p ? p->Stimulus : 0.0;
}

} // namespace zl
