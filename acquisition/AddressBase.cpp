#include "acquisition/AddressBase.h"

#include "platform/Saturate.h"

#include <algorithm>
#include <cmath>

namespace zl {

void TAddressBase::Empty()
{
    firstIndex_ = std::vector<uint32_t>();
}

void TAddressBase::BuildAddressTable(const TMultiplierBase* multipliers, double frequency)
{
    if (built_ && multipliers == multipliers_ && frequency == frequency_)
        return;
    built_ = false;
    multipliers_ = multipliers;
    if (!multipliers || !multipliers->Built() || !std::isfinite(frequency) || frequency <= 0) {
        Empty();
        return;
    }

    frequency_ = frequency;
    const int count = multipliers->Count();
    if (count == 0) {
        Empty();
        step_ = frequency;
        lowestFrequency_ = highestFrequency_ = 0;
        built_ = true;
        return;
    }
    // Twice the mean spacing of adjacent fractions, in Hz.
    double sum = 0;
    double previous = multipliers->Ratio(0);
    for (int i = 1; i < count; ++i) {
        const double ratio = multipliers->Ratio(i);
        sum += (ratio - previous) * frequency;
        previous = ratio;
    }
    double step = count > 1 ? sum / (count - 1) * 2 : frequency;
    if (!(step > 0) || !std::isfinite(step))
        step = frequency;
    // A few fractions crowded together would ask for a huge index: keep it
    // within a few buckets per fraction by widening them.
    const double maxBuckets = 4.0 * count + 16;
    if (frequency / step > maxBuckets)
        step = frequency / maxBuckets;
    step_ = step;
    lowestFrequency_ = multipliers->Ratio(0) * frequency;
    highestFrequency_ = multipliers->Ratio(count - 1) * frequency;

    auto bucketOf = [&](int i) { return std::max<int64_t>(0, SaturateCast<int64_t>(frequency * multipliers->Ratio(i) / step)); };
    // About frequency / step buckets, and always one for the highest fraction.
    const int64_t buckets = std::max<int64_t>(SaturateCast<int64_t>(std::ceil(frequency / step)), bucketOf(count - 1) + 1);
    firstIndex_.assign(static_cast<size_t>(buckets) + 1, 0);
    // Fractions ascend, so their buckets never go down: one pass fills the starts.
    int64_t b = 0;
    for (int i = 0; i < count; ++i) {
        const int64_t bi = bucketOf(i);
        while (b < bi)
            firstIndex_[static_cast<size_t>(++b)] = static_cast<uint32_t>(i);
    }
    while (b < buckets)
        firstIndex_[static_cast<size_t>(++b)] = static_cast<uint32_t>(count);
    built_ = true;
}

} // namespace zl
