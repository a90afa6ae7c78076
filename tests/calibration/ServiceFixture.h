#pragma once

#include "acquisition/UsbStartup.h"
#include "calibration/CalibrationHost.h"
#include "calibration/CalibratorModule.h"
#include "calibration/SweepHold.h"
#include "model/FakeSweepServices.h"
#include "model/IniRegistry.h"
#include "platform/FakeUiServices.h"
#include "platform/ScriptedModalWait.h"
#include "tests/acquisition/ScannerFixture.h"
#include "tests/acquisition/StartupTables.h"
#include "tests/calibration/SimulatedInstrument.h"
#include "tests/support/ScopedProgramClock.h"
#include "tests/support/TestEnv.h"

#include <optional>

#include <gtest/gtest.h>

namespace zl::test {

// A scanner connected to the simulated instrument (the emulation without
// demo mode, the power meter on its fake sensor library) with the
// instrument's frequency plan, one sweeping and one parked user channel,
// and a calibrator whose procedures borrow the sweep through the progress
// window of tests. The user's first pass is sent but not yet answered.
class ServiceFixture : public ScannerTest, public ICalibrationHost {
protected:
    ServiceFixture()
    {
        MakeScanner(instrument.LinkFactory());
        services.emplace(scanner.get(), &instrument.Meter());
        calibrator.DataModuleCreate();
        calibrator.Host = this;
    }
    // The link threads stop before the instrument goes.
    ~ServiceFixture() override
    {
        services.reset();
        scanner.reset();
    }

    void SetUp() override
    {
        scanner->Connect();
        loop.PumpFor(1000); // the instrument arrives a second after its upload
        ASSERT_TRUE(loop.PumpUntil([this] { return scanner->Connected(); }));
        loop.PumpFor(50);
        instrument.ClearSeen();
        events.clear();
        channel = AddRange(100, 300, 5);
        parked = AddRange(400, 500, 3, false);
        scanner->RebuildScanList();
        scanner->StartSweep(0);
        scanner->OnSweepDone = [this](TFObject*) { events.push_back("user done"); };
    }
    void TearDown() override { calibrator.DataModuleDestroy(); }

    TRange* ActiveRange() override { return channel; }
    TScanner* Scanner() override { return scanner.get(); }
    ModalWait* WaitWindow() override { return &wait; }
    MainLoop* Loop() override { return &loop; }
    UiServices* Dialogs() override { return &ui; }

    // The user's sweep is back as it was before the procedure.
    void ExpectSweepRestored()
    {
        ASSERT_EQ(scanner->Members().size(), 2u);
        EXPECT_TRUE(channel->Enabled());
        EXPECT_FALSE(parked->Enabled());
        ASSERT_EQ(scanner->ScanList().size(), 1u);
        EXPECT_EQ(scanner->ScanList()[0].Range, channel);
        EXPECT_FALSE(TSweepHold::Held());
        events.clear();
        ASSERT_TRUE(scanner->OnSweepDone);
        scanner->OnSweepDone(scanner.get());
        EXPECT_EQ(events, std::vector<std::string>{"user done"});
    }

    std::vector<std::string> Errors() const
    {
        std::vector<std::string> texts;
        for (const auto& shown : ui.shown)
            if (shown.kind == "error")
                texts.push_back(shown.text);
        return texts;
    }

    FreshHome home;
    ScopedProgramClock useClock{clock};
    InstalledSynthPlan plan;
    IniRegistry registry;
    TCalibratorModule calibrator{&registry};
    ScriptedModalWait wait{loop};
    FakeUiServices ui;
    TSimulatedInstrument instrument{loop, sleeper, ModelLoaderIds(device, 0), ModelAppIds(device, 0)};
    std::optional<ScopedSweepServices> services;
    TRange* channel = nullptr;
    TRange* parked = nullptr;
};

} // namespace zl::test
