#include "tests/ui/ChannelSettingsDraw.h"
#include "tests/ui/DemoChannelFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

// With averaging running on a continuous sweep of the demo (noise on), a
// setting (calibrations, network files, the correction switches and the
// active channel among them) switched to another value and back, from the
// keys or the bus, leaves, once the average has
// settled again, the trace the channel showed before, within the demo's
// noise: nothing averaged under the other value stays in the average.
//
// ZL_AVERAGING_CASES sets the settings switched per sweep type,
// ZL_ORDER_SEED the seed.
namespace zl {
namespace {

using test::TChoice;
using test::TChannelReading;
using test::TRandom;
using test::TSetting;

constexpr int kFactor = 4;
// The sweeps after which an average restarted at any moment has settled.
constexpr int kSettle = kFactor + 2;

using TBound = std::vector<std::vector<double>>; // per trace and point

// How far the settled average of each trace's SDATa moves by the noise
// alone: the largest move between `readings`, taken over each point's
// neighbours too (the noise changes slowly along the sweep), times a margin.
TBound NoiseBound(const std::vector<TChannelReading>& readings)
{
    constexpr double kMargin = 8.0;
    constexpr size_t kNeighbours = 3;
    TBound bound;
    const TChannelReading& first = readings.front();
    for (size_t t = 0; t < first.size(); ++t) {
        const size_t n = first[t].corrected.size();
        std::vector<double> moved(n, 0.0);
        for (const TChannelReading& r : readings)
            for (size_t k = 0; k < n; ++k)
                moved[k] = std::max(moved[k], std::abs(r[t].corrected[k] - first[t].corrected[k]));
        std::vector<double> b(n, 0.0);
        for (size_t k = 0; k < n; ++k) {
            const size_t lo = k > kNeighbours ? k - kNeighbours : 0;
            const size_t hi = std::min(n - 1, k + kNeighbours);
            b[k] = kMargin * *std::max_element(moved.begin() + static_cast<std::ptrdiff_t>(lo),
                                               moved.begin() + static_cast<std::ptrdiff_t>(hi) + 1);
        }
        bound.push_back(std::move(b));
    }
    return bound;
}

// The first point whose SDATa moved further than its bound, as text.
std::string Moved(const TChannelReading& before, const TChannelReading& after, const TBound& bound)
{
    for (size_t t = 0; t < before.size(); ++t)
        for (size_t k = 0; k < before[t].corrected.size(); ++k) {
            const TComplex a = before[t].corrected[k];
            const TComplex b = after[t].corrected[k];
            if (std::abs(a - b) > bound[t][k] + 1e-9 * std::abs(a)) {
                std::ostringstream text;
                text << "trace " << t + 1 << " point " << k << ": " << a << " before, " << b << " after (noise bound "
                     << bound[t][k] << ")";
                return text.str();
            }
        }
    return {};
}

class AveragingSettlesTest : public test::DemoChannelFixture {
protected:
    // Both channels' traces.
    TChannelReading ReadAveraged()
    {
        TChannelReading both = test::ReadChannel(*MainFrm->GetView(0));
        for (test::TTraceReading& r : test::ReadChannel(*MainFrm->GetView(1)))
            both.push_back(std::move(r));
        return both;
    }
};

TEST_P(AveragingSettlesTest, ASettingSwitchedAndBackLeavesTheSettledAverageAsItWas)
{
    const uint64_t seed = test::EnvNumber("ZL_ORDER_SEED", 2650);
    const uint64_t cases = test::EnvNumber("ZL_AVERAGING_CASES", 8);
    emulation->SetNoise(true);
    Range().SetAverageFactor(kFactor);
    Range().SetAverageEnabled(true);
    Scanner().SetTriggerSource(kTriggerInternal);
    Scanner().SetTriggerMode(kTriggerContinuous);
    std::vector<TChannelReading> settled;
    for (int k = 0; k < 4; ++k) {
        ASSERT_NO_FATAL_FAILURE(Sweeps(kSettle));
        settled.push_back(test::ReadChannel(View()));
    }
    const TBound noise = NoiseBound(settled);

    const test::TDrawScope scope = Scope();
    const std::vector<TSetting> settings = test::ChannelSettings(scope);
    const TChoice base = test::ReadChoice();
    for (uint64_t k = 0; k < cases; ++k) {
        std::seed_seq sequence{seed, static_cast<uint64_t>(GetParam()), k, uint64_t{1}};
        TRandom random(sequence);
        const TSetting& s = settings[std::uniform_int_distribution<size_t>(0, settings.size() - 1)(random)];
        TChoice other = base;
        for (int tries = 0; tries < 10 && !s.differs(other, base); ++tries)
            s.draw(other, random);
        const bool overBus = s.applyOverBus && std::uniform_int_distribution<int>(0, 1)(random) == 1;
        SCOPED_TRACE(s.name + " " + s.text(other) + (overBus ? " over the bus" : "") + " and back (ZL_ORDER_SEED="
                     + std::to_string(seed) + ", case " + std::to_string(k) + ")");
        TChoice model = base;
        for (const TChoice* value : std::initializer_list<const TChoice*>{&other, &base}) {
            const test::TStep step = test::StepTo(s, *value, overBus);
            step.apply();
            step.rule(model);
            if (value == &other) {
                ASSERT_NO_FATAL_FAILURE(Sweeps(2));
            }
        }
        // What a rule refused or replaced on the way, set again.
        for (const test::TStep& repair : test::Repairs(model, base, settings)) {
            repair.apply();
            repair.rule(model);
        }
        ASSERT_EQ(test::ChoiceDifference(test::ReadChoice(), base, settings), "");
        ASSERT_NO_FATAL_FAILURE(Sweeps(kSettle));
        EXPECT_EQ(Moved(settled.front(), test::ReadChannel(View()), noise), "");
    }
}

// A change of what corrects or simulates the points (the user correction
// switched from the keys, the system correction over the bus, another
// calibration loaded from its file, another network file named to a port
// in use) made with averaging running shows at once, on both channels, what
// they settle on after it, and taken back at once what they had settled on: the
// average is of what the receivers read, whatever the correction and the
// simulation, and goes on over both changes.
TEST_P(AveragingSettlesTest, ACorrectionOrNetworkChangedAndBackShowsAtOnceWhatTheAverageSettlesOn)
{
    emulation->SetNoise(true);
    for (int c = 0; c < 2; ++c) {
        MainFrm->GetView(c)->Range().SetAverageFactor(kFactor);
        MainFrm->GetView(c)->Range().SetAverageEnabled(true);
    }
    Scanner().SetTriggerSource(kTriggerInternal);
    Scanner().SetTriggerMode(kTriggerContinuous);
    const std::string folder = home.DataFolder();
    struct TChange {
        const char* name;
        std::function<void()> setUp, there, back;
    };
    const TChange changes[] = {
        {"the user correction switched from the keys", [] {}, [this] { Press("btUserCorrectionClick"); },
         [this] { Press("btUserCorrectionClick"); }},
        {"the system correction switched over the bus", [] {},
         [this] { Put("/SCPI/SYSTem/CORRection", "STATe", false); },
         [this] { Put("/SCPI/SYSTem/CORRection", "STATe", true); }},
        {"a full one-port calibration loaded from its file", [] {},
         [this] { CalibratorModule->LoadUserCalibration(calibrationFiles[test::kCalibrationOnePort]); },
         [this] { CalibratorModule->LoadUserCalibration(calibrationFiles[test::kCalibrationResponse]); }},
        {"another network file named to a port in use", [this] { Range().SetDeembedding(0, true); },
         [folder] { test::LoadNetwork(0, folder, false, 0, test::kNetworkReplaced); },
         [folder] { test::LoadNetwork(0, folder, false, 0, test::kNetworkFirst); }},
    };
    for (const TChange& change : changes) {
        SCOPED_TRACE(change.name);
        change.setUp();
        std::vector<TChannelReading> settled;
        for (int k = 0; k < 4; ++k) {
            ASSERT_NO_FATAL_FAILURE(Sweeps(kSettle));
            settled.push_back(ReadAveraged());
        }
        const TBound noise = NoiseBound(settled);

        change.there();
        const TChannelReading atOnce = ReadAveraged();
        std::vector<TChannelReading> settledThere;
        for (int k = 0; k < 4; ++k) {
            ASSERT_NO_FATAL_FAILURE(Sweeps(kSettle));
            settledThere.push_back(ReadAveraged());
        }
        EXPECT_EQ(Moved(settledThere.front(), atOnce, NoiseBound(settledThere)), "");

        change.back();
        EXPECT_EQ(Moved(settled.back(), ReadAveraged(), noise), "");
        ASSERT_NO_FATAL_FAILURE(Sweeps(kSettle));
        EXPECT_EQ(Moved(settled.back(), ReadAveraged(), noise), "");
    }
}

INSTANTIATE_TEST_SUITE_P(SweepTypes, AveragingSettlesTest,
                         ::testing::Values(kSweepLin, kSweepLog, kSweepSegm, kSweepPow), test::SweepTypeParamName);

} // namespace
} // namespace zl
