#include "acquisition/Scanner.h"
#include "acquisition/ScannerCalibrator.h"
#include "automation/AutoErrors.h"
#include "automation/SweepWaits.h"
#include "calibration/SweepBorrow.h"
#include "tests/automation/AutomationFixture.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace zl::test {
namespace {

// Hard copy, output, the common commands, initiate and trigger over the
// real sequencer on a scripted link that connects at once.
class HardCopyTriggerTest : public AutomationTest {
protected:
    static constexpr const char* kSequence = "SCPI/TRIGger/SEQuence";

    TScanner& Scanner() { return *scannerModule.Scanner; }

    void ConnectHeld(uint8_t source)
    {
        Range(0).SetEnabled(true); // the shown channel sweeps
        Scanner().RebuildScanList();
        Scanner().Connect();
        ASSERT_TRUE(Scanner().Connected());
        Scanner().SetTriggerMode(kTriggerHold);
        Scanner().SetTriggerSource(source);
    }
    // A call whose answer may come later: the answers so far.
    std::vector<TAutoReply>& Start(const std::string& below, const std::string& method)
    {
        auto& answers = pending.emplace_back();
        server.Handle({PathOf(below), "", method, {}}, [&answers](TAutoReply r) { answers.push_back(std::move(r)); });
        return answers;
    }

