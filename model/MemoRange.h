#pragma once

#include "model/Complex.h"
#include "model/MemoPoint.h"
#include "model/Range.h"

#include <cstdint>
#include <span>

namespace zl {

// A memory trace's data: a copy of the channel's sweep settings with one
// TMemoPoint per point, taken from the live range or loaded from stored
// records. Never swept: its Rebuild does nothing. Create it without an
// owner (CreateOwned); the memory trace destroys it.
class TMemoRange : public TRange {
public:
    // What a memory holds, by the trace's measured parameter.
    enum MeasType { S11 = 0, S21 = 1, AbsA = 2, AbsB = 3, Power = 4, None = 5, AbsR = 6 };

    // A memory of the source's current data for measurement type `type`:
    // one point per live point, at the point's power in a power sweep and at
    // its frequency otherwise. A type without a stored value gives no points.
    TMemoRange(TFObject* owner, int type, const TRange& source);

    void Rebuild() override {}

    // Point i, or null outside the list.
    TMemoPoint* MemoPoint(int i) const;

    // Replaces the points by the stored records: 12 bytes each, little-endian
    // float32 stimulus, level (dB) and phase (radians); a partial record at
    // the end is ignored. A level of minus infinity (a magnitude of 0) is the
    // value 0; so is any level, phase or magnitude that is not finite, and a
    // stimulus that is not finite is 0: nothing read from a file puts NaN or
    // infinity into a memory.
    void LoadMemoPoints(std::span<const uint8_t> bytes);

    // The frequency of point i (MHz): FixedFreq in a power sweep, else the
    // point's stimulus; 0 outside the list.
    double GetPointFrequency(int i) const;

    static constexpr size_t kRecordSize = 12;
};

} // namespace zl
