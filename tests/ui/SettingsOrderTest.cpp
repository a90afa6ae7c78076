#include "tests/ui/ChannelSettingsDraw.h"
#include "tests/ui/DemoChannelFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <random>
#include <string>
#include <vector>

// A search for what depends on the order in which settings are made. On a
// held sweep of the demo, random final states of the settings that act on
// the measured points without touching the stimulus (both channels' traces,
// parameters, markers, limit lines, fixtures and time domain, the
// calibration and corrections) are reached by two random orders of their
// setters (some passing through another value on the way): every trace and
// memory of both channels must show the same SDATa, FDATa, markers and
// verdicts both times, and the same as a fresh recompute of that state. A
// line whose test is off keeps the verdict of the values it was last tested
// over (by its setters, its test switched on, a recall or a file): its
// verdict is compared where those are the values shown.
//
// After every single step the settings the user can read must be what the
// setter's rule makes of the step's value (a format a conversion replaces,
// data math refused without a memory of the same sweep and parameter, a
// network lost switching its port off, markers a transform switch deletes),
// computed here, not read back; no point may lose what was measured; and a
// pass is armed exactly where the rules arm one. A setting a rule refused or
// replaced on the way is set again at the end, and only that. What plans
// the sweep anew (frequencies, points, sweep type, the power sweep's levels)
// is not drawn: it changes what is measured. Data math is never drawn
// against a memory of another sweep or parameter, which it refuses, and
// such a memory is not compared (it keeps what it held).
//
// Some cases then reach the same final state a second way, through a state
// stored and recalled (over the bus or from the keys), the segment file, or
// a trace's limit or ripple file, with the settings the file does not hold
// set by their setters: the held reading, and whether a pass is armed, must
// be the same both ways. Then memory operations from the keys or the bus,
// each checked the same way, and the reading against a fresh recompute.
//
// Every tenth case the held sweep must show what a new pass would: both
// channels' readings stay as they are while the loop runs as long as a pass
// takes, with no point measured, and equal those after a new single sweep.
// Some cases hold the sweep as the keys do (Single with the internal
// trigger), others under the bus trigger. A power correction table is not
// drawn: it changes what is sent, so a held measurement and a new pass
// differ by design (and the demo has none).
//
// ZL_ORDER_CASES sets the cases per sweep type from ZL_ORDER_SEED (2650) and
// ZL_ORDER_FIRST (0). Unless a seed is set, the run adds the cases found by
// earlier moving seeds and ZL_ORDER_MOVING_CASES cases of a seed that
// changes from run to run. A failure names the values that run it again
// alone; one of a moving seed goes into the found cases.
namespace zl {
namespace {

using test::TChannelReading;
using test::TChoice;
using test::TRandom;
using test::TSetting;
using test::TStep;

constexpr uint64_t kDefaultCases = 100;
constexpr uint64_t kMovingCases = 20;
// Every so many cases end in the comparison with a new pass, which sweeps.
constexpr uint64_t kNewPassEvery = 10;
// Equal after any order: the same values through the same arithmetic.
constexpr double kSameValue = 1e-12;
// A new pass of the noiseless demo reads the same raw values; what differs
// is the arithmetic of averaging them again.
constexpr double kNewPass = 1e-9;
// A state file keeps a number to 15 significant digits: an order that
// recalls a state on the way holds the drawn time windows so rounded, which
// the transform carries into the readings. The limit and ripple verdicts of
// a trace in the time domain are then checked against its own fresh
// recompute only: a value so moved decides a verdict where two values tie
// (a symmetric time response).
constexpr double kRecalled = 1e-9;

// Failures a moving seed or a long search found, each run in every normal
// run once the fault is mended; one goes in with its sweep type, seed and
// case.
struct TFoundCase {
    uint8_t sweepType;
    uint64_t seed;
    uint64_t index;
};
const std::vector<TFoundCase> kFoundCases = {
    // The segment file loaded over the bus went to the active channel.
    {kSweepSegm, 995504983, 5},
    // A limit file loaded under another format keeps its level as written
    // (found by a long search of the fixed seed).
    {kSweepPow, 2650, 8276},
};

// The second way to a final state.
enum TFileWay { kNoFile, kStateOverTheBus, kStateFromTheKeys, kSegmentFile, kLimitFile, kRippleFile };

class SettingsOrderTest : public test::DemoChannelFixture {
protected:
    static constexpr const char* kRecallText = "state stored and recalled over the bus";

