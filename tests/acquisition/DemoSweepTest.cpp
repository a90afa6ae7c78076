#include "acquisition/Device.h"
#include "acquisition/EmulationBackend.h"
#include "acquisition/EmulationData.h"
#include "acquisition/ScannerModule.h"
#include "model/FakeModelEnvironment.h"
#include "model/PointIndex.h"
#include "model/Range.h"
#include "platform/ManualLoop.h"
#include "tests/acquisition/StartupTables.h"
#include "tests/acquisition/UsbFixture.h"
#include "tests/model/FixtureNetworks.h"
#include "tests/support/ScopedState.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace zl {
namespace {

double Db(const TComplex& v)
{
    return 20 * std::log10(std::abs(v));
}

// The whole chain in demo mode: the emulated instrument behind the link
// threads, the sequencer and the reply processing, on the real frequency
// plan. Pacing is off (the writer's sleeps return at once), the noise starts
// from a fixed seed, and the program's waits run on the manual clock.
class DemoSweepTest : public ::testing::Test {
protected:
    DemoSweepTest()
        : loop(clock), device(true), emulation(loop, sleeper, test::kLoaderIds, test::kAppIds),
          savedBackend(UsbBackend), module(loop, sleeper)
    {
        Device = &device;
        UsbBackend = &emulation;
        emulation.SetNoise(true);
        emulation.SetNoiseSeed(2650);
        module.DataModuleCreate();
    }
    ~DemoSweepTest() override
    {
        module.DataModuleDestroy();
        UsbBackend = savedBackend;
        Device = nullptr;
    }

    test::FreshHome home;
    ManualClock clock;
    test::ScopedProgramClock useClock{clock};
    ManualLoop loop;
    RecordingSleeper sleeper;
    TDevice device;
    TEmulationBackend emulation;
    IUsbBackend* savedBackend;
    test::InstalledSynthPlan plan;
    TScannerModule module;
    int sweeps = 0;

    // Connects as the main window does in demo mode and waits out the
    // connection's own sweep, so that no case counts it as its own.
    void ConnectAndSweepOnce()
    {
        TScanner& scanner = *module.Scanner;
        scanner.OnConnect = [&scanner](TFObject*) { scanner.StartSweep(0); };
        scanner.OnSweepDone = [this](TFObject*) { ++sweeps; };
        scanner.Connect();
        loop.PumpFor(1000);
        ASSERT_TRUE(loop.PumpUntil([&] { return sweeps > 0; }, 60000));
    }

