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

#include <cmath>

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
};

TEST_F(DemoSweepTest, AWholeLinearSweepMeasuresTheEmulationTable)
{
    TScanner& scanner = *module.Scanner;
    auto* range = TFObject::Create<TRange>(&scanner); // 201 points, LIN over the whole range
    range->SetEnabled(true);
    int connects = 0, sweeps = 0;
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
    int sweeps = 0;
    scanner.OnConnect = [&](TFObject*) { scanner.StartSweep(0); };
    scanner.OnSweepDone = [&](TFObject*) { ++sweeps; };
    scanner.Connect();
    loop.PumpFor(1000);
    // The connection's own sweep ends first, so no case counts it as its own.
    ASSERT_TRUE(loop.PumpUntil([&] { return sweeps > 0; }, 60000));
    auto sweep = [&] {
        const int before = sweeps;
        scanner.StartSweep(0);
        EXPECT_TRUE(loop.PumpUntil([&] { return sweeps > before; }, 60000));
    };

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
        sweep();
        for (int k : {3, 10, 17}) {
            const TFPoint& p = *range->Point(k);
            const TEmulatedLevels table = EmulatedLevelsAt(emulation.Tables(), p.Frequency);
            EXPECT_NEAR(Db(p.SParam[1]), table.Lb + c.shift, 0.05) << p.Frequency;
            EXPECT_NEAR(Db(p.SParam[0]), table.La + 2 * c.shift, 0.02) << p.Frequency;
        }
    }
}

} // namespace
} // namespace zl
