#include "automation/AutoErrors.h"
#include "tests/automation/AutomationFixture.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/RangeView.h"
#include "traces/TracePartsFactory.h"

#include <cmath>
#include <limits>
#include <string>

namespace zl::test {
namespace {

constexpr const char* kSelected = "SCPI/CALCulate1/SELected";

// A trace keeps a group delay and the stimuli of a time axis in ns, and
// the bus gives them in seconds: seconds past about 1.8e299 are more ns than
// a double holds.
class NanosecondValuesTest : public AutomationTest {
protected:
    NanosecondValuesTest()
    {
        TraceParts = &parts;
        Traces().Reset();
        TRange& range = Range(0);
        for (int i = 0; i < range.PointCount(); ++i) {
            TFPoint& p = *range.Point(i);
            p.SParam[0] = std::polar(0.9 - 0.001 * i, -p.Frequency * 0.02);
        }
        Traces().GetActiveMeasurement()->Recalculate();
    }
    ~NanosecondValuesTest() override { TraceParts = nullptr; }

    TMeasureList& Traces() { return channels->GetView(0).Measurements(); }

    ITracePartsFactory parts;
};

// Every finite number of seconds is clamped as any other by the setter it
// reaches, or kept as the largest value the trace holds where the setter
// keeps any number; none is passed over.
TEST_F(NanosecondValuesTest, SecondsTooManyForNanosecondsAreClampedAsAnyOther)
{
    const std::string selected = kSelected;
    const std::string marker = selected + "/MARKer1";
    const std::string function = selected + "/FUNCtion";
    const std::string scale = "SCPI/DISPlay/WINDow1/TRACe1/Y/SCALe";
    const struct Case {
        bool timeAxis; // else a group delay trace
        std::string node, property;
        bool limited; // the setter holds the value within the trace's limits
    } cases[] = {
        {false, scale, "PDIVision", true},
        {false, scale, "RLEVel", true},
        {false, marker + "/FUNCtion", "TARGet", true},
        {false, marker + "/FUNCtion", "PEXCursion", true},
        {false, marker + "/BWIDth", "THReshold", false},
        {false, function, "TARGet", false},
        {false, function, "PEXCursion", false},
        {false, selected + "/LIMit/OFFSet", "AMPLitude", false},
        {true, marker, "X", true},
        {true, marker + "/FUNCtion/DOMain", "STARt", true},
        {true, marker + "/FUNCtion/DOMain", "STOP", true},
        {true, function + "/DOMain", "STARt", false},
        {true, function + "/DOMain", "STOP", false},
        {true, selected + "/LIMit/OFFSet", "STIMulus", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node + " " + c.property);
        ExpectSet(selected + "/TRANsform/TIME", "STATe", c.timeAxis);
        ExpectSet(selected, "FORMat", std::string(c.timeAxis ? "MLOG" : "GDEL"));
        ExpectSet(marker, "STATe", true);
        ASSERT_EQ(Traces().GetActiveMeasurement()->ShowsTimeAxis(), c.timeAxis);
        for (const double sign : {1.0, -1.0}) {
            SCOPED_TRACE(sign);
            ExpectSet(c.node, c.property, sign * 1e300);
            const double huge = Value<double>(c.node, c.property);
            // As many ns as a double holds, and more than the limits.
            ExpectSet(c.node, c.property, sign * 1e250);
            const double large = Value<double>(c.node, c.property);
            EXPECT_TRUE(std::isfinite(huge)) << huge;
            if (c.limited)
                EXPECT_DOUBLE_EQ(huge, large);
            else
                EXPECT_GT(sign * huge, sign * large);
        }
        ExpectError(Set(c.node, c.property, std::numeric_limits<double>::infinity()),
                    BusErrorName(kErrDataOutOfRange), "Data out of range");
    }
}

} // namespace
} // namespace zl::test