    // One step taken and its rule followed, then checked.
    std::string Step(const TStep& step, std::string& log)
    {
        step.apply();
        step.rule(model);
        log += "\n    " + step.text;
        return Check("after " + step.text);
    }

    // The settings read against the rules, the points against what was
    // measured, and whether a pass is armed.
    std::string Check(const std::string& when)
    {
        if (const std::string d = test::ChoiceDifference(test::ReadChoice(), model, settings, true); !d.empty())
            return when + ": the settings read are not those the setters' rules give: " + d;
        const uint8_t sweeping = Scanner().Sweeping();
        if ((sweeping != kSweepIdle) != model.passArmed)
            return when + ": " + (model.passArmed ? "no pass armed where the rules arm one"
                                  : sweeping == kSweepArmed ? "a pass armed where the rules arm none"
                                                            : "a pass started where the rules start none");
        for (int c = 0; c < 2; ++c)
            if (const std::string lost = test::LostPoint(*MainFrm->GetView(c), held[static_cast<size_t>(c)]);
                !lost.empty()) {
                pointsLost = true;
                return when + ": channel " + std::to_string(c + 1) + " " + lost;
            }
        return {};
    }

    // The steps, then the repairs the rules entitle; the state must be `to`.
    std::string Steps(const std::vector<TStep>& steps, const TChoice& to, std::string& log)
    {
        for (const TStep& step : steps)
            if (std::string failure = Step(step, log); !failure.empty())
                return failure;
        for (int round = 0; round < 3; ++round)
            for (const TStep& repair : test::Repairs(model, to, settings))
                if (std::string failure = Step(repair, log); !failure.empty())
                    return failure;
        if (const std::string d = test::ChoiceDifference(test::ReadChoice(), to, settings); !d.empty())
            return "the state was not reached: " + d;
        return {};
    }

    // A pass armed on the way is disarmed, as Single and Hold again do;
    // nothing is measured.
    void Disarm()
    {
        if (!holdInternal && Scanner().Sweeping() == kSweepArmed) {
            Scanner().SetTriggerMode(kTriggerSingle);
            Scanner().SetTriggerMode(kTriggerHold);
        }
        model.passArmed = false;
    }

    // Every trace recomputed afresh with its lines tested, markers placed
    // anew (the rules know it).
    void Recompute(bool placeMarkers)
    {
        test::RecomputeAll(true);
        test::AllRecomputed(model, scope);
        test::AllTested(model);
        for (int c = 0; c < 2 && placeMarkers; ++c) {
            test::PlaceMarkers(*MainFrm->GetView(c));
            for (test::TTraceChoice& t : model.channels[static_cast<size_t>(c)].traces) {
                t.marker = -1;
                t.referenceMarker = false;
            }
        }
    }

    // From `from`, freshly recomputed with no pass armed, to `to` by
    // `steps`. The reading at the end (and whether a pass is armed), or a
    // failure in `failure`.
    TChannelReading Run(const TChoice& from, const TChoice& to, const std::vector<TStep>& steps, std::string& log,
                        std::string& failure)
    {
        std::string reach;
        Recompute(true);
        failure = Steps(test::ReachSteps(model, from, settings), from, reach);
        if (!failure.empty()) {
            failure = "on the way to the first state: " + failure + reach;
            return {};
        }
        Recompute(false);
        Disarm();
        failure = Steps(steps, to, log);
        if (!failure.empty())
            return {};
        return test::ReadBoth();
    }

    // The settings that plan the sweep anew set as in `choice`.
    std::string SetPlanning(const TChoice& choice, std::string& log)
    {
        for (const TSetting& s : settings)
            if (s.plans)
                if (std::string failure = Step(test::StepTo(s, choice), log); !failure.empty())
                    return failure;
        return {};
    }

