#include "tests/ui/ChannelSettingsDraw.h"
#include "tests/ui/DemoChannelFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

// A search for what depends on the order in which settings are made. On a
// held sweep of the demo, random final states of the settings that act on
// the measured points without touching the stimulus are reached by two
// random orders of their setters (some passing through another value on the
// way): every trace and memory must show the same SDATa, FDATa and marker
// reading both times, and the same as a fresh recompute of that state. And
// after every single setter, no point may lose what was measured. What
// plans the sweep anew (frequencies, points, sweep type, the power sweep's
// levels) is not drawn: it changes what is measured. Data math is never
// drawn against a memory of another sweep, which it refuses, and such a
// memory is not compared (it keeps what it held); a marker that a time
// window pushed elsewhere on the way is compared only where both orders
// leave it at one stimulus.
//
// Then the held sweep must show what a new pass would: after the final
// state (and a few memory operations from the keys or the bus on it), both
// channels' readings (SDATa, FDATa, every memory, a marker, the limit and
// ripple verdicts) stay as they are while the loop runs as long as a pass
// takes, with no point measured, and equal those after a new single sweep.
// Some cases hold the sweep as the keys do (Single with the internal
// trigger), others under the bus trigger; some store and recall the state
// over the bus between two steps. Every tenth case ends so (it
// sweeps); the others check the orders alone. A power correction table is not drawn:
// it changes what is sent, so a held measurement and a new pass differ by
// design (and the demo has none).
//
// ZL_ORDER_CASES sets the cases per sweep type (a long search sets many),
// ZL_ORDER_SEED the seed, ZL_ORDER_FIRST the first case; a failure names
// the three values that run it again alone.
namespace zl {
namespace {

using test::TChannelChoice;
using test::TChannelReading;
using test::TRandom;
using test::TSetting;
using test::TStep;

constexpr uint64_t kDefaultCases = 100;
// Every so many cases end in the comparison with a new pass, which sweeps.
constexpr uint64_t kNewPassEvery = 10;
// Equal after any order: the same values through the same arithmetic.
constexpr double kSameValue = 1e-12;
// A new pass of the noiseless demo reads the same raw values; what differs
// is the arithmetic of averaging them again.
constexpr double kNewPass = 1e-9;
// A state file keeps a number to 15 significant digits: an order that
// recalls a state on the way holds the drawn time windows so rounded, which
// the transform carries into the readings. Its limit and ripple verdicts
// are then checked against its own fresh recompute only: a value so moved
// decides a verdict where two values tie (a symmetric time response).
constexpr double kRecalled = 1e-9;

class SettingsOrderTest : public test::DemoChannelFixture {
protected:
    static constexpr const char* kRecallText = "state stored and recalled over the bus";

    // From `from`, freshly recomputed, to `to` by `steps`; checks the points
    // after every step. The reading at the end, or a failure in `failure`.
    TChannelReading Run(const TChannelChoice& from, const TChannelChoice& to, std::vector<TStep> steps,
                        std::string& log, std::string& failure)
    {
        test::Reach(View(), from, settings);
        test::RecomputeAll(View());
        test::PlaceMarkers(View());
        if (const std::string d = test::ChoiceDifference(View(), from, settings); !d.empty()) {
            failure = "the first state was not reached: " + d;
            return {};
        }
        if (const std::string lost = test::LostPoint(View(), held); !lost.empty()) {
            failure = "on the way to the first state: " + lost;
            pointsLost = true;
            return {};
        }
        for (const std::vector<TStep>& group : {steps, std::vector<TStep>()}) {
            for (const TStep& step : group.empty() ? test::Repairs(View(), to) : group) {
                step.apply(View());
                log += "\n    " + step.text;
                if (const std::string lost = test::LostPoint(View(), held); !lost.empty()) {
                    failure = "after " + step.text + ": " + lost;
                    pointsLost = true;
                    return {};
                }
            }
        }
        if (const std::string d = test::ChoiceDifference(View(), to, settings); !d.empty()) {
            failure = "the final state was not reached: " + d;
            return {};
        }
        test::EnsureMarkers(View());
        return test::ReadChannel(View());
    }

    // Both channels' readings, every trace given a marker.
    TChannelReading ReadBoth()
    {
        TChannelReading both;
        for (int c = 0; c < 2; ++c) {
            TRangeView& view = *MainFrm->GetView(c);
            test::EnsureMarkers(view);
            for (test::TTraceReading& r : test::ReadChannel(view))
                both.push_back(std::move(r));
        }
        return both;
    }

    // The settings that plan the sweep anew set as in `choice`.
    void SetPlanning(const TChannelChoice& choice)
    {
        for (const TSetting& s : settings)
            if (s.plans)
                s.apply(View(), choice);
    }