    void Sweep()
    {
        const int before = sweeps;
        module.Scanner->StartSweep(0);
        EXPECT_TRUE(loop.PumpUntil([&] { return sweeps > before; }, 60000));
    }
};

TEST_F(DemoSweepTest, AWholeLinearSweepMeasuresTheEmulationTable)
{
    TScanner& scanner = *module.Scanner;
    auto* range = TFObject::Create<TRange>(&scanner); // 201 points, LIN over the whole range
    range->SetEnabled(true);
    int connects = 0;
    // As the main window does in demo mode.
    scanner.OnConnect = [&](TFObject*) {
        ++connects;
        scanner.StartSweep(0);
    };
    scanner.OnSweepDone = [&](TFObject*) { ++sweeps; };

    scanner.Connect();
    loop.PumpFor(1000); // the emulated instrument arrives a second after its upload
    ASSERT_EQ(connects, 1);
    ASSERT_TRUE(loop.PumpUntil([&] { return sweeps > 0; }, 60000));
    EXPECT_EQ(sweeps, 1);
    EXPECT_EQ(scanner.Sweeping(), kSweepIdle);
    ASSERT_EQ(range->PointCount(), 201);
    for (int i = 0; i < range->PointCount(); ++i)
        ASSERT_GT(std::abs(range->Point(i)->RefValue), 0.5) << i; // every point measured

    // The point nearest 749.65 MHz against the table's levels at its frequency.
    const double target = 749.65;
    int k = FindPointIndex(*range, target);
    if (std::fabs(range->Point(k + 1)->Frequency - target) < std::fabs(range->Point(k)->Frequency - target))
        ++k;
    const TFPoint& p = *range->Point(k);
    EXPECT_NEAR(p.Frequency, target, 6.5 / 2);
    const TEmulatedLevels table = EmulatedLevelsAt(emulation.Tables(), p.Frequency);
    EXPECT_NEAR(Db(p.SParam[1]), table.Lb, 0.05);
    EXPECT_NEAR(Db(p.SParam[0]), table.La, 0.01);
    EXPECT_LT(std::abs(std::polar(1.0, std::arg(p.SParam[0])) - std::polar(1.0, table.Pa)), 0.01); // phase
}

TEST_F(DemoSweepTest, AMatchedPadAtPortOneMovesTransmissionByItsLossAndReflectionByTwice)
{
    FakeModelEnvironment env;
    ScopedModelEnvironment scoped(&env);
    const std::string pad = home.DataFolder() + "pad6.s2p";
    test::WriteNetwork(pad, {0.3, 1300.0}, test::MatchedPad(6.0));

    TScanner& scanner = *module.Scanner;
    auto* range = TFObject::Create<TRange>(&scanner);
    range->SetPoints(21);
    range->SetEnabled(true);
    ASSERT_NO_FATAL_FAILURE(ConnectAndSweepOnce());

    // Each of the emulation's levels, as the point's frequency gives them.
    const struct Case {
        const char* name;
        bool embed;
        double shift; // dB of the pad's loss the data move by
    } cases[] = {{"plain", false, 0.0}, {"embedded", true, -6.0}, {"de-embedded", false, +6.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.embed) {
            range->LoadEmbeddingFile(0, pad);
            range->SetEmbedding(0, true);
        } else if (c.shift > 0) {
            range->SetEmbedding(0, false);
            range->LoadDeembeddingFile(0, pad);
            range->SetDeembedding(0, true);
        }
        Sweep();
        for (int k : {3, 10, 17}) {
            const TFPoint& p = *range->Point(k);
            const TEmulatedLevels table = EmulatedLevelsAt(emulation.Tables(), p.Frequency);
            EXPECT_NEAR(Db(p.SParam[1]), table.Lb + c.shift, 0.05) << p.Frequency;
            EXPECT_NEAR(Db(p.SParam[0]), table.La + 2 * c.shift, 0.02) << p.Frequency;
        }
    }
}

// With averaging on, the fixture simulation is applied to the average of what
// was measured: after a few passes a channel shows what it shows with
// averaging off (within the demo's noise), and its measured average is the
// plain one, whichever simulation is on.
TEST_F(DemoSweepTest, AveragingSettlesOnTheSimulationOfTheMeasuredAverage)
{
    FakeModelEnvironment env;
    ScopedModelEnvironment scoped(&env);
    const std::string line = home.DataFolder() + "line1ns.s2p";
    test::WriteNetwork(line, test::FrequencyGrid(0.3, 1300.0, 5.0), test::MatchedLine(1e-9));

    TScanner& scanner = *module.Scanner;
    auto* range = TFObject::Create<TRange>(&scanner);
    range->SetStartFrequency(1);
    range->SetStopFrequency(1000);
    range->SetEnabled(true);
    ASSERT_NO_FATAL_FAILURE(ConnectAndSweepOnce());
    using Points = std::vector<std::array<TComplex, 2>>;
    auto points = [&](bool measured) {
        Points values;
        for (int i = 0; i < range->PointCount(); ++i)
            values.push_back(measured ? range->Point(i)->MeasuredSParam : range->Point(i)->SParam);
        return values;
    };
    // Fails on the point farthest from `want`, telling both in dB.
    auto expectNear = [&](const Points& got, const Points& want, const char* what) {
        ASSERT_EQ(got.size(), want.size());
        double worst = 0;
        size_t at = 0, k = 0;
        for (size_t i = 0; i < got.size(); ++i)
            for (size_t j = 0; j < 2; ++j)
                if (const double d = std::abs(got[i][j] - want[i][j]); d > worst) {
                    worst = d;
                    at = i;
                    k = j;
                }
        EXPECT_LT(worst, 2e-4) << what << (k == 0 ? " S11" : " S21") << " at "
                               << range->Point(static_cast<int>(at))->Frequency << " MHz: " << Db(got[at][k])
                               << " dB against " << Db(want[at][k]) << " dB";
    };

    Sweep();
    const Points plain = points(false);
    // All three chain with the line embedded at port 2, where it does not
    // undo its de-embedding at port 1.
    const struct Case {
        const char* name;
        bool zconv, deemb;
        int embPort;
    } cases[] = {{"de-embedding", false, true, -1},
                 {"port impedance 75 ohm", true, false, -1},
                 {"embedding", false, false, 0},
                 {"all three", true, true, 1}};
    range->SetZConvValue(0, 75);
    range->LoadDeembeddingFile(0, line);
    for (int port : {0, 1})
        range->LoadEmbeddingFile(port, line);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        range->SetZConversion(c.zconv);
        range->SetDeembedding(0, c.deemb);
        for (int port : {0, 1})
            range->SetEmbedding(port, c.embPort == port);
        range->SetAverageEnabled(false);
        Sweep();
        const Points off = points(false);
        expectNear(points(true), plain, "measured, averaging off:");

        range->SetAverageFactor(4);
        range->SetAverageEnabled(true);
        for (int k = 0; k < 3; ++k) // four passes to the first end of a sweep, then one each
            Sweep();
        expectNear(points(false), off, "averaging 4:");
        expectNear(points(true), plain, "measured average:");
    }
}