    // Holds the sweep as the keys do (internal trigger, Single) or under
    // the bus trigger, measuring a pass when the way changes.
    void HoldAs(bool internal)
    {
        if (internal != holdInternal) {
            holdInternal = internal;
            Scanner().SetTriggerSource(internal ? kTriggerInternal : kTriggerBus);
            if (internal) {
                ASSERT_NO_FATAL_FAILURE(SingleSweepFromTheKeys());
            } else {
                Disarm();
            }
            ASSERT_EQ(Scanner().TriggerMode(), kTriggerHold);
            HoldPoints();
        }
    }

    void HoldPoints()
    {
        for (int c = 0; c < 2; ++c)
            held[static_cast<size_t>(c)] = test::ReadPoints(*MainFrm->GetView(c));
        model.passArmed = false;
    }

    // The state in force stored and recalled over the bus, with or without
    // the calibration. A recall always drops the calibration in use, so one
    // without it leaves none, which the step's rule says; the calibration is
    // then recalled from its file, as a user goes on.
    TStep StoreAndRecall(TRandom& random)
    {
        const bool withCalibration = std::uniform_int_distribution<int>(0, 1)(random) == 1;
        return {std::string(kRecallText) + (withCalibration ? " with the calibration" : ""),
                [this, withCalibration] {
                    const int calibration = test::ReadChoice().calibration;
                    Put("/SCPI/MMEMory/STORe", "STYPe", std::string(withCalibration ? "CST" : "STAT"));
                    Bus("/SCPI/MMEMory/STORe", "", "STATe", {std::string("order.cfg")});
                    Bus("/SCPI/MMEMory/LOAD", "", "STATe", {std::string("order.cfg")});
                    if (withCalibration || calibration == test::kCalibrationNone)
                        return;
                    EXPECT_EQ(test::ReadChoice().calibration, test::kCalibrationNone);
                    CalibratorModule->LoadUserCalibration(scope.calibrationFiles[static_cast<size_t>(calibration)]);
                },
                // The recall tests every line; the calibration recalled after it
                // corrects anew.
                [this, withCalibration](TChoice& m) {
                    const bool reloaded = !withCalibration && m.calibration != test::kCalibrationNone;
                    test::AllRecomputed(m, scope);
                    test::AllTested(m);
                    if (reloaded)
                        test::AllRecomputed(m, scope);
                }};
    }

    // The held reading against itself a pass later and against a new pass.
    std::string AgainstANewPass(std::string& log)
    {
        test::RecomputeAll();
        const TChannelReading fresh = test::ReadBoth();
        const uint64_t measured = MeasuredPoints();
        const uint64_t sweeps = Scanner().CompletedSweeps();
        PumpForAPass();
        if (MeasuredPoints() != measured || Scanner().CompletedSweeps() != sweeps)
            return std::to_string(MeasuredPoints() - measured) + " points measured while held";
        const TChannelReading later = test::ReadBoth();
        if (const std::string d = test::ReadingDifference(fresh, later, kSameValue); !d.empty())
            return "the held reading changed a pass later: " + d;
        log += holdInternal ? "\n  a new single sweep from the keys" : "\n  a new single sweep under the bus trigger";
        if (holdInternal)
            SingleSweepFromTheKeys();
        else
            SweepOnceAndHold();
        HoldPoints();
        if (const std::string d = test::ReadingDifference(later, test::ReadBoth(), kNewPass); !d.empty())
            return "the held reading against a new pass: " + d;
        return {};
    }

    // The way a case reaches its final state a second time, and its trace
    // (for a limit or ripple file).
    TFileWay DrawWay(TRandom& random, int& channel, int& trace)
    {
        std::vector<TFileWay> ways = {kStateOverTheBus, kStateFromTheKeys, kLimitFile, kRippleFile};
        if (GetParam() == kSweepSegm)
            ways.push_back(kSegmentFile);
        const TFileWay way = std::uniform_int_distribution<int>(0, 4)(random) < 2
                               ? ways[std::uniform_int_distribution<size_t>(0, ways.size() - 1)(random)]
                               : kNoFile;
        channel = std::uniform_int_distribution<int>(0, 1)(random);
        trace = std::uniform_int_distribution<int>(
            0, static_cast<int>(base.channels[static_cast<size_t>(channel)].traces.size()) - 1)(random);
        return way;
    }

