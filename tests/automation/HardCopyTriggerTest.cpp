#include "acquisition/CmdRecords.h"
#include "acquisition/FakeScannerLink.h"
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

    // Initiated under the held bus trigger, a client's SINGle: the answers so far.
    std::vector<TAutoReply>& InitiatedSingle()
    {
        EXPECT_TRUE(Call("SCPI/INITiate1", "IMMediate").Ok());
        return Start(kSequence, "SINGle");
    }

    // The instrument answers every point of the shown channel's pass, then ends it.
    void EndThePass()
    {
        auto* link = dynamic_cast<TFakeScannerLink*>(Scanner().Link());
        ASSERT_NE(link, nullptr);
        std::vector<TCmdReply> replies;
        for (int i = 0; i < Range(0).PointCount(); ++i)
            replies.push_back(MakePointReply(static_cast<uint16_t>(i), {TComplex(0.5, 0), TComplex(0.25, 0), TComplex(1, 0)}));
        replies.push_back(MakeReply(CmdCode::EndOfPass));
        link->Reply(replies);
    }

    // The instrument ends the pass and the wait has its next look.
    void EndThePassAndLook()
    {
        EndThePass();
        loop.PumpFor(kSweepWaitPollMs);
    }
    static void ExpectAnsweredOnceWithSuccess(const std::vector<TAutoReply>& answers)
    {
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_TRUE(answers[0].Ok()) << answers[0].errorText;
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
    std::vector<TAutoReply>& single = InitiatedSingle();
    EXPECT_TRUE(single.empty());
    EXPECT_EQ(Scanner().Sweeping(), kSweepRunning);
    EXPECT_FALSE(TSweepHold::Held());
    loop.PumpFor(5 * kSweepWaitPollMs);
    EXPECT_TRUE(single.empty());

    EndThePassAndLook();
    ExpectAnsweredOnceWithSuccess(single);
    loop.PumpFor(5 * kSweepWaitPollMs);
    EXPECT_EQ(single.size(), 1u);
    EXPECT_EQ(SweepWaitCount(), 0u);
}

// Other clients' calls run inside a client's single sweep as at any other
// time: a setter is taken and starts the sweep over, which the wait triggers
// again; the trigger members answer from the state they find (a second
// SINGle finds the sweep running, INITiate finds it initiated). The SINGle
// answers once a whole sweep with the new settings has run.
TEST_F(HardCopyTriggerTest, OtherCallsRunInsideASingleSweepWhichAnswersAfterAWholeSweepWithTheirSettings)
{
    ConnectHeld(kTriggerBus);
    std::vector<TAutoReply>& single = InitiatedSingle();
    ASSERT_EQ(Scanner().Sweeping(), kSweepRunning);

    ExpectSet("SCPI/SENSe1/FREQuency", "STARt", 2e7);
    EXPECT_EQ(Range(0).Params().MinFrequency, 20.0);
    EXPECT_EQ(Scanner().Sweeping(), kSweepArmed); // started over under the bus trigger
    loop.PumpFor(kSweepWaitPollMs);
    EXPECT_EQ(Scanner().Sweeping(), kSweepRunning);
    ExpectError(Call(kSequence, "SINGle"), BusErrorName(211), "Trigger system is not in the trigger wait state");
    ExpectError(Call(kSequence, "IMMediate"), BusErrorName(211), "Trigger system is not in the trigger wait state");
    ExpectError(Call("SCPI/INITiate1", "IMMediate"), BusErrorName(kErrInitIgnored), "Init ignored");
    ExpectSet(kSequence, "SOURce", std::string("BUS"));
    loop.PumpFor(5 * kSweepWaitPollMs);
    EXPECT_TRUE(single.empty());

    EndThePassAndLook();
    ExpectAnsweredOnceWithSuccess(single);
    EXPECT_EQ(Scanner().Sweeping(), kSweepIdle);
    EXPECT_EQ(Range(0).Params().MinFrequency, 20.0);
}

