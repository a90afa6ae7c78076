#include "tests/ui/ChannelSettingsDraw.h"
#include "tests/ui/DemoChannelFixture.h"

#include <gtest/gtest.h>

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

constexpr uint64_t kDefaultCases = 500;
// Equal after any order: the same values through the same arithmetic.
constexpr double kSameValue = 1e-12;

class SettingsOrderTest : public test::DemoChannelFixture {
protected:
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

    // One case: the failure, or empty.
    std::string Case(TRandom& random, const TChannelChoice& base, std::string& log)
    {
        const int changedFirst = std::uniform_int_distribution<int>(0, 6)(random);
        const TChannelChoice from = test::DrawChoice(base, settings, View(), scope, changedFirst, random);
        const int changed = std::uniform_int_distribution<int>(1, 10)(random);
        const TChannelChoice to = test::DrawChoice(from, settings, View(), scope, changed, random);
        const std::vector<TStep> a = test::StepsBetween(from, to, settings, random);
        std::vector<TStep> b = test::StepsBetween(from, to, settings, random);
        // Another order where there is one.
        for (int tries = 0; tries < 5 && Texts(b) == Texts(a); ++tries)
            b = test::StepsBetween(from, to, settings, random);

        log = "first state:" + Describe(from, base) + "\n  order A:";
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
        if (const std::string d = test::ReadingDifference(readB, readA, kSameValue); !d.empty())
            return "order B against order A: " + d;
        return {};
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
    std::vector<test::TPointValues> held;
    // No later case can run on points that are gone.
    bool pointsLost = false;
};

TEST_P(SettingsOrderTest, AnyOrderOfTheSameSettingsShowsOneTraceAndKeepsWhatWasMeasured)
{
    const uint64_t seed = test::EnvNumber("ZL_ORDER_SEED", 2650);
    const uint64_t cases = test::EnvNumber("ZL_ORDER_CASES", kDefaultCases);
    const uint64_t first = test::EnvNumber("ZL_ORDER_FIRST", 0);
    scope = Scope();
    settings = test::ChannelSettings(View(), scope);
    held = test::ReadPoints(View());
    const TChannelChoice base = test::ReadChoice(View());

    const auto started = std::chrono::steady_clock::now();
    int failures = 0;
    uint64_t k = first;
    for (; k < first + cases && failures < 3 && !pointsLost; ++k) {
        std::seed_seq sequence{seed, static_cast<uint64_t>(GetParam()), k};
        TRandom random(sequence);
        std::string log;
        if (const std::string failure = Case(random, base, log); !failure.empty()) {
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
