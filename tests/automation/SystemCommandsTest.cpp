/*
 * Runs the system, status and service commands against the whole program and compares their
 * replies with the main frame, the scanner and the calibrator. Channel layouts and traces are
 * changed directly in the program and then read back through the nodes, while puts go the other
 * way. Time is split in two: reads come from the test's clock, and writes end in a recording
 * setter, so the computer's own clock is not touched.
 */
#include "acquisition/Scanner.h"
#include "acquisition/ScannerModule.h"
#include "calibration/CalibratorModule.h"
#include "platform/LocalTimeSetter.h"
#include "tests/automation/AppAutomationFixture.h"
#include "traces/MeasureList.h"
#include "traces/RangeView.h"
#include "ui/MainFrm.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zl::test {
namespace {

// The system, status and service commands on the whole program, with a
// recording clock setter in place of the computer's clock.
class SystemCommandsTest : public AppAutomationTest {
protected:
    // The recorder is installed once it has been constructed and removed before it is destroyed,
    // so the program does not keep a pointer to a dead object.
    SystemCommandsTest() { SetLocalTimeSetter(&setter); }
    ~SystemCommandsTest() override { SetLocalTimeSetter(nullptr); }

    TMainFrm& Frm() { return *MainFrm; }
    RecordingLocalTimeSetter setter;
};

// Compares down to the millisecond, because a date put has to keep the milliseconds of the current
// time and a time put has to clear them.
bool SameTime(const LocalTime& a, const LocalTime& b)
{
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
           a.second == b.second && a.millisecond == b.millisecond;
}

TEST_F(SystemCommandsTest, EveryMemberOfTheFourBranchesIsBuilt)
{
    const TNodeTable& table = server.Table();
    int members = 0;
    for (const TNodeDef& node : table.Nodes()) {
        const bool inBranch = std::ranges::any_of(std::initializer_list<const char*>{"MMEMory", "SYSTem", "STATus",
                                                                                    "SERVice"},
                                                  [&](const char* branch) { return node.Path.starts_with(branch); });
        if (!inBranch || node.DeclaredOnly)
            continue;
        for (const TMemberDef& member : node.Members) {
            // A null Fn means the member is declared in the table but has nothing to run.
            EXPECT_NE(member.Fn, nullptr) << node.Interface << "." << member.Name;
            ++members;
        }
    }
    // Without this bound the test would pass even if the prefixes matched no node at all.
    EXPECT_GT(members, 100);
}

TEST_F(SystemCommandsTest, ServiceCountsAndLimits)
{
    // The suffix is checked against the channels now open, not against the 4 that COUNt reports:
    // channel 2 is refused here and accepted once the channel count is 2.
    ExpectScpi(Get("SCPI/SERVice/CHANnel2", "ACTive"), 114);
    EXPECT_EQ(Get("SCPI/SERVice/CHANnel2", "ACTive").errorText, "Header suffix out of range");
    EXPECT_EQ(Value<int64_t>("SCPI/SERVice/CHANnel1", "ACTive"), 1);
    EXPECT_EQ(Value<int64_t>("SCPI/SERVice/CHANnel1", "COUNt"), 4);
    EXPECT_EQ(Value<int64_t>("SCPI/SERVice/CHANnel1/TRACe", "COUNt"), 8);
    EXPECT_EQ(Value<int64_t>("SCPI/SERVice/PORT", "COUNt"), 2);
    EXPECT_EQ(Value<int64_t>("SCPI/SERVice/SWEep", "POINts"), 10001);
    EXPECT_DOUBLE_EQ(Value<double>("SCPI/SERVice/SWEep/FREQuency", "MAXimum"), 1.3e9);
    EXPECT_DOUBLE_EQ(Value<double>("SCPI/SERVice/SWEep/FREQuency", "MINimum"), 3e5);

    Frm().SetChannelLayout(1);
    Frm().SetChannelCount(2);
    ASSERT_EQ(Frm().ChannelCount, 2);
    TMeasureList& second = Frm().GetView(1)->Measurements();
    // Adds traces until there are three, whatever number the new channel starts with, so that
    // index 2 is valid below.
    while (second.MeasurementCount() < 3)
        second.AddMeasurement(0, 0);
    second.SetActiveMeasurement(2);
    ASSERT_EQ(Frm().ActiveViewIndex, 0);
    // The suffix only has to name an open channel; the value is the active channel of the whole
    // program. Indices count from 0 inside and from 1 on the bus, so view 0 reads as 1 and trace 2
    // as 3.
    EXPECT_EQ(Value<int64_t>("SCPI/SERVice/CHANnel2", "ACTive"), 1);
    EXPECT_EQ(Value<int64_t>("SCPI/SERVice/CHANnel2/TRACe", "ACTive"), 3);
    EXPECT_EQ(Value<int64_t>("SCPI/SERVice/CHANnel1/TRACe", "ACTive"),
              Frm().GetView(0)->Measurements().ActiveMeasurement() + 1);
    Frm().SetActiveChannel(1);
    EXPECT_EQ(Value<int64_t>("SCPI/SERVice/CHANnel1", "ACTive"), 2);
    ExpectScpi(Get("SCPI/SERVice/CHANnel3", "ACTive"), 114);
}

TEST_F(SystemCommandsTest, StatusRegistersReadZeroAfterPuts)
{
    const TNodeTable& table = server.Table();
    int registers = 0;
    for (const TNodeDef& node : table.Nodes()) {
        if (!node.Path.starts_with("STATus"))
            continue;
        std::string path = "SCPI/" + node.Path;
        std::replace(path.begin(), path.end(), ':', '/');
        for (const TBusProperty& property : table.Bus(table.Find(node.Path)).Properties) {
            SCOPED_TRACE(path + " " + property.Name);
            // Puts set the low 15 bits and must succeed, yet the register still reads 0. Read-only
            // properties are just read.
            if (property.Setter)
                ExpectOk(Set(path, property.Name, int64_t{0x7fff}));
            EXPECT_EQ(Value<int64_t>(path, property.Name), 0);
            ++registers;
        }
    }
    EXPECT_EQ(registers, 30); // five properties on each of six nodes
    ExpectOk(Call("SCPI/STATus", "PRESet"));
    // Status nodes accept a channel that is not open, unlike the service nodes, which answer 114.
    EXPECT_EQ(Value<int64_t>("SCPI/STATus/QUEStionable/RLIMit/CHANnel9", "CONDition"), 0);
}

TEST_F(SystemCommandsTest, SystemCorrectionSwitchRaisesTheCalibratorsEvent)
{
    int events = 0;
    auto previous = CalibratorModule->OnChange;
    // The program's own handler is still called, so the switch has its usual effects while events
    // are counted. The lambda refers to a local variable, so the old handler must be put back
    // before the test ends.
    CalibratorModule->OnChange = [&events, previous](TFObject* sender) {
        ++events;
        if (previous)
            previous(sender);
    };
    EXPECT_TRUE(Value<bool>("SCPI/SYSTem/CORRection", "STATe"));
    ExpectOk(Set("SCPI/SYSTem/CORRection", "STATe", false));
    // The calibrator's flag is the inverse of STATe.
    EXPECT_TRUE(CalibratorModule->SystemCorrectionOff());
    EXPECT_FALSE(Value<bool>("SCPI/SYSTem/CORRection", "STATe"));
    EXPECT_EQ(events, 1);
    // Integer 0 counts as false, which is already the state, so no event is raised; -1 counts as
    // true because it is not zero.
    ExpectOk(Set("SCPI/SYSTem/CORRection", "STATe", int64_t{0}));
    EXPECT_EQ(events, 1);
    ExpectOk(Set("SCPI/SYSTem/CORRection", "STATe", int64_t{-1}));
    EXPECT_FALSE(CalibratorModule->SystemCorrectionOff());
    EXPECT_EQ(events, 2);
    CalibratorModule->OnChange = previous;
}

TEST_F(SystemCommandsTest, PresetKeepsTheTriggerModeThePresetSets)
{
    ExpectOk(Set("SCPI/SENSe1/FREQuency", "STARt", 7e6));
    // Hold is set first so that the continuous mode found afterwards can only come from the
    // preset.
    ScannerModule->Scanner->SetTriggerMode(kTriggerHold);
    ExpectOk(Call("SCPI/SYSTem", "PRESet"));
    EXPECT_EQ(ScannerModule->Scanner->TriggerMode(), kTriggerContinuous);
    // The model keeps MHz and the bus Hz: the start was moved to 7 MHz and returns to 0.3 MHz, the
    // 3e5 Hz minimum.
    EXPECT_DOUBLE_EQ(Frm().ActiveView()->Range().Params().MinFrequency, 0.3);

    for (const char* method : {"LOCal", "REMote", "RWLock"})
        ExpectOk(Call("SCPI/SYSTem", method));
    for (const char* beeper : {"SCPI/SYSTem/BEEPer/COMPlete", "SCPI/SYSTem/BEEPer/WARNing"}) {
        ExpectOk(Call(beeper, "IMMediate"));
        ExpectOk(Set(beeper, "STATe", true));
        // The beeper accepts the put but stays off.
        EXPECT_FALSE(Value<bool>(beeper, "STATe"));
    }
}

TEST_F(SystemCommandsTest, DateAndTimeReadTheProgramClock)
{
    clock.SetWall({2027, 12, 31, 23, 58, 7, 450});
    EXPECT_EQ(Value<std::vector<double>>("SCPI/SYSTem", "DATE"), (std::vector<double>{2027, 12, 31}));
    EXPECT_EQ(Value<std::vector<double>>("SCPI/SYSTem", "TIME"), (std::vector<double>{23, 58, 7}));
}

TEST_F(SystemCommandsTest, DateAndTimePutsCheckShapeTypeAndExistence)
{
    // This supplies the half that a put leaves out: a DATE put keeps 14:05:30.250, and a TIME put
    // keeps 9 March 2026.
    clock.SetWall({2026, 3, 9, 14, 5, 30, 250});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* property;
        TAutoValue value;
        int error;              // -1: succeeds
        std::optional<LocalTime> set; // what reaches the clock
    };
    // The outcomes fall into four groups. A date or time that does not exist, such as 29 February
    // 1900 or hour 24, succeeds but never reaches the clock. An element too large or negative,
    // such as month 300 or hour -1, gives error 0. A wrong element count or a plain number gives
    // 220, and NaN gives 222. Fractions are rounded, so year 2030.4 becomes 2030.
    const Case cases[] = {
        {"DATE", std::vector<double>{2024, 2, 29}, -1, LocalTime{2024, 2, 29, 14, 5, 30, 250}},
        {"DATE", std::vector<double>{2030.4, 1, 2}, -1, LocalTime{2030, 1, 2, 14, 5, 30, 250}},
        {"DATE", std::vector<double>{2024, 2, 30}, -1, std::nullopt},
        {"DATE", std::vector<double>{2023, 2, 29}, -1, std::nullopt},
        {"DATE", std::vector<double>{1900, 2, 29}, -1, std::nullopt},
        {"DATE", std::vector<double>{2024, 13, 1}, -1, std::nullopt},
        {"DATE", std::vector<double>{2024, 0, 1}, -1, std::nullopt},
        {"DATE", std::vector<double>{2024, 4, 31}, -1, std::nullopt},
        {"DATE", std::vector<double>{2024, 300, 1}, 0, std::nullopt},
        {"DATE", std::vector<double>{3e9, 1, 1}, 0, std::nullopt},
        {"DATE", std::vector<double>{2024, 2}, 220, std::nullopt},
        {"DATE", std::vector<double>{2024, 2, 3, 4}, 220, std::nullopt},
        {"DATE", std::vector<double>{}, 220, std::nullopt},
        {"DATE", 2024.0, 220, std::nullopt},
        {"DATE", int64_t{2024}, 220, std::nullopt},
        {"DATE", std::vector<double>{2024, nan, 1}, 222, std::nullopt},
        {"TIME", std::vector<double>{23, 59, 59}, -1, LocalTime{2026, 3, 9, 23, 59, 59, 0}},
        {"TIME", std::vector<double>{0, 0, 0}, -1, LocalTime{2026, 3, 9, 0, 0, 0, 0}},
        {"TIME", std::vector<double>{24, 0, 0}, -1, std::nullopt},
        {"TIME", std::vector<double>{12, 60, 0}, -1, std::nullopt},
        {"TIME", std::vector<double>{12, 0, 60}, -1, std::nullopt},
        {"TIME", std::vector<double>{-1, 0, 0}, 0, std::nullopt},
        {"TIME", std::vector<double>{256, 0, 0}, 0, std::nullopt},
        {"TIME", std::vector<double>{12, 0}, 220, std::nullopt},
        {"TIME", 12.0, 220, std::nullopt},
        {"TIME", std::vector<double>{12, 0, nan}, 222, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.property) + " case " + std::to_string(&c - cases));
        // Cleared for each case, so the count below covers this put alone.
        setter.times.clear();
        TAutoReply r = Set("SCPI/SYSTem", c.property, c.value);
        // Error 0 is a real code here, so success is marked by a negative number.
        if (c.error < 0) {
            ExpectOk(r);
        } else {
            ExpectScpi(r, c.error);
            EXPECT_FALSE(r.errorText.empty());
        }
        // Stops the test on a mismatch, since the next check reads the first recorded time.
        ASSERT_EQ(setter.times.size(), c.set ? 1u : 0u);
        if (c.set) {
            EXPECT_TRUE(SameTime(setter.times[0], *c.set));
        }
    }
    // The message names the element that did not fit.
    EXPECT_NE(Set("SCPI/SYSTem", "DATE", std::vector<double>{2024, 300, 1}).errorText.find("month"),
              std::string::npos);

    // A clock that refuses the time still answers success.
    setter.accept = false;
    ExpectOk(Set("SCPI/SYSTem", "TIME", std::vector<double>{1, 2, 3}));
    // The recorder notes the attempt even when it refuses it. The count is 1 because neither the
    // last case nor the month 300 put recorded anything.
    EXPECT_EQ(setter.times.size(), 1u);
}

} // namespace
} // namespace zl::test