// While a pass runs: a setting that leaves every point's frequency shows the
// points as measured at once (none reads as never measured). A fixture
// setting sends the instrument nothing new: the pass runs on to its end with
// it, and the points it had measured stay. The point delay starts the pass
// over, and every point is measured again.
TEST_F(DemoSweepTest, ASettingThatLeavesThePointsKeepsThemWhileSweeping)
{
    FakeModelEnvironment env;
    ScopedModelEnvironment scoped(&env);
    const std::string thru = home.DataFolder() + "thru.s2p";
    test::WriteNetwork(thru, {0.3, 1300.0}, test::Thru());

    TScanner& scanner = *module.Scanner;
    auto* range = TFObject::Create<TRange>(&scanner);
    range->SetPoints(1001);
    range->SetEnabled(true);
    ASSERT_NO_FATAL_FAILURE(ConnectAndSweepOnce());
    range->LoadDeembeddingFile(0, thru);

    const struct Case {
        const char* name;
        std::function<void()> set;
        bool startsOver;
    } cases[] = {
        {"an ideal thru de-embedded", [&] { range->SetDeembedding(0, true); }, false},
        {"port impedance conversion at the system impedance", [&] { range->SetZConversion(true); }, false},
        {"the point delay", [&] { range->SetMeasDelay(0.1); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = sweeps;
        range->CurrentPoint = 0; // where the pass before ended
        scanner.StartSweep(0);
        ASSERT_TRUE(loop.PumpUntil([&] { return range->CurrentPoint > 300; }, 60000));
        ASSERT_EQ(sweeps, before) << "the pass ended before the setting";
        const int reached = range->CurrentPoint;
        std::vector<std::array<TComplex, 2>> measured;
        for (int i = 0; i < range->PointCount(); ++i)
            measured.push_back(range->Point(i)->MeasuredSParam);
        c.set();
        ASSERT_EQ(range->PointCount(), static_cast<int>(measured.size()));
        for (int i = 0; i < range->PointCount(); ++i) {
            const TFPoint& p = *range->Point(i);
            ASSERT_EQ(p.MeasuredSParam, measured[static_cast<size_t>(i)]) << i;
            for (size_t k = 0; k < 2; ++k) {
                ASSERT_GT(std::abs(p.MeasuredSParam[k]), 10 * kFreshPointValue) << i; // measured
                ASSERT_LE(std::abs(p.SParam[k] - p.MeasuredSParam[k]), 1e-12 * std::abs(p.MeasuredSParam[k])) << i;
            }
        }
        // The noise tells each new value from the one kept.
        ASSERT_TRUE(loop.PumpUntil([&] { return sweeps > before; }, 60000));
        for (int i = 0; i < range->PointCount(); ++i) {
            const TFPoint& p = *range->Point(i);
            if (c.startsOver || i > reached) {
                ASSERT_NE(p.MeasuredSParam[0], measured[static_cast<size_t>(i)][0]) << i;
            } else {
                ASSERT_EQ(p.MeasuredSParam[0], measured[static_cast<size_t>(i)][0]) << i;
            }
            const TEmulatedLevels table = EmulatedLevelsAt(emulation.Tables(), p.Frequency);
            ASSERT_NEAR(Db(p.SParam[0]), table.La, 0.02) << p.Frequency;
        }
    }
}

} // namespace
} // namespace zl