    // A port simulated in `from` whose network `to` loses: the order decides
    // whether the loss meets the port switched on.
    static void NetworkLostInUse(TChoice& from, TChoice& to, TRandom& random)
    {
        const size_t c = std::uniform_int_distribution<size_t>(0, 1)(random);
        const size_t port = std::uniform_int_distribution<size_t>(0, 1)(random);
        const bool embedding = std::uniform_int_distribution<int>(0, 1)(random) == 1;
        for (TChoice* x : {&from, &to}) {
            test::TChannelChoice& ch = x->channels[c];
            int& file = (embedding ? ch.embeddingFile : ch.deembeddingFile)[port];
            file = x == &from ? std::uniform_int_distribution<int>(test::kNetworkFirst, test::kNetworkShort)(random)
                              : std::uniform_int_distribution<int>(test::kNetworkEmpty, test::kNetworkMissing)(random);
            (embedding ? ch.embedding : ch.deembedding)[port] = x == &from;
        }
    }

    // `to` made to differ from `from` in what the way's file holds: a
    // state, often in a setting that plans the sweep anew, whose setter
    // keeps the points (not held as the keys hold it, where it measures).
    void DiffersInTheFile(TFileWay way, int channel, int trace, const TChoice& from, TChoice& to, TRandom& random)
    {
        const bool planning = (way == kStateOverTheBus || way == kStateFromTheKeys) && !holdInternal
                           && std::uniform_int_distribution<int>(0, 1)(random) == 1;
        const auto inFile = [&](const TSetting& s) {
            switch (way) {
            case kStateOverTheBus:
            case kStateFromTheKeys: return planning && s.plans;
            case kSegmentFile: return s.file == TSetting::kSegmentFile && !holdInternal;
            case kLimitFile:
            case kRippleFile:
                return s.file == (way == kLimitFile ? TSetting::kLimitFile : TSetting::kRippleFile)
                    && s.channel == channel && s.trace == trace;
            default: return false;
            }
        };
        std::vector<const TSetting*> held;
        for (const TSetting& s : settings)
            if (inFile(s))
                held.push_back(&s);
        for (int tries = 0; tries < 10 && !held.empty(); ++tries) {
            if (std::any_of(held.begin(), held.end(), [&](const TSetting* s) { return s->differs(from, to); }))
                return;
            held[std::uniform_int_distribution<size_t>(0, held.size() - 1)(random)]->draw(to, random);
        }
    }

