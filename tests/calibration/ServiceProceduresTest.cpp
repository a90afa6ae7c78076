/*
 * Runs the calibrator's service procedures against the simulated instrument and checks what they
 * measure, what they send and how they give the user's sweep back. A test sets up the instrument's
 * model, starts a procedure, then reads results from the calibrator, answered points from the
 * model and captions from the scripted wait. The IF image check runs on loop time and has to be
 * pumped; the other procedures return when they are finished, so a test reaches into them through
 * loop timers or wait.onNextExecute. ExpectSweepRestored then confirms the user's ranges, scan
 * list and sweep handler.
 */
#include "calibration/IfImageCheck.h"
#include "calibration/SweepHold.h"
#include "model/TextRoutines.h"
#include "platform/AtomicFile.h"
#include "tests/calibration/ServiceFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <regex>

namespace zl {
namespace {

class ServiceProceduresTest : public test::ServiceFixture {};

// Runs the IF image check until it ends; the sweeps it took.
int RunIfCheck(TCalibratorModule& calibrator, test::TSimulatedInstrument& instrument, ManualLoop& loop)
{
    // The instrument counts passes over its whole life, so the check's share is the difference
    // from here.
    const int before = instrument.PassesEnded();
    EXPECT_TRUE(calibrator.StartIfImageCheck());
    // StartIfImageCheck returns while the check is still going, and it advances only as the loop
    // is pumped. The limit of 60000 one-millisecond steps turns a check that never ends into a
    // failure instead of a hang.
    for (int ms = 0; ms < 60000 && calibrator.IfImageCheck->Running(); ++ms)
        loop.PumpFor(1);
    EXPECT_FALSE(calibrator.IfImageCheck->Running());
    return instrument.PassesEnded() - before;
}

TEST_F(ServiceProceduresTest, TheIfImageCheckComparesUntilTheMirrorIs40dBDown)
{
    // Each run takes one normal and one mirror sweep, plus one sweep per re-check. At 45 dB the
    // first pair is enough. From 25 dB, three re-checks of 5 dB reach 40, giving 2 + 3 = 5 sweeps.
    // At a constant 20 dB the check gives up after nine re-checks, giving 11.
    struct Case {
        const char* name;
        double rejection, perRecheck;
        int sweeps, rechecks;
    } cases[] = {
        {"passing at once", 45, 0, 2, 0},
        {"better with each re-check", 25, 5, 5, 3},
        {"never passing", 20, 0, 11, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            auto model = instrument.Model();
            model->MirrorRejection = c.rejection;
            model->RejectionPerRecheck = c.perRecheck;
            // The model's counter carries over from case to case and would otherwise add the
            // previous case's re-checks.
            model->Rechecks = 0;
        }
        bool mirrorDuringCheck = false;
        calibrator.OnChange = nullptr;
        // MirrorIF2 is set during the check and cleared again by its end, so looking afterwards
        // cannot show that it was used. The timer samples it every millisecond while RunIfCheck
        // pumps the loop.
        const TimerId watch = loop.StartTimer(1, true, [&] { mirrorDuringCheck |= plan.synth->MirrorIF2; });
        EXPECT_EQ(RunIfCheck(calibrator, instrument, loop), c.sweeps);
        loop.StopTimer(watch);
        EXPECT_EQ(instrument.Model()->Rechecks, c.rechecks);
        EXPECT_EQ(calibrator.IfImageCheck->Rechecks, c.rechecks);
        EXPECT_TRUE(mirrorDuringCheck);
        EXPECT_FALSE(plan.synth->MirrorIF2);
        // The level difference must be that of the last comparison, with the gain of every
        // re-check in it: 45, 25 + 3 * 5 = 40, and 20 dB.
        EXPECT_NEAR(calibrator.IfImageCheck->NormalLevel - calibrator.IfImageCheck->MirrorLevel,
                    c.rejection + c.perRecheck * c.rechecks, 1e-3);
        // The user's sweep runs again.
        EXPECT_EQ(scanner->Sweeping(), kSweepRunning);
        ExpectSweepRestored();
    }
}

// The check's sweeps go out at once; the user's sweep then waits for its trigger.
TEST_F(ServiceProceduresTest, TheIfImageCheckSweepsWhateverTheTriggerSource)
{
    instrument.Model()->MirrorRejection = 45;
    // No trigger is given in either case, so the two sweeps can end only if the check does not
    // wait for the user's source. Afterwards the source is unchanged and the user's sweep is
    // armed, not running.
    for (const uint8_t source : {kTriggerBus, kTriggerExternal}) {
        SCOPED_TRACE(static_cast<int>(source));
        scanner->SetTriggerSource(source);
        EXPECT_EQ(RunIfCheck(calibrator, instrument, loop), 2);
        EXPECT_EQ(scanner->TriggerSource(), source);
        EXPECT_EQ(scanner->Sweeping(), kSweepArmed);
        ASSERT_EQ(scanner->ScanList().size(), 1u);
        EXPECT_EQ(scanner->ScanList()[0].Range, channel);
    }
}

TEST_F(ServiceProceduresTest, ALostLinkEndsTheIfImageCheckWithinOneTick)
{
    // At 20 dB the check never passes, so it is sure to be still under way after 60 ms when the
    // link is lost.
    instrument.Model()->MirrorRejection = 20;
    ASSERT_TRUE(calibrator.StartIfImageCheck());
    loop.PumpFor(60);
    ASSERT_TRUE(calibrator.IfImageCheck->Running());
    instrument.Unplug();
    // The link threads notice the failed transfers; no loop time passes meanwhile.
    ASSERT_TRUE(loop.PumpUntil([this] { return !scanner->Connected(); }));
    // Exactly one watch period of loop time: the check has to find the lost link at its next tick,
    // as no sweep will end to wake it.
    loop.PumpFor(TIfImageCheck::kWatchMs);
    EXPECT_FALSE(calibrator.IfImageCheck->Running());
    EXPECT_EQ(scanner->Members().size(), 2u);
    EXPECT_TRUE(channel->Enabled());
    EXPECT_FALSE(parked->Enabled());
    EXPECT_FALSE(plan.synth->MirrorIF2);
    // The list is emptied and the handler called by hand. A single "user done" shows that the
    // fixture's handler is back in place, not the check's own.
    events.clear();
    ASSERT_TRUE(scanner->OnSweepDone);
    scanner->OnSweepDone(scanner.get());
    EXPECT_EQ(events, std::vector<std::string>{"user done"});
}

TEST_F(ServiceProceduresTest, TheIfImageCheckDoesNotRunInDemoModeOrForAnotherModel)
{
    device.ModelIndex = 1;
    EXPECT_FALSE(calibrator.StartIfImageCheck());
    // The model index is put back first, so that demo mode alone is the reason for the second
    // refusal.
    device.ModelIndex = 0;
    device.DemoMode = true;
    EXPECT_FALSE(calibrator.StartIfImageCheck());
    // A refused start creates no check object, so code that looks at IfImageCheck has to expect
    // null.
    EXPECT_FALSE(calibrator.IfImageCheck);
}

// Splits a file at CR LF. A last piece without that ending is kept with a marker, so "a\r\nb"
// gives "a" and "b<no CR LF>", and a log line with a wrong ending fails the format comparison. A
// file that ends in CR LF gives no empty last line.
std::vector<std::string> ReadLines(const std::string& path)
{
    const std::string bytes = ReadFileBytes(path);
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(at) + "<no CR LF>");
            break;
        }
        lines.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

TEST_F(ServiceProceduresTest, TheLinearityCheckGivesNonlinearityAndClearanceAndLogsEveryPoint)
{
    // Code 2000 is 7.96 dB above code 800. With a base of -2 the up level is 5.96 dBm at the low
    // end, where a compression of 0.1 costs 0.596 dB, and 4.66 dBm at 1300 MHz, still above +3.
    // With a base of -6.5 it falls to 0.16 dBm there, 2.84 dB short.
    struct Case {
        const char* name;
        double base, compression;
        double nonlinearity, clearance; // at 0.3 and 1300 MHz, the worst ends
    } cases[] = {
        {"linear and loud", -2.0, 0.0, 0.0, 0.0},
        // Up: 5.96 dBm - 0.001 f; the receiver loses a tenth of it.
        {"compressing", -2.0, 0.1, 0.1 * (-2.0 + 20 * std::log10(2000.0 / 800) - 0.0003), 0.0},
        // Up: 1.46 dBm - 0.001 f, 2.84 dB short of +3 dBm at 1300 MHz.
        {"too weak", -6.5, 0.0, 0.0, 3.0 - (-6.5 + 20 * std::log10(2000.0 / 800) - 1.3)},
    };
    const std::string log = ProgramFolder() + "Power.log";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            auto model = instrument.Model();
            // The base is copied into the function because the model keeps it beyond this turn of
            // the loop.
            model->BaseLevel = [base = c.base](double f) { return base - 0.001 * f; };
            model->Compression = c.compression;
        }
        calibrator.LinearityCheck();
        EXPECT_NEAR(calibrator.Nonlinearity, c.nonlinearity, 1e-4);
        EXPECT_NEAR(calibrator.Clearance, c.clearance, 1e-4);
        // Both sweeps at the service codes with the meter, point by point.
        EXPECT_EQ(scanner->FixedDacCode, 2000);
        EXPECT_FALSE(calibrator.PowerCorrectionOff());
        const std::vector<std::string> lines = ReadLines(log);
        // The three cases share one log path and each finds exactly 21 lines, so a check replaces
        // the previous log instead of adding to it.
        ASSERT_EQ(lines.size(), 21u);
        // NL takes no minus sign, unlike the other values, so the logged nonlinearity has to be a
        // magnitude. It also has three decimals where the others have two.
        const std::regex format(R"(Freq -?\d+\.\d\d PUp -?\d+\.\d\d PDown -?\d+\.\d\d RUp -?\d+\.\d\d RDown -?\d+\.\d\d NL \d+\.\d\d\d)");
        for (const std::string& line : lines)
            EXPECT_TRUE(std::regex_match(line, format)) << line;
        // The space after the number is part of the comparison, so that a value with more decimals
        // would not match.
        EXPECT_EQ(lines.front().substr(0, 10), "Freq 0.30 ");
        EXPECT_EQ(lines.back().substr(0, 13), "Freq 1300.00 ");
        ExpectSweepRestored();
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ServiceProceduresTest, EscInTheDownSweepStillSweepsUpButLeavesNoResultsAndNoLog)
{
    // With this compression a completed check gives a nonlinearity above 0.5, so the zero expected
    // below can only mean that no result was stored.
    instrument.Model()->Compression = 0.1;
    wait.cancelAfterMs = 30;
    calibrator.LinearityCheck();
    // Two captions show that the second sweep was still started after the first wait was given up.
    EXPECT_EQ(wait.captions, (std::vector<std::string>{"Linearity Check", "Linearity Check"}));
    {
        // The whole up sweep was read by the meter at the up code.
        auto model = instrument.Model();
        ASSERT_GE(model->Answered.size(), 21u);
        EXPECT_EQ(model->Answered.back().Dac, 2000);
        ASSERT_FALSE(model->MeterFrequencies.empty());
        EXPECT_NEAR(model->MeterFrequencies.back(), 1300, 1e-6);
    }
    EXPECT_EQ(calibrator.Nonlinearity, 0.0);
    EXPECT_EQ(calibrator.Clearance, 0.0);
    EXPECT_FALSE(std::filesystem::exists(ProgramFolder() + "Power.log"));
    ExpectSweepRestored();
}