// A client that leaves the bus during its single sweep holds nothing from
// that moment: its wait ends without an answer, and a sweep started over
// afterwards stays armed for whoever triggers it next.
TEST_F(HardCopyTriggerTest, AClientThatLeavesDuringItsSingleSweepHoldsNothing)
{
    ConnectHeld(kTriggerBus);
    ASSERT_TRUE(Call("SCPI/INITiate1", "IMMediate").Ok());
    std::vector<TAutoReply> gone;
    server.Handle({PathOf(kSequence), "", "SINGle", {}, ":1.5"}, [&gone](TAutoReply r) { gone.push_back(std::move(r)); });
    ASSERT_EQ(SweepWaitCount(), 1u);
    ASSERT_TRUE(server.HasCallsToGiveUp(":1.5"));

    server.CallerLeft(":1.5");
    EXPECT_EQ(SweepWaitCount(), 0u);
    ExpectSet("SCPI/SENSe1/FREQuency", "STARt", 2e7);
    loop.PumpFor(5 * kSweepWaitPollMs);
    EXPECT_EQ(Scanner().Sweeping(), kSweepArmed); // not triggered for the client that left
    {
        const TSweepHold standard(SweepHolder::StandardMeasurement);
    }

    std::vector<TAutoReply>& single = Start(kSequence, "SINGle");
    EndThePassAndLook();
    ExpectAnsweredOnceWithSuccess(single);
    EXPECT_TRUE(gone.size() <= 1u);
}

// A procedure that borrows the sweep during a client's single sweep runs;
// its own sweeps never answer the single sweep, which waits for a whole
// sweep of the user's settings after the procedure has given the sweep
// back, also when no look at the sweep fell inside the procedure.
TEST_F(HardCopyTriggerTest, AProcedureRunsInsideASingleSweepWhichThenWaitsForTheUsersSweep)
{
    ConnectHeld(kTriggerBus);
    for (const bool lookedInside : {true, false}) {
        SCOPED_TRACE(lookedInside ? "looked at during the procedure" : "not looked at during the procedure");
        Scanner().SetTriggerMode(kTriggerHold);
        std::vector<TAutoReply>& single = InitiatedSingle();
        ASSERT_EQ(Scanner().Sweeping(), kSweepRunning);
        {
            TSweepBorrow borrow(Scanner(), SweepHolder::StandardMeasurement);
            RangeParam params;
            TSegments segments;
            Range(0).GetParams(params, segments);
            borrow.AddRange(segments, params);
            Scanner().StartSweep(0);
            Scanner().Trigger();
            ASSERT_EQ(Scanner().Sweeping(), kSweepRunning);
            const uint64_t before = Scanner().CompletedSweeps();
            EndThePass();
            if (lookedInside)
                loop.PumpFor(5 * kSweepWaitPollMs);
            else
                while (loop.PumpOnce()) {
                }
            ASSERT_EQ(Scanner().Sweeping(), kSweepIdle); // the procedure's sweep ran to its end
            EXPECT_EQ(Scanner().CompletedSweeps(), before);
            EXPECT_TRUE(single.empty());
        }
        EXPECT_EQ(Scanner().ScanList().at(0).Range, &Range(0));
        loop.PumpFor(5 * kSweepWaitPollMs);
        EXPECT_TRUE(single.empty());
        EXPECT_EQ(Scanner().Sweeping(), kSweepRunning); // the user's sweep, triggered again by the wait

        EndThePassAndLook();
        ExpectAnsweredOnceWithSuccess(single);
    }
}

// A sweep started over while a client waits for its single sweep (the
// window's keys change it: a new start, a new source) is armed again under
// the bus trigger: the wait triggers it, and answers once that whole sweep
// has run, with the new setting.
TEST_F(HardCopyTriggerTest, ASweepStartedOverUnderTheWaitRunsWholeBeforeSingleAnswers)
{
    ConnectHeld(kTriggerBus);
    std::vector<TAutoReply>& single = InitiatedSingle();
    Range(0).SetStartFrequency(20);
    loop.PumpFor(2 * kSweepWaitPollMs);
    EXPECT_TRUE(single.empty());
    EXPECT_EQ(Scanner().Sweeping(), kSweepRunning);

    EndThePassAndLook();
    ExpectAnsweredOnceWithSuccess(single);
    EXPECT_EQ(Range(0).Params().MinFrequency, 20.0);
}