    // The final state reached a second time: the file stored at `to`, the
    // settings set back to `from`, then the file loaded among the setters of
    // what it does not hold. The reading and the pass armed must be those of
    // the setters' way (order B).
    std::string ThroughAFile(TFileWay way, int channel, int trace, const TChoice& from, const TChoice& to,
                             const TChannelReading& bySetters, bool armedBySetters, TRandom& random, std::string& log)
    {
        const TChoice stored = model;
        const bool overBus = std::uniform_int_distribution<int>(0, 1)(random) == 1;
        const bool withCalibration = std::uniform_int_distribution<int>(0, 1)(random) == 1;
        TMeasurement& file = *MainFrm->GetView(channel)->Measurements().GetMeasurement(trace);
        std::string text;
        switch (way) {
        case kStateOverTheBus:
        case kStateFromTheKeys:
            Put("/SCPI/MMEMory/STORe", "STYPe", std::string(withCalibration ? "CST" : "STAT"));
            Bus("/SCPI/MMEMory/STORe", "", "STATe", {std::string("second.cfg")});
            text = way == kStateOverTheBus ? "the state recalled over the bus"
                                           : withCalibration ? "State and Calibration recalled from the keys"
                                                             : "the state recalled from the keys";
            break;
        case kSegmentFile:
            Range().SaveSegmentFile("second");
            text = overBus ? "the segment file loaded over the bus" : "the segment file loaded";
            break;
        case kLimitFile:
            file.SaveLimitFile("second");
            text = "the limit file of trace loaded";
            break;
        default:
            file.SaveRippleFile("second");
            text = "the ripple file of trace loaded";
            break;
        }
        if (way == kLimitFile || way == kRippleFile)
            text += " (channel " + std::to_string(channel + 1) + " trace " + std::to_string(trace + 1) + ")";

        log += "\n  back to the first state:";
        if (std::string failure = Steps(test::ReachSteps(model, from, settings), from, log); !failure.empty())
            return "back to the first state: " + failure;
        Disarm();

        const auto holds = [&](const TSetting& s) {
            switch (way) {
            case kStateOverTheBus:
            case kStateFromTheKeys: return s.stored;
            case kSegmentFile: return s.file == TSetting::kSegmentFile;
            case kLimitFile:
            case kRippleFile:
                return s.file == (way == kLimitFile ? TSetting::kLimitFile : TSetting::kRippleFile)
                    && s.channel == channel && s.trace == trace;
            default: return false;
            }
        };
        std::vector<TStep> steps;
        for (const TSetting& s : settings)
            if (!holds(s) && s.differs(model, to))
                steps.push_back(test::StepTo(s, to, std::uniform_int_distribution<int>(0, 1)(random) == 1));
        std::shuffle(steps.begin(), steps.end(), random);
        const bool keys = way == kStateFromTheKeys;
        TStep load{text,
                   [&, way, overBus, withCalibration] {
                       // The network files as they were when the state was stored.
                       for (int c = 0; c < 2 && (way == kStateOverTheBus || way == kStateFromTheKeys); ++c)
                           for (int port = 0; port < 2; ++port)
                               for (const bool embedding : {false, true}) {
                                   const test::TChannelChoice& s = stored.channels[static_cast<size_t>(c)];
                                   test::WriteNetworkFile(scope.networkFolder, c, embedding, port,
                                                          (embedding ? s.embeddingFile
                                                                     : s.deembeddingFile)[static_cast<size_t>(port)]);
                               }
                       switch (way) {
                       case kStateOverTheBus: Bus("/SCPI/MMEMory/LOAD", "", "STATe", {std::string("second.cfg")}); break;
                       case kStateFromTheKeys:
                           ui.fileAnswers.push_back(home.DataFolder() + "State/second.cfg");
                           Press(withCalibration ? "btStateCalibrationRecallClick" : "btRecallSetupClick");
                           break;
                       case kSegmentFile:
                           // The bus loads it into the active channel: the first made active.
                           if (overBus) {
                               Bus("/SCPI/DISPlay/WINDow1", "", "ACTivate", {});
                               Bus("/SCPI/MMEMory/LOAD", "", "SEGMent", {std::string("second")});
                           } else {
                               Range().LoadSegmentFile("second");
                           }
                           break;
                       case kLimitFile: file.LoadLimitFile("second"); break;
                       default: file.LoadRippleFile("second"); break;
                       }
                   },
                   [&, way, overBus, withCalibration, keys](TChoice& m) {
                       TChoice after = m;
                       switch (way) {
                       case kStateOverTheBus:
                       case kStateFromTheKeys:
                           // A recall is its setters in one step; the keys then
                           // start the sweep.
                           after = stored;
                           after.systemZ0 = m.systemZ0;
                           after.systemCorrectionOff = m.systemCorrectionOff;
                           if (!withCalibration)
                               after.calibration = test::kCalibrationNone;
                           after.passArmed = keys || m.passArmed || test::ArmsAPass(m, stored, settings);
                           test::AllRecomputed(after, scope);
                           test::AllTested(after);
                           break;
                       case kSegmentFile:
                           for (const TSetting& s : settings)
                               if (s.file == TSetting::kSegmentFile)
                                   s.rule(after, stored);
                           if (overBus)
                               after.activeChannel = 0;
                           break;
                       default: {
                           for (const TSetting& s : settings)
                               if (holds(s))
                                   s.rule(after, stored);
                           // The reader takes the table as written, not held
                           // to the format in force as a level's setter is.
                           test::TTraceChoice& t =
                               after.channels[static_cast<size_t>(channel)].traces[static_cast<size_t>(trace)];
                           const test::TTraceChoice& written =
                               stored.channels[static_cast<size_t>(channel)].traces[static_cast<size_t>(trace)];
                           if (way == kLimitFile)
                               t.limitLevel = written.limitLevel;
                           else
                               t.rippleLimit = written.rippleLimit;
                           break;
                       }
                       }
                       m = after;
                   }};
        // The keys' recall last: under the internal trigger the pass it
        // starts runs while the loop does.
        const size_t at = way == kStateOverTheBus ? 0
                        : keys                    ? steps.size()
                                                  : std::uniform_int_distribution<size_t>(0, steps.size())(random);
        steps.insert(steps.begin() + static_cast<std::ptrdiff_t>(at), load);
        log += "\n  the final state again, through " + text + ":";
        if (std::string failure = Steps(steps, to, log); !failure.empty())
            return failure;
        const TChannelReading byFile = test::ReadBoth();
        const bool armedByFile = model.passArmed;
        if (keys && holdInternal) {
            // The pass the keys started ends in Hold.
            const uint64_t done = Scanner().CompletedSweeps();
            loop.PumpUntil(
                [&] {
                    loop.PumpFor(5);
                    return Scanner().CompletedSweeps() > done && Scanner().Sweeping() == kSweepIdle;
                },
                60000);
            HoldPoints();
        }
        Disarm();
        const bool state = way == kStateOverTheBus || keys;
        TChannelReading setters = bySetters;
        TChannelReading loaded = byFile;
        test::WithoutStaleVerdicts(setters, loaded, stored, model);
        if (const std::string d = state ? test::ReadingDifference(test::WithoutTimeDomainVerdicts(setters),
                                                                  test::WithoutTimeDomainVerdicts(loaded), kRecalled)
                                        : test::ReadingDifference(setters, loaded, kRecalled);
            !d.empty())
            return "through the file against the setters: " + d;
        // The keys start the sweep whatever the recall did.
        if (!keys && armedByFile != armedBySetters)
            return std::string("through the file a pass is ") + (armedByFile ? "" : "not ")
                 + "armed, by the setters it is " + (armedBySetters ? "" : "not");
        return {};
    }