    // Holds the sweep as the keys do (internal trigger, Single) or under
    // the bus trigger, measuring a pass when the way changes.
    void HoldAs(bool internal)
    {
        if (internal == holdInternal)
            return;
        holdInternal = internal;
        Scanner().SetTriggerSource(internal ? kTriggerInternal : kTriggerBus);
        if (internal) {
            ASSERT_NO_FATAL_FAILURE(SingleSweepFromTheKeys());
        }
        ASSERT_EQ(Scanner().TriggerMode(), kTriggerHold);
        held = test::ReadPoints(View());
    }

    // The state in force stored and recalled over the bus, with or without
    // the calibration. A recall always drops the calibration in use, so one
    // without it leaves none, which the step checks; the calibration is then
    // recalled from its file, as a user goes on.
    TStep StoreAndRecall(TRandom& random)
    {
        const bool withCalibration = std::uniform_int_distribution<int>(0, 1)(random) == 1;
        return {std::string(kRecallText) + (withCalibration ? " with the calibration" : ""),
                [this, withCalibration](TRangeView& view) {
                    const int calibration = test::ReadChoice(view).calibration;
                    Put("/SCPI/MMEMory/STORe", "STYPe", std::string(withCalibration ? "CST" : "STAT"));
                    Bus("/SCPI/MMEMory/STORe", "", "STATe", {std::string("order.cfg")});
                    Bus("/SCPI/MMEMory/LOAD", "", "STATe", {std::string("order.cfg")});
                    if (withCalibration || calibration == test::kCalibrationNone)
                        return;
                    EXPECT_EQ(test::ReadChoice(view).calibration, test::kCalibrationNone);
                    CalibratorModule->LoadUserCalibration(scope.calibrationFiles[static_cast<size_t>(calibration)]);
                }};
    }

    // Memory operations on the active trace of the active channel from the
    // keys, or of the first channel over the bus.
    std::vector<TStep> MemoryOperations(TRandom& random)
    {
        std::vector<TStep> operations;
        const int count = std::uniform_int_distribution<int>(0, 2)(random);
        for (int k = 0; k < count; ++k) {
            switch (std::uniform_int_distribution<int>(0, 5)(random)) {
            case 0: operations.push_back({"Memorize key", [this](TRangeView&) { Press("btMemorizeDataClick"); }}); break;
            case 1:
                operations.push_back({"MEMorize over the bus", [this](TRangeView&) {
                                          Bus("/SCPI/CALCulate1/SELected/MATH", "", "MEMorize", {});
                                      }});
                break;
            case 2: operations.push_back({"remove the active memory", [this](TRangeView&) { Press("btRemoveDataClick"); }}); break;
            case 3: operations.push_back({"remove all memories", [this](TRangeView&) { Press("btRemoveAllDataClick"); }}); break;
            case 4: {
                const int memory = std::uniform_int_distribution<int>(0, 3)(random);
                operations.push_back({"memory " + std::to_string(memory + 1) + " active from the keys",
                                      [this, memory](TRangeView&) { Press("btMemoryTraceClick", memory); }});
                break;
            }
            default: {
                const int trace = std::uniform_int_distribution<int>(0, 2)(random);
                operations.push_back({"trace " + std::to_string(trace + 1) + " active", [trace](TRangeView& v) {
                                          v.Measurements().SetActiveMeasurement(trace);
                                      }});
            }
            }
        }
        return operations;
    }

    // The held reading against itself a pass later and against a new pass.
    std::string AgainstANewPass(std::string& log)
    {
        for (int c = 0; c < 2; ++c)
            test::RecomputeAll(*MainFrm->GetView(c));
        const TChannelReading fresh = ReadBoth();
        const uint64_t measured = MeasuredPoints();
        const uint64_t sweeps = Scanner().CompletedSweeps();
        PumpForAPass();
        if (MeasuredPoints() != measured || Scanner().CompletedSweeps() != sweeps)
            return std::to_string(MeasuredPoints() - measured) + " points measured while held";
        const TChannelReading later = ReadBoth();
        if (const std::string d = test::ReadingDifference(fresh, later, kSameValue); !d.empty())
            return "the held reading changed a pass later: " + d;
        log += holdInternal ? "\n  a new single sweep from the keys" : "\n  a new single sweep under the bus trigger";
        if (holdInternal)
            SingleSweepFromTheKeys();
        else
            SweepOnceAndHold();
        held = test::ReadPoints(View());
        if (const std::string d = test::ReadingDifference(later, ReadBoth(), kNewPass); !d.empty())
            return "the held reading against a new pass: " + d;
        return {};
    }