    std::deque<std::vector<TAutoReply>> pending; // stays where it is as it grows
};

TEST_F(HardCopyTriggerTest, HardCopyReadsAndSetsThePrintOptionsAndPrints)
{
    EXPECT_EQ(Value<std::string>("SCPI/HCOPy", "IMAGe"), "INV");
    EXPECT_EQ(Value<std::string>("SCPI/HCOPy", "PAINt"), "BW");
    EXPECT_TRUE(Value<bool>("SCPI/HCOPy/DATE", "STAMp"));

    ExpectSet("SCPI/HCOPy", "IMAGe", std::string("normal"));
    EXPECT_EQ(Value<std::string>("SCPI/HCOPy", "IMAGe"), "NORM");
    ExpectSet("SCPI/HCOPy", "IMAGe", std::string("none")); // changes nothing and succeeds
    ExpectSet("SCPI/HCOPy", "IMAGe", std::string("inverted"));
    EXPECT_TRUE(channels->printInverted);
    ExpectSet("SCPI/HCOPy", "PAINt", std::string("grayscale"));
    ExpectSet("SCPI/HCOPy", "PAINt", std::string("B"));
    EXPECT_EQ(Value<std::string>("SCPI/HCOPy", "PAINt"), "GRAY");
    // Booleans as any number.
    ExpectSet("SCPI/HCOPy/DATE", "STAMp", int64_t{0});
    EXPECT_FALSE(channels->printTime);
    ExpectSet("SCPI/HCOPy/DATE", "STAMp", -2.5);
    EXPECT_TRUE(channels->printTime);

    EXPECT_TRUE(Call("SCPI/HCOPy", "IMMediate").Ok());
    EXPECT_EQ(channels->prints, 1);
    channels->printFailure = "No printer is installed";
    ExpectError(Call("SCPI/HCOPy", "IMMediate"), BusErrorName(0), "No printer is installed");
    EXPECT_TRUE(Call("SCPI/HCOPy", "ABORt").Ok());
}

TEST_F(HardCopyTriggerTest, OutputAndTheCommonCommands)
{
    ConnectHeld(kTriggerInternal);
    for (const TAutoValue& on : {TAutoValue{int64_t{-1}}, TAutoValue{int64_t{1}}}) {
        Scanner().SetRFOff(true);
        ExpectSet("SCPI/OUTPut", "STATe", on);
        EXPECT_FALSE(Scanner().RFOff());
        EXPECT_TRUE(Value<bool>("SCPI/OUTPut", "STATe"));
    }
    ExpectSet("SCPI/OUTPut", "STATe", int64_t{0});
    EXPECT_TRUE(Scanner().RFOff());
    EXPECT_FALSE(Value<bool>("SCPI/OUTPut", "STATe"));

    const uint32_t serial = ScannerCalibrator ? ScannerCalibrator->SerialNumber() : 0;
    EXPECT_EQ(Value<std::string>("SCPI/IEEE4882", "IDN"), device.GetIdentification(serial));

    Scanner().SetTriggerMode(kTriggerContinuous);
    EXPECT_TRUE(Call("SCPI/IEEE4882", "RST").Ok());
    EXPECT_EQ(channels->presets, 1);
    EXPECT_EQ(Scanner().TriggerMode(), kTriggerHold);
    EXPECT_EQ(Scanner().Sweeping(), kSweepIdle);

    // *TRG never fails, and triggers only with the bus source.
    EXPECT_TRUE(Call("SCPI/IEEE4882", "TRG").Ok());
    ASSERT_TRUE(Call("SCPI/INITiate1", "IMMediate").Ok());
    EXPECT_EQ(Scanner().Sweeping(), kSweepRunning); // internal source: at once
    Scanner().SetTriggerMode(kTriggerHold);
    Scanner().SetTriggerSource(kTriggerBus);
    ASSERT_TRUE(Call("SCPI/INITiate1", "IMMediate").Ok());
    EXPECT_EQ(Scanner().Sweeping(), kSweepArmed);
    EXPECT_TRUE(Call("SCPI/IEEE4882", "TRG").Ok());
    EXPECT_EQ(Scanner().Sweeping(), kSweepRunning);
    for (const char* nothing : {"WAI", "CLS"})
        EXPECT_TRUE(Call("SCPI/IEEE4882", nothing).Ok()) << nothing;
}

TEST_F(HardCopyTriggerTest, InitiateActsOnlyFromHold)
{
    ConnectHeld(kTriggerBus);
    ExpectSet("SCPI/INITiate1", "CONTinuous", int64_t{7});
    EXPECT_EQ(Scanner().TriggerMode(), kTriggerContinuous);
    EXPECT_TRUE(Value<bool>("SCPI/INITiate1", "CONTinuous"));
    ExpectError(Call("SCPI/INITiate1", "IMMediate"), BusErrorName(kErrInitIgnored), "Init ignored");
    EXPECT_EQ(Scanner().TriggerMode(), kTriggerContinuous);

    ExpectSet("SCPI/INITiate1", "CONTinuous", false);
    EXPECT_EQ(Scanner().TriggerMode(), kTriggerHold);
    ASSERT_TRUE(Call("SCPI/INITiate1", "IMMediate").Ok());
    EXPECT_EQ(Scanner().TriggerMode(), kTriggerSingle);
    EXPECT_EQ(Scanner().Sweeping(), kSweepArmed);
    ExpectError(Call("SCPI/INITiate1", "IMMediate"), BusErrorName(kErrInitIgnored), "Init ignored");
    EXPECT_EQ(Scanner().TriggerMode(), kTriggerSingle);
    // The channel suffix is checked, though the members do not use it.
    ExpectError(Call("SCPI/INITiate2", "IMMediate"), BusErrorName(kErrChannelIndex), "Channel index out of range");
}

TEST_F(HardCopyTriggerTest, TriggerSourceAndTheTriggerWaitState)
{
    ConnectHeld(kTriggerInternal);
    ExpectSet(kSequence, "SOURce", std::string("bus"));
    EXPECT_EQ(Value<std::string>(kSequence, "SOURce"), "BUS");
    ExpectError(Set(kSequence, "SOURce", std::string("XT")), BusErrorName(205), "Invalid trigger source specifier");
    EXPECT_EQ(Scanner().TriggerSource(), kTriggerBus);

    // Not armed: the wait-state error, whatever the source. (A new source
    // starts the sweep over, so it is stopped first.)
    Scanner().StopSweep();
    for (const char* method : {"IMMediate", "SINGle"})
        ExpectError(Call(kSequence, method), BusErrorName(211), "Trigger system is not in the trigger wait state");
    ASSERT_TRUE(Call("SCPI/INITiate1", "IMMediate").Ok());
    ASSERT_TRUE(Call(kSequence, "IMMediate").Ok());
    EXPECT_EQ(Scanner().Sweeping(), kSweepRunning);

    // Armed for an external trigger: the source is wrong.
    Scanner().SetTriggerMode(kTriggerHold);
    ExpectSet(kSequence, "SOURce", std::string("EXTernal"));
    ASSERT_TRUE(Scanner().Connected());
    ASSERT_TRUE(Call("SCPI/INITiate1", "IMMediate").Ok());
    ASSERT_EQ(Scanner().Sweeping(), kSweepArmed);
    for (const char* method : {"IMMediate", "SINGle"})
        ExpectError(Call(kSequence, method), BusErrorName(211), "Invalid trigger source");
    EXPECT_EQ(Scanner().Sweeping(), kSweepArmed);
}

TEST_F(HardCopyTriggerTest, SingleAnswersOnceTheSweepHasEnded)
{
    ConnectHeld(kTriggerBus);
    ASSERT_TRUE(Call("SCPI/INITiate1", "IMMediate").Ok());
    std::vector<TAutoReply>& single = Start(kSequence, "SINGle");
    EXPECT_TRUE(single.empty());
    EXPECT_EQ(Scanner().Sweeping(), kSweepRunning);

    // Other calls are served meanwhile, setters too; a second SINGle finds
    // nothing armed; no procedure may take the sweep from under the wait.
    EXPECT_EQ(Value<std::string>(kSequence, "SOURce"), "BUS");
    ExpectSet("SCPI/OUTPut", "STATe", true);
    ExpectError(Call(kSequence, "SINGle"), BusErrorName(211), "Trigger system is not in the trigger wait state");
    try {
        TSweepHold standard(SweepHolder::StandardMeasurement);
        ADD_FAILURE() << "a procedure took the sweep from under a single sweep";
    } catch (const SweepInUse& e) {
        EXPECT_EQ(e.Holder(), SweepHolder::SingleSweep);
    }
    loop.PumpFor(5 * kSweepWaitPollMs);
    EXPECT_TRUE(single.empty());

    Scanner().StopSweep(); // the pass is over
    loop.PumpFor(kSweepWaitPollMs);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_TRUE(single[0].Ok()) << single[0].errorText;
    EXPECT_FALSE(TSweepHold::Held());
    loop.PumpFor(5 * kSweepWaitPollMs);
    EXPECT_EQ(single.size(), 1u);
    EXPECT_EQ(SweepWaitCount(), 0u);
}

TEST_F(HardCopyTriggerTest, ALostLinkOrTheShutdownEndsTheWait)
{
    ConnectHeld(kTriggerBus);
    ASSERT_TRUE(Call("SCPI/INITiate1", "IMMediate").Ok());
    std::vector<TAutoReply>& lost = Start(kSequence, "SINGle");
    Scanner().Disconnect();
    loop.PumpFor(kSweepWaitPollMs);
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_TRUE(lost[0].Ok());

    ConnectHeld(kTriggerBus);
    ASSERT_TRUE(Call("SCPI/INITiate1", "IMMediate").Ok());
    std::vector<TAutoReply>& closing = Start(kSequence, "SINGle");
    ASSERT_TRUE(closing.empty());
    server.SetChannels(nullptr);
    ASSERT_EQ(closing.size(), 1u);
    EXPECT_EQ(closing[0].errorName, BusErrorName(0));
    EXPECT_FALSE(TSweepHold::Held());
    server.SetChannels(channels.get());
}

// A procedure's sweep, armed under the bus trigger: what would reset,
// initiate, trigger or switch it is refused; the common commands that do
// nothing succeed, *TRG among them, which leaves the procedure's sweep alone.
TEST_F(HardCopyTriggerTest, WhileASweepIsBorrowedWhatWouldChangeItIsRefused)
{
    ConnectHeld(kTriggerBus);
    TSweepBorrow borrow(Scanner(), SweepHolder::StandardMeasurement);
    RangeParam params;
    TSegments segments;
    Range(0).GetParams(params, segments);
    TRange& own = borrow.AddRange(segments, params);
    Scanner().StartSweep(0);
    ASSERT_EQ(Scanner().Sweeping(), kSweepArmed);
    const std::string refusal = "Execution error. The sweep is in use by a standard measurement";
    for (const auto& [node, method] : {std::pair{"SCPI/IEEE4882", "RST"}, std::pair{"SCPI/INITiate1", "IMMediate"},
                                       std::pair{kSequence, "IMMediate"}, std::pair{kSequence, "SINGle"}})
        ExpectError(Call(node, method), BusErrorName(kErrExecution), refusal);
    ExpectError(Set("SCPI/OUTPut", "STATe", false), BusErrorName(kErrExecution), refusal);
    ExpectError(Set(kSequence, "SOURce", std::string("INT")), BusErrorName(kErrExecution), refusal);
    for (const char* nothing : {"TRG", "WAI", "CLS"})
        EXPECT_TRUE(Call("SCPI/IEEE4882", nothing).Ok()) << nothing;
    EXPECT_EQ(Scanner().Sweeping(), kSweepArmed);
    EXPECT_EQ(Scanner().ScanList().at(0).Range, &own);
    EXPECT_EQ(channels->presets, 0);
    EXPECT_EQ(Value<std::string>(kSequence, "SOURce"), "BUS");
}

} // namespace
} // namespace zl::test