    // One case: the failure, or empty.
    std::string Case(TRandom& random, bool newPass, std::string& log)
    {
        log.clear();
        if (memoriesTouched) {
            RestoreMemories();
            for (size_t c = 0; c < 2; ++c)
                for (size_t i = 0; i < model.channels[c].traces.size(); ++i) {
                    model.channels[c].traces[i].memories = base.channels[c].traces[i].memories;
                    model.channels[c].traces[i].activeMemory = base.channels[c].traces[i].activeMemory;
                }
            test::AllRecomputed(model, scope);
            memoriesTouched = false;
        }
        // Held as the keys hold it, a setting that plans the sweep anew
        // (the IF bandwidth, the point delay, the segment table's columns,
        // averaging and its factor) measures a new pass, as a plan change in
        // hold does: those stay as preset in such cases, set back before
        // the sweep is held so. Under the bus trigger they only arm one.
        const bool internal = newPass ? std::uniform_int_distribution<int>(0, 1)(random) == 1 : holdInternal;
        const std::vector<TSetting>& drawn = internal ? heldSettings : settings;
        if (internal && !holdInternal)
            if (std::string failure = SetPlanning(base, log); !failure.empty())
                return failure;
        HoldAs(internal);
        int channel = 0, trace = 0;
        const TFileWay way = DrawWay(random, channel, trace);
        const int changedFirst = std::uniform_int_distribution<int>(0, 6)(random);
        TChoice from = test::DrawChoice(base, drawn, scope, changedFirst, random);
        const int changed = std::uniform_int_distribution<int>(1, 10)(random);
        TChoice to = test::DrawChoice(from, drawn, scope, changed, random);
        if (std::uniform_int_distribution<int>(0, 3)(random) == 0)
            NetworkLostInUse(from, to, random);
        DiffersInTheFile(way, channel, trace, from, to, random);
        to = test::DrawChoice(to, drawn, scope, 0, random);
        to.passArmed = false;
        std::vector<TStep> a = test::StepsBetween(from, to, drawn, random);
        std::vector<TStep> b = test::StepsBetween(from, to, drawn, random);
        // Another order where there is one.
        for (int tries = 0; tries < 5 && Texts(b) == Texts(a); ++tries)
            b = test::StepsBetween(from, to, drawn, random);
        for (std::vector<TStep>* steps : {&a, &b})
            if (std::uniform_int_distribution<int>(0, 3)(random) == 0)
                steps->insert(steps->begin() + std::uniform_int_distribution<std::ptrdiff_t>(
                                                   0, static_cast<std::ptrdiff_t>(steps->size()))(random),
                              StoreAndRecall(random));
        const std::vector<TStep> operations = test::MemoryOperations(random, scope);

        log = std::string(internal ? "held as the keys hold it" : "held under the bus trigger") + "\n  first state:"
            + Describe(from, base) + "\n  order A:";
        std::string failure;
        const TChannelReading readA = Run(from, to, a, log, failure);
        if (!failure.empty())
            return failure;
        const TChoice modelA = model;
        test::RecomputeAll();
        if (const std::string d = test::ReadingDifference(readA, test::ReadBoth(), kSameValue); !d.empty())
            return "order A against a fresh recompute: " + d;

        log += "\n  order B:";
        const TChannelReading readB = Run(from, to, b, log, failure);
        if (!failure.empty())
            return failure;
        const bool armedB = model.passArmed;
        test::RecomputeAll();
        if (const std::string d = test::ReadingDifference(readB, test::ReadBoth(), kSameValue); !d.empty())
            return "order B against a fresh recompute: " + d;
        const bool recalled = Recalls(a) || Recalls(b);
        TChannelReading linesA = readA;
        TChannelReading linesB = readB;
        test::WithoutStaleVerdicts(linesA, linesB, modelA, model);
        if (const std::string d =
                recalled ? test::ReadingDifference(test::WithoutTimeDomainVerdicts(linesB),
                                                   test::WithoutTimeDomainVerdicts(linesA), kRecalled)
                         : test::ReadingDifference(linesB, linesA, kSameValue);
            !d.empty())
            return "order B against order A: " + d;

        ++waysTaken[way];
        if (way != kNoFile)
            if (std::string failure = ThroughAFile(way, channel, trace, from, to, readB, armedB, random, log);
                !failure.empty())
                return failure;

        log += "\n  then:";
        for (const TStep& operation : operations) {
            memoriesTouched = true;
            if (std::string failure = Step(operation, log); !failure.empty())
                return failure;
        }
        const TChannelReading operated = test::ReadBoth();
        test::RecomputeAll();
        if (const std::string d = test::ReadingDifference(operated, test::ReadBoth(), kSameValue); !d.empty())
            return "after the memory operations against a fresh recompute: " + d;
        if (!newPass)
            return {};
        ++newPasses;
        return AgainstANewPass(log);
    }