TEST_F(ServiceProceduresTest, ALogThatCannotBeWrittenIsReportedAndTheResultsStay)
{
    instrument.Model()->Compression = 0.1;
    // A directory that is not empty stands where the log belongs, so the file can be neither
    // opened there nor moved into its place.
    std::filesystem::create_directories(ProgramFolder() + "Power.log/blocked");
    calibrator.LinearityCheck();
    // The results do not depend on the log: they stay, and the failed write adds one error that
    // names the file.
    EXPECT_GT(calibrator.Nonlinearity, 0.5);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("Power.log"), std::string::npos);
}

// Margins 40, 30, 50 and 80 MHz: the signal loop tunes 35 MHz up and 25
// down, the heterodyne loop 45 up and without limit down.
void TuneLikeTheReport(test::TSimulatedInstrument& instrument)
{
    // The margin reported is the first tried shift beyond what a loop can follow, not the limit
    // itself: 35 gives 40, 25 gives 30 and 45 gives 50. Heterodyne down has no limit, so its 80 is
    // where the test stops trying.
    auto model = instrument.Model();
    model->SignalTuneUp = 35;
    model->SignalTuneDown = 25;
    model->HeterodyneTuneUp = 45;
}

TEST_F(ServiceProceduresTest, TheOscillatorTestReportsTheFirstShiftThatMovedTheLevelMoreThan10dB)
{
    TuneLikeTheReport(instrument);
    // These two differ from the shifts the test would find otherwise, so restoring fixed defaults
    // instead of the saved values would be noticed.
    plan.synth->SignalShift1 = 21;
    plan.synth->HeterShift2 = -3;
    calibrator.OscillatorTuningTest();
    EXPECT_EQ(calibrator.TuningMargins, (std::array<double, 4>{40, 30, 50, 80}));
    ASSERT_EQ(ui.messages.size(), 1u);
    // The caption means "Report". The text gives the tuning margins of the signal and heterodyne
    // generators in MHz, each upwards and downwards.
    EXPECT_EQ(ui.messages[0].caption, "Отчет");
    EXPECT_EQ(ui.messages[0].buttons, std::vector<MessageButton>{MessageButton::Ok});
    EXPECT_EQ(ui.messages[0].text, "Запас по перестройке частоты генераторов:\nСигнал + 40.0 МГц\nСигнал - 30.0 МГц"
                                   "\nГетеродин + 50.0 МГц\nГетеродин - 80.0 МГц");
    // Reference, then 5 + 3 + 4 + 6 steps.
    EXPECT_EQ(wait.captions.size(), 19u);
    // The shifts in force before are back.
    EXPECT_EQ(plan.synth->SignalShift1, 21);
    EXPECT_EQ(plan.synth->SignalShift2, 20);
    EXPECT_EQ(plan.synth->HeterShift1, 0);
    EXPECT_EQ(plan.synth->HeterShift2, -3);
    ExpectSweepRestored();
}

