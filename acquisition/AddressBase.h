#pragma once

#include "acquisition/MultiplierBase.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zl {

// One bucket: the fractions LastIndex - Count + 1 .. LastIndex of the fraction
// table; an empty bucket is (-1, 0).
struct CAdr {
    int32_t LastIndex = -1;
    int32_t Count = 0;
};

// A bucket index over a fraction table for one comparison frequency: bucket b
// holds the fractions whose contribution (ratio x frequency, Hz) lies in
// [b x Step, (b + 1) x Step). Buckets are kept as the first fraction index of
// each bucket, so the table costs one 32-bit word per bucket.
class TAddressBase {
public:
    // Rebuilds unless the same table and frequency were used last time. Over
    // a fraction table that is not built, or at a frequency that is not a
    // positive finite number, the index is left empty and not built.
    void BuildAddressTable(const TMultiplierBase* multipliers, double frequency);

    bool Built() const { return built_; }
    const TMultiplierBase* Multipliers() const { return multipliers_; }
    double Step() const { return step_; }
    double LowestFrequency() const { return lowestFrequency_; }
    double HighestFrequency() const { return highestFrequency_; }
    double Frequency() const { return frequency_; }

    int64_t BucketCount() const { return firstIndex_.empty() ? 0 : static_cast<int64_t>(firstIndex_.size()) - 1; }
    // Bucket b; any b outside the table is an empty bucket.
    CAdr Bucket(int64_t b) const
    {
        if (b < 0 || b >= BucketCount())
            return {};
        const auto first = firstIndex_[static_cast<size_t>(b)];
        const auto next = firstIndex_[static_cast<size_t>(b) + 1];
        if (next == first)
            return {};
        return {static_cast<int32_t>(next - 1), static_cast<int32_t>(next - first)};
    }
    // Bytes held by the index.
    size_t MemoryBytes() const { return firstIndex_.capacity() * sizeof(uint32_t); }

private:
    void Empty();

    const TMultiplierBase* multipliers_ = nullptr;
    bool built_ = false;
    std::vector<uint32_t> firstIndex_; // BucketCount() + 1 entries
    double step_ = 0;
    double lowestFrequency_ = 0;
    double highestFrequency_ = 0;
    double frequency_ = 0;
};

} // namespace zl
