/*
 * Starts from 52 zeros and copies one ten-value block to 20..29 and again to 30..39; the other
 * settings stay zero.
 */
#include "model/FPoint.h"

#include <algorithm>

namespace zl {

TPointSettings PresetPointSettings()
{
    static constexpr int32_t kPreset[10] = {0, 1, 0, 220, 0, 4095, 0, 0, 5, 0};
    TPointSettings settings{};
    std::copy(std::begin(kPreset), std::end(kPreset), settings.begin() + 20);
    std::copy(std::begin(kPreset), std::end(kPreset), settings.begin() + 30);
    return settings;
}

} // namespace zl