// Giving up still shows the report, with the margins found so far and zero for the directions that
// were not finished.
TEST_F(ServiceProceduresTest, AnAbortedOscillatorTestReportsWhatItFound)
{
    struct Case {
        const char* name;
        int cancelInSweep; // 0: the reference
        std::array<double, 4> margins;
    } cases[] = {
        {"Esc in the reference sweep", 0, {0, 0, 0, 0}},
        // Reference, 5 signal-up and 3 signal-down steps, then the first heterodyne step.
        {"Esc in the first heterodyne step", 9, {40, 30, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TuneLikeTheReport(instrument);
        ui.messages.clear();
        wait.captions.clear();
        // Esc as soon as the sweep is on its way.
        const TimerId timer = loop.StartTimer(1, true, [&] {
            // The n-th sweep, counted from 0, is the one showing when n + 1 captions exist.
            // Running() keeps the timer from ending a wait that is not up yet or is already over.
            if (static_cast<int>(wait.captions.size()) == c.cancelInSweep + 1 && wait.Running())
                wait.End(ModalResult::Cancel);
        });
        calibrator.OscillatorTuningTest();
        loop.StopTimer(timer);
        // No caption follows the one that was cancelled, so Esc ends the whole test and not just
        // the current direction.
        EXPECT_EQ(static_cast<int>(wait.captions.size()), c.cancelInSweep + 1);
        EXPECT_EQ(calibrator.TuningMargins, c.margins);
        ASSERT_EQ(ui.messages.size(), 1u);
        // Nothing was preset here, so 20 and 0 are the shifts the plan starts with; the shift
        // being tried at the moment of the Esc must not stay behind.
        EXPECT_EQ(plan.synth->SignalShift1, 20);
        EXPECT_EQ(plan.synth->HeterShift1, 0);
        ExpectSweepRestored();
    }
}

// Cancels the wait whose caption is the `index`-th (0 the first) as soon as it shows.
class CancelAt {
public:
    // The wait must outlive this object, as the timer holds a reference to it. An index that is
    // never reached makes the object do nothing, which suits cases that end in another way.
    CancelAt(ManualLoop& loop, ScriptedModalWait& wait, size_t index) : loop_(loop)
    {
        timer_ = loop.StartTimer(1, true, [&wait, index] {
            if (wait.captions.size() == index + 1 && wait.Running())
                wait.End(ModalResult::Cancel);
        });
    }
    // Stopping the timer here ends the cancelling with the scope, so it cannot hit a later
    // procedure's wait.
    ~CancelAt() { loop_.StopTimer(timer_); }

private:
    ManualLoop& loop_;
    TimerId timer_;
};

TEST_F(ServiceProceduresTest, APowerCalibrationMeasuresEveryStateOfEveryGridFrequency)
{
    int changes = 0;
    calibrator.OnChange = [&](TFObject*) { ++changes; };
    calibrator.PowerCalibration();
    ASSERT_EQ(calibrator.NewPowerTable.size(), 432u);
    EXPECT_TRUE(calibrator.HasNewPowerCalibration());
    // The measurement goes into NewPowerTable alone. The table in force stays as it was, here
    // empty, until the calibration is applied.
    EXPECT_TRUE(calibrator.PowerTable.empty());
    EXPECT_EQ(changes, 1);
    EXPECT_GT(calibrator.PowerTableTime, 0.0);
    // One reference sweep and then 8 groups of 11 codes make 1 + 88. The state captions count from
    // 0, so the last one reads 87 of 88.
    ASSERT_EQ(wait.captions.size(), 89u);
    EXPECT_EQ(wait.captions[0], "Power Calibration");
    EXPECT_EQ(wait.captions[1], "Attenuator Test [0/88]");
    EXPECT_EQ(wait.captions[88], "Attenuator Test [87/88]");
    // A copy of the whole model, so that the comparisons below work on one fixed state of it.
    const test::TSimModel model = *instrument.Model();
    for (size_t j : {size_t{0}, size_t{13}, size_t{131}, size_t{431}}) {
        SCOPED_TRACE(j);
        const TPowerCodesOfFreq& row = calibrator.NewPowerTable[j];
        const double f = row.Frequency();
        const double base = model.BaseLevel(f);
        EXPECT_NEAR(row.Values[1], base, 1e-4);
        EXPECT_NEAR(row.Values[2], base - model.ReceiverOffset, 1e-4);
        // The reference state measured twice agrees.
        EXPECT_NEAR(row.Level(0, kReferenceCodeIndex), row.Values[1], 1e-4);
        // The simulated output is proportional to the code, and each group is 8 dB lower. Code
        // 1450 in group 7, for example, must be 5.17 - 56 = -50.83 dB relative to the base level.
        for (int g = 0; g < TPowerCodesOfFreq::kGroups; ++g)
            for (int k = 0; k < TPowerCodesOfFreq::kCodes; ++k)
                EXPECT_NEAR(row.Level(g, k), base + 20 * std::log10(DacCodeTable[static_cast<size_t>(k)] / 800.0) - 8 * g,
                            1e-3) << g << " " << k;
    }
    EXPECT_NEAR(calibrator.NewPowerTable[0].Frequency(), 0.3, 1e-6);
    EXPECT_NEAR(calibrator.NewPowerTable[431].Frequency(), 1300, 1e-4);
    // The IF bandwidth of each group's sweeps.
    std::map<int, std::set<double>> bandwidths;
    // The reference sweep uses code 800 with attenuator 0, the same pair as one of the states.
    // Points with that pair count only at bandwidth 1000, so that the reference does not add a
    // bandwidth of its own.
    for (const test::TSimPoint& p : model.Answered)
        if (p.Dac != 800 || p.Attenuator != 0 || p.IFBandwidth == 1000)
            bandwidths[p.Attenuator].insert(p.IFBandwidth);
    // From group 4 on, the bandwidth narrows as the level falls. Comparing whole sets also shows
    // that no sweep of a group used a second bandwidth, and a group that was never swept would
    // give an empty set and fail.
    EXPECT_EQ(bandwidths[AttenuatorCodeTable[4]], std::set<double>{1000});
    EXPECT_EQ(bandwidths[AttenuatorCodeTable[5]], std::set<double>{300});
    EXPECT_EQ(bandwidths[AttenuatorCodeTable[6]], std::set<double>{100});
    EXPECT_EQ(bandwidths[AttenuatorCodeTable[7]], std::set<double>{30});
    // The last state's service pair stays; the power correction is on again.
    EXPECT_EQ(scanner->FixedDacCode, 1450);
    EXPECT_EQ(scanner->FixedAttenuator, 7);
    EXPECT_FALSE(calibrator.PowerCorrectionOff());
    ExpectSweepRestored();
}

TEST_F(ServiceProceduresTest, AnAbortedPowerCalibrationLeavesNoNewTable)
{
    // State 40 is 3 * 11 + 7, group 3 at code 990. The reference has caption 0, so this state has
    // caption 41 and is the 42nd. The fixed pair stays at that of the last sweep started. In the
    // meter case, index 1000 is never reached and the procedure itself stops after the reference
    // sweep.
    struct Case {
        const char* name;
        size_t cancelAt; // caption index; none past the end
        double meterGap;
        size_t captions;
        int dac, attenuator;
    } cases[] = {
        {"Esc in the reference sweep", 0, 0, 1, 800, 0},
        // Step 40: group 3, code index 7.
        {"Esc at state sweep 40", 41, 0, 42, 990, 5},
        {"the meter read nothing at 100 MHz", 1000, 100.0, 1, 800, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wait.captions.clear();
        ui.shown.clear();
        {
            auto model = instrument.Model();
            model->MeterGaps.clear();
            if (c.meterGap > 0)
                model->MeterGaps.push_back(c.meterGap);
        }
        // Three blank rows stand in for an earlier result. An aborted run has to remove them too,
        // or they could be applied as if they had just been measured.
        calibrator.NewPowerTable.assign(3, TPowerCodesOfFreq{});
        {
            CancelAt cancel(loop, wait, c.cancelAt);
            calibrator.PowerCalibration();
        }
        EXPECT_TRUE(calibrator.NewPowerTable.empty());
        EXPECT_FALSE(calibrator.HasNewPowerCalibration());
        EXPECT_EQ(wait.captions.size(), c.captions);
        EXPECT_EQ(scanner->FixedDacCode, c.dac);
        EXPECT_EQ(scanner->FixedAttenuator, c.attenuator);
        EXPECT_FALSE(calibrator.PowerCorrectionOff());
        // Esc is the user's own decision and ends without an error message; a missing meter
        // reading is reported once, with its frequency.
        if (c.meterGap > 0) {
            ASSERT_EQ(Errors().size(), 1u);
            EXPECT_NE(Errors()[0].find("100 MHz"), std::string::npos) << Errors()[0];
        } else {
            EXPECT_TRUE(Errors().empty());
        }
        ExpectSweepRestored();
    }
}

// The procedures that borrow the sweep, as their keys (or a client, for a
// standard) start them.
struct Procedure {
    // The run member is a plain function pointer, so an entry's lambda cannot capture anything and
    // gets the calibrator as its argument. The holder is what SweepInUse must name while that
    // procedure has the sweep.
    const char* name;
    SweepHolder holder;
    void (*run)(TCalibratorModule&);
};
// Calibrate takes one standard for each port. The entry here asks for an Open at index 0 and
// passes -1 for the other port, which is why the test below looks for that Open at index 0.
const Procedure kProcedures[] = {
    {"standard", SweepHolder::StandardMeasurement,
     [](TCalibratorModule& c) { c.Calibrate(CalStdType::Open, -1, false); }},
    {"power calibration", SweepHolder::PowerCalibration, [](TCalibratorModule& c) { c.PowerCalibration(); }},
    {"linearity check", SweepHolder::LinearityCheck, [](TCalibratorModule& c) { c.LinearityCheck(); }},
    {"oscillator test", SweepHolder::OscillatorTest, [](TCalibratorModule& c) { c.OscillatorTuningTest(); }},
};

// A standard asked for inside another procedure's wait (where a client's
// call runs) is refused at once, naming the procedure: no wait runs inside
// another, and what the procedure measures stays its own. The standard
// measurement runs on to its end; the others are given up by Esc.
TEST_F(ServiceProceduresTest, AStandardAskedForInsideAProceduresWaitIsRefused)
{
    for (const Procedure& outer : kProcedures) {
        SCOPED_TRACE(outer.name);
        // Without this, the Open measured in the first turn would still be there when the later
        // procedures are checked for having measured none.
        calibrator.GetUserCalibration().Clear();
        std::optional<SweepHolder> refusedFor;
        // The hook runs while the outer procedure waits for its sweep. The exception is caught
        // inside it, as otherwise it would unwind through the wait and break off the outer
        // procedure.
        wait.onNextExecute = [&] {
            try {
                calibrator.Calibrate(-1, CalStdType::Thru, false);
            } catch (const SweepInUse& e) {
                refusedFor = e.Holder();
            }
            if (outer.holder != SweepHolder::StandardMeasurement)
                wait.End(ModalResult::Cancel);
        };
        outer.run(calibrator);
        // The optional stays empty if the inner call returns normally, so this fails both for a
        // missing refusal and for one that names the wrong holder.
        EXPECT_EQ(refusedFor, outer.holder);
        EXPECT_EQ(wait.recursions, 0);
        const TCalibr& user = calibrator.GetUserCalibration();
        EXPECT_EQ(user.IsStandardMeasured(CalStdType::Open, 0), outer.holder == SweepHolder::StandardMeasurement);
        EXPECT_FALSE(user.IsStandardMeasured(CalStdType::Thru, 1));
        ExpectSweepRestored();
    }
}

// The sweeps a procedure runs are its own: while it has the sweep the
// scanner counts none of them as the user's (a client waiting for a sweep
// of the user's waits on), and once the procedure has given the sweep back
// the user's sweeps count again; an automatic frequency offset adjustment
// likewise.
TEST_F(ServiceProceduresTest, AProceduresSweepsAreNotCountedAsTheUsers)
{
    // A value the linearity check is not expected to produce; at the end its absence proves that
    // the check stored a result.
    calibrator.Nonlinearity = 1.5;
    // Frequency offset mode and its automatic adjustment are switched on for the last run in the
    // list, which works on this channel.
    channel->SetFOMState(true);
    channel->SetFOMAdjust(true);
    struct Run {
        const char* name;
        std::function<void()> run;
    };
    std::vector<Run> runs;
    // Capturing p by reference is sound because it refers to an element of the static kProcedures
    // array, which outlives the stored functions.
    for (const Procedure& p : kProcedures)
        runs.push_back({p.name, [this, &p] { p.run(calibrator); }});
    runs.push_back({"frequency offset adjustment", [this] { calibrator.FrequencyOffsetAdjust(*channel); }});
    for (const Run& r : runs) {
        SCOPED_TRACE(r.name);
        const uint64_t userSweeps = scanner->CompletedSweeps();
        // Stays empty if the procedure never opens a wait, so the comparison with true also proves
        // that the hook ran.
        std::optional<bool> lent;
        wait.onNextExecute = [&] { lent = scanner->Lent(); }; // inside its sweep's wait
        r.run();
        EXPECT_EQ(lent, std::optional<bool>(true));
        // Compared before the loop is pumped again, so that a sweep of the user's cannot hide one
        // that was wrongly counted.
        EXPECT_EQ(scanner->CompletedSweeps(), userSweeps);
        EXPECT_FALSE(scanner->Lent());
        ExpectSweepRestored();
        // Equal counts would also result from a scanner that had stopped counting, so the test
        // waits until one of the user's sweeps raises the number.
        EXPECT_TRUE(loop.PumpUntil([&] {
            loop.PumpFor(10);
            return scanner->CompletedSweeps() > userSweeps;
        }));
    }
    EXPECT_NE(calibrator.Nonlinearity, 1.5); // the linearity check ran to its end
}

TEST(TuningReportTest, MarginsAreCutToFiveCharacters)
{
    // The decimals depend on the size of the number, as each one comes out at the same width: 50
    // becomes 50.0, 7.5 becomes 7.50 and 0 becomes 0.00.
    EXPECT_EQ(TCalibratorModule::TuningReport({50, 0, 7.5, 80}),
              "Запас по перестройке частоты генераторов:\nСигнал + 50.0 МГц\nСигнал - 0.00 МГц"
              "\nГетеродин + 7.50 МГц\nГетеродин - 80.0 МГц");
}

} // namespace
} // namespace zl