    static bool Recalls(const std::vector<TStep>& steps)
    {
        return std::any_of(steps.begin(), steps.end(), [](const TStep& s) { return s.text.starts_with(kRecallText); });
    }

    static std::vector<std::string> Texts(const std::vector<TStep>& steps)
    {
        std::vector<std::string> texts;
        for (const TStep& step : steps)
            texts.push_back(step.text);
        return texts;
    }

    std::string Describe(const TChoice& choice, const TChoice& from) const
    {
        std::string text;
        for (const TSetting& s : settings)
            if (s.differs(choice, from))
                text += "\n    " + s.name + " " + s.text(choice);
        return text.empty() ? " as preset" : text;
    }

    // Runs case `index` of `seed`; false when it failed.
    bool RunCase(uint64_t seed, uint64_t index, const std::string& rerun)
    {
        std::seed_seq sequence{seed, static_cast<uint64_t>(GetParam()), index};
        TRandom random(sequence);
        std::string log;
        const std::string failure = Case(random, index % kNewPassEvery == 0, log);
        if (failure.empty())
            return true;
        // The next case starts from what the program now holds, held.
        loop.PumpUntil(
            [&] {
                loop.PumpFor(5);
                return !holdInternal || Scanner().Sweeping() == kSweepIdle;
            },
            60000);
        Disarm();
        model = test::ReadChoice();
        HoldPoints();
        ADD_FAILURE() << failure << "\n  " << log << "\n  (ZL_ORDER_SEED=" << seed << " ZL_ORDER_FIRST=" << index
                      << " ZL_ORDER_CASES=1 runs this case alone" << rerun << ")";
        return false;
    }

