/*
 * Table-driven checks of how a number becomes text with a unit. FormatWithUnit takes the value by
 * reference, so one call yields three results: the returned text, the chosen index and the value
 * rescaled to that unit.
 */
#include "model/MeasureUnits.h"

#include <gtest/gtest.h>

namespace zl {
namespace {

TEST(MeasureUnitsTest, PicksTheUnitThatSuitsTheSize)
{
    struct Case {
        double value;
        TMeasureUnits table;
        const char* text;
        unsigned index;
    };
    const Case cases[] = {
        {0.0, FrequencyUnits, "0 Hz", 3},
        {0.0, TimeUnits, "0 ps", 3},
        {1e9, FrequencyUnits, "1 GHz", 0},
        {0.9999999999995e9, FrequencyUnits, "1 GHz", 0}, // within the 1e-12 tolerance
        {0.999999e9, FrequencyUnits, "999.999 MHz", 1},
        {-2.5e6, FrequencyUnits, "-2.5 MHz", 1},
        {1.5e9, FrequencyUnits, "1.5 GHz", 0},
        {0.3, FrequencyUnits, "0.3 Hz", 3},
        {1.23456789e-8, TimeUnits, "12.345679 ns", 2},
        {2.5, TimeUnits, "2500 ms", 0},
        {7920.0, ImperialUnits, "1.5 mi", 0},
        {0.5, ImperialUnits, "6 in", 2},
        {4.7e-13, CapacitanceUnits, "0.47 pF", 4},
        {3.3e-9, InductanceUnits, "3.3 nH", 3},
        {-10.0, PowerUnits, "-10 dBm", 0},
        {0.02, MetricUnits, "2 cm", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double v = c.value;
        // No case expects 99, so a call that left index unset would fail the comparison below.
        unsigned index = 99;
        EXPECT_EQ(FormatWithUnit(v, index, c.table, true), c.text);
        EXPECT_EQ(index, c.index);
        // For 1.5e9 with a factor of 1e9 at index 0, v must end up as 1.5.
        EXPECT_DOUBLE_EQ(v, c.value / c.table[index].factor);
    }
}

TEST(MeasureUnitsTest, RussianNames)
{
    double v = 4.3392e8;
    unsigned index = 0;
    EXPECT_EQ(FormatWithUnit(v, index, FrequencyUnits, false), "433.92 МГц");
    // The first call left v rescaled to about 433.92, so it needs a fresh value here.
    v = 2e-6;
    EXPECT_EQ(FormatWithUnit(v, index, TimeUnits, false), "2 мкс");
}

} // namespace
} // namespace zl
