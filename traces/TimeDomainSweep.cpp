/*
 * Collects point frequencies and sweep limits for the time-domain functions. The returned sweep
 * only views the caller's vector, so that vector must outlive it and not be resized meanwhile.
 */
#include "traces/TimeDomainSweep.h"

#include "model/MemoRange.h"
#include "model/Range.h"

namespace zl {

TTimeDomainSweep TraceSweep(const TRange& range, std::vector<double>& frequencies)
{
    frequencies.resize(static_cast<size_t>(range.PointCount()));
    for (int i = 0; i < range.PointCount(); ++i) {
        const TBasePoint* p = range.BasePoint(i);
        // A point without a base point gets 0, which keeps the indexes aligned with the data.
        frequencies[static_cast<size_t>(i)] = p ? p->Frequency : 0.0;
    }
    return {frequencies, range.Params().MinFrequency, range.Params().MaxFrequency};
}

TTimeDomainSweep MemorySweep(const TMemoRange& memory, std::vector<double>& frequencies)
{
    frequencies.resize(static_cast<size_t>(memory.PointCount()));
    for (int i = 0; i < memory.PointCount(); ++i)
        frequencies[static_cast<size_t>(i)] = memory.GetPointFrequency(i);
    return {frequencies, memory.Params().MinFrequency, memory.Params().MaxFrequency};
}

} // namespace zl
