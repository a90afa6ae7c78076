/*
 * Checks that a value is scaled to a fitting unit by its magnitude, and that the unit's index is
 * reported with the text.
 */
#include "display/MeasureUnits.h"

#include <gtest/gtest.h>

namespace zl {
namespace {

TEST(FormatWithUnitTest, PicksTheLargestUnitThatKeepsTheValueAboveOne)
{
    struct Case {
        double value;
        std::span<const TMeasureUnit> units;
        const char* text;
        int index;
    };
    // 999.9999e6 stays in MHz and is not rounded up to 1 GHz; 0 and 0.5 Hz fall back to the last
    // frequency unit.
    const Case cases[] = {
        {1.3e9, FrequencyUnits, "1.3 GHz", 0},
        {999.9999e6, FrequencyUnits, "999.9999 MHz", 1},
        {-2.5e3, FrequencyUnits, "-2.5 kHz", 2},
        {0.5, FrequencyUnits, "0.5 Hz", 3},
        {0.0, FrequencyUnits, "0 Hz", 3},
        {123456789.0, FrequencyUnits, "123.456789 MHz", 1},
        {-10.0, PowerUnits, "-10 dBm", 0},
        {1.5e-11, TimeUnits, "15 ps", 3},
        {0.5, ImperialUnits, "6 in", 2},
        {2.2e-12, CapacitanceUnits, "2.2 pF", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // No unit has this index, so a result that was never written shows up.
        int index = -1;
        EXPECT_EQ(FormatWithUnit(c.value, c.units, nullptr, &index), c.text);
        EXPECT_EQ(index, c.index);
    }
}

} // namespace
} // namespace zl