    // One case: the failure, or empty.
    std::string Case(TRandom& random, const TChannelChoice& base, bool newPass, std::string& log)
    {
        if (memoriesTouched) {
            RestoreMemories();
            memoriesTouched = false;
        }
        // Held as the keys hold it, a setting that plans the sweep anew
        // (the IF bandwidth, the point delay, the segment table's columns,
        // averaging and its factor) measures a new pass, as a plan change in
        // hold does: those stay as preset in such cases, set back before
        // the sweep is held so. Under the bus trigger they only arm one.
        const bool internal = newPass ? std::uniform_int_distribution<int>(0, 1)(random) == 1 : holdInternal;
        const std::vector<TSetting>& drawn = internal ? heldSettings : settings;
        if (internal)
            SetPlanning(base);
        HoldAs(internal);
        const int changedFirst = std::uniform_int_distribution<int>(0, 6)(random);
        const TChannelChoice from = test::DrawChoice(base, drawn, View(), scope, changedFirst, random);
        const int changed = std::uniform_int_distribution<int>(1, 10)(random);
        const TChannelChoice to = test::DrawChoice(from, drawn, View(), scope, changed, random);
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
        const std::vector<TStep> operations = MemoryOperations(random);

        log = std::string(internal ? "held as the keys hold it" : "held under the bus trigger") + "\n  first state:"
            + Describe(from, base) + "\n  order A:";
        std::string failure;
        const TChannelReading readA = Run(from, to, a, log, failure);
        if (!failure.empty())
            return failure;
        test::RecomputeAll(View());
        test::EnsureMarkers(View());
        const TChannelReading fresh = test::ReadChannel(View());
        if (const std::string d = test::ReadingDifference(readA, fresh, kSameValue); !d.empty())
            return "order A against a fresh recompute: " + d;

        log += "\n  order B:";
        const TChannelReading readB = Run(from, to, b, log, failure);
        if (!failure.empty())
            return failure;
        test::RecomputeAll(View());
        test::EnsureMarkers(View());
        if (const std::string d = test::ReadingDifference(readB, test::ReadChannel(View()), kSameValue); !d.empty())
            return "order B against a fresh recompute: " + d;
        const bool recalled = Recalls(a) || Recalls(b);
        if (const std::string d = recalled ? test::ReadingDifference(WithoutVerdicts(readB), WithoutVerdicts(readA), kRecalled)
                                           : test::ReadingDifference(readB, readA, kSameValue);
            !d.empty())
            return "order B against order A: " + d;

        log += "\n  then:";
        for (const TStep& operation : operations) {
            memoriesTouched = true;
            operation.apply(View());
            log += "\n    " + operation.text;
        }
        return newPass ? AgainstANewPass(log) : std::string();
    }

    static TChannelReading WithoutVerdicts(TChannelReading reading)
    {
        for (test::TTraceReading& r : reading) {
            r.limitVerdict.clear();
            r.rippleVerdict.clear();
        }
        return reading;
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

    std::string Describe(const TChannelChoice& choice, const TChannelChoice& base) const
    {
        std::string text;
        for (const TSetting& s : settings)
            if (s.differs(choice, base))
                text += "\n    " + s.name + " " + s.text(choice);
        return text.empty() ? " as preset" : text;
    }

    test::TDrawScope scope;
    std::vector<TSetting> settings;
    std::vector<TSetting> heldSettings; // those that plan nothing anew
    std::vector<test::TPointValues> held;
    // No later case can run on points that are gone.
    bool pointsLost = false;
    bool holdInternal = false;
    bool memoriesTouched = false;
};

TEST_P(SettingsOrderTest, AnyOrderOfTheSameSettingsShowsOneTraceAndKeepsWhatWasMeasured)
{
    const uint64_t seed = test::EnvNumber("ZL_ORDER_SEED", 2650);
    const uint64_t cases = test::EnvNumber("ZL_ORDER_CASES", kDefaultCases);
    const uint64_t first = test::EnvNumber("ZL_ORDER_FIRST", 0);
    scope = Scope();
    settings = test::ChannelSettings(View(), scope);
    for (const TSetting& s : settings)
        if (!s.plans)
            heldSettings.push_back(s);
    held = test::ReadPoints(View());
    const TChannelChoice base = test::ReadChoice(View());

    const auto started = std::chrono::steady_clock::now();
    int failures = 0;
    uint64_t k = first;
    for (; k < first + cases && failures < 3 && !pointsLost; ++k) {
        std::seed_seq sequence{seed, static_cast<uint64_t>(GetParam()), k};
        TRandom random(sequence);
        std::string log;
        if (const std::string failure = Case(random, base, k % kNewPassEvery == 0, log); !failure.empty()) {
            ++failures;
            ADD_FAILURE() << failure << "\n  " << log << "\n  (ZL_ORDER_SEED=" << seed << " ZL_ORDER_FIRST=" << k
                          << " ZL_ORDER_CASES=1 runs this case alone)";
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%s sweep: %llu cases from %llu, seed %llu, %.1f s\n", test::SweepTypeName(GetParam()),
                static_cast<unsigned long long>(k - first), static_cast<unsigned long long>(first),
                static_cast<unsigned long long>(seed), seconds);
}

INSTANTIATE_TEST_SUITE_P(SweepTypes, SettingsOrderTest, ::testing::Values(kSweepLin, kSweepLog, kSweepSegm, kSweepPow),
                         test::SweepTypeParamName);

} // namespace
} // namespace zl