    test::TDrawScope scope;
    std::vector<TSetting> settings;
    std::vector<TSetting> heldSettings; // those that plan nothing anew
    TChoice base;
    // The settings as the setters' rules leave them.
    TChoice model;
    std::array<std::vector<test::TPointValues>, 2> held;
    // No later case can run on points that are gone.
    bool pointsLost = false;
    bool holdInternal = false;
    bool memoriesTouched = false;
    // What the cases reached: the final states reached a second time, by way,
    // and the comparisons with a new pass.
    std::array<int, kRippleFile + 1> waysTaken{};
    int newPasses = 0;
};

TEST_P(SettingsOrderTest, AnyOrderOfTheSameSettingsShowsOneTraceAndKeepsWhatWasMeasured)
{
    const bool seedChosen = test::EnvNumber("ZL_ORDER_SEED", 0) != 0;
    const uint64_t seed = test::EnvNumber("ZL_ORDER_SEED", 2650);
    const uint64_t cases = test::EnvNumber("ZL_ORDER_CASES", kDefaultCases);
    const uint64_t first = test::EnvNumber("ZL_ORDER_FIRST", 0);
    const uint64_t movingCases = seedChosen ? 0 : test::EnvNumber("ZL_ORDER_MOVING_CASES", kMovingCases);
    const uint64_t movingSeed = std::random_device()() % 1000000000;
    scope = Scope();
    settings = test::ChannelSettings(scope);
    for (const TSetting& s : settings)
        if (!s.plans)
            heldSettings.push_back(s);
    HoldPoints();
    base = test::ReadChoice();
    model = base;

    const auto started = std::chrono::steady_clock::now();
    int failures = 0;
    uint64_t found = 0;
    for (const TFoundCase& c : kFoundCases)
        if (!seedChosen && c.sweepType == GetParam() && failures < 3 && !pointsLost) {
            ++found;
            failures += RunCase(c.seed, c.index, "") ? 0 : 1;
        }
    uint64_t k = first;
    for (; k < first + cases && failures < 3 && !pointsLost; ++k)
        failures += RunCase(seed, k, "") ? 0 : 1;
    uint64_t m = 0;
    for (; m < movingCases && failures < 3 && !pointsLost; ++m)
        failures += RunCase(movingSeed, m, "; a moving seed found it: add it to the found cases") ? 0 : 1;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%s sweep: the final state reached again through a state recalled over the bus %d times, from "
                "the keys %d, the segment file %d, a limit file %d, a ripple file %d; %d new passes\n",
                test::SweepTypeName(GetParam()), waysTaken[kStateOverTheBus], waysTaken[kStateFromTheKeys],
                waysTaken[kSegmentFile], waysTaken[kLimitFile], waysTaken[kRippleFile], newPasses);
    std::printf("%s sweep: %llu found cases, %llu cases of seed %llu from %llu, %llu of the moving seed %llu "
                "(ZL_ORDER_SEED=%llu ZL_ORDER_CASES=%llu runs them again), %.1f s\n",
                test::SweepTypeName(GetParam()), static_cast<unsigned long long>(found),
                static_cast<unsigned long long>(k - first), static_cast<unsigned long long>(seed),
                static_cast<unsigned long long>(first), static_cast<unsigned long long>(m),
                static_cast<unsigned long long>(movingSeed), static_cast<unsigned long long>(movingSeed),
                static_cast<unsigned long long>(m), seconds);
}

INSTANTIATE_TEST_SUITE_P(SweepTypes, SettingsOrderTest, ::testing::Values(kSweepLin, kSweepLog, kSweepSegm, kSweepPow),
                         test::SweepTypeParamName);

} // namespace
} // namespace zl