// A setter that comes after the sweep's end, before anything else the loop
// runs, finds the single sweep answered already: a success always stands
// for a sweep with the settings in force when it is given, and the sweep the
// setter started over stays armed for the next trigger.
TEST_F(HardCopyTriggerTest, SingleAnswersAtTheSweepsEndBeforeASetterIsTaken)
{
    ConnectHeld(kTriggerBus);
    for (const uint8_t mode : {kTriggerSingle, kTriggerContinuous}) {
        SCOPED_TRACE(static_cast<int>(mode));
        Scanner().SetTriggerMode(kTriggerHold);
        Scanner().SetTriggerMode(mode);
        std::vector<TAutoReply>& single = Start(kSequence, "SINGle");
        ASSERT_EQ(Scanner().Sweeping(), kSweepRunning);
        EndThePass();
        ExpectAnsweredOnceWithSuccess(single);

        ExpectSet("SCPI/SENSe1/FREQuency", "STARt", mode == kTriggerSingle ? 2e7 : 3e7);
        loop.PumpFor(5 * kSweepWaitPollMs);
        EXPECT_EQ(single.size(), 1u);
        EXPECT_EQ(SweepWaitCount(), 0u);
        EXPECT_EQ(Scanner().Sweeping(), kSweepArmed);
    }
}

TEST_F(HardCopyTriggerTest, ALostLinkOrTheShutdownEndsTheWait)
{
    ConnectHeld(kTriggerBus);
    std::vector<TAutoReply>& lost = InitiatedSingle();
    Scanner().Disconnect();
    loop.PumpFor(kSweepWaitPollMs);
    ASSERT_EQ(lost.size(), 1u);
    // Not a success: the sweep never ended.
    ExpectError(lost[0], BusErrorName(kErrExecution), "Execution error. The single sweep did not run to its end");

    ConnectHeld(kTriggerBus);
    std::vector<TAutoReply>& closing = InitiatedSingle();
    ASSERT_TRUE(closing.empty());
    server.SetChannels(nullptr);
    ASSERT_EQ(closing.size(), 1u);
    EXPECT_EQ(closing[0].errorName, BusErrorName(0));
    EXPECT_FALSE(TSweepHold::Held());
    server.SetChannels(channels.get());
}

// ABORt ends the single sweep a client waits for: the wait answers that it
// was aborted, not a success for a sweep that never ran; ABORt answers at
// once, and the instrument can be initiated again.
TEST_F(HardCopyTriggerTest, AbortEndsASingleSweepSayingSo)
{
    ConnectHeld(kTriggerBus);
    for (const uint8_t mode : {kTriggerSingle, kTriggerContinuous}) {
        SCOPED_TRACE(static_cast<int>(mode));
        Scanner().SetTriggerMode(kTriggerHold);
        Scanner().SetTriggerMode(mode);
        ASSERT_EQ(Scanner().Sweeping(), kSweepArmed);
        std::vector<TAutoReply>& single = Start(kSequence, "SINGle");
        std::vector<TAutoReply>& abort = Start("SCPI", "ABORt");
        ASSERT_EQ(abort.size(), 1u);
        EXPECT_TRUE(abort[0].Ok()) << abort[0].errorText;
        ASSERT_EQ(single.size(), 1u);
        ExpectError(single[0], BusErrorName(kErrExecution), "Execution error. The single sweep was aborted");
        EXPECT_FALSE(TSweepHold::Held());
        // Continuous under the bus trigger: armed for the next trigger, not triggered by the wait.
        loop.PumpFor(5 * kSweepWaitPollMs);
        EXPECT_EQ(single.size(), 1u);
        EXPECT_EQ(Scanner().Sweeping(), mode == kTriggerSingle ? kSweepIdle : kSweepArmed);
    }
    Scanner().SetTriggerMode(kTriggerHold);
    ASSERT_TRUE(Call("SCPI/INITiate1", "IMMediate").Ok());
    EXPECT_EQ(Scanner().Sweeping(), kSweepArmed);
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
