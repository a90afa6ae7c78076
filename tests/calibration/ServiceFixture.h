#pragma once

#include "calibration/CalibrationHost.h"
#include "calibration/CalibratorModule.h"
#include "calibration/SweepBorrow.h"
#include "model/FakeSweepServices.h"
#include "model/IniRegistry.h"
#include "platform/FakeUiServices.h"
#include "platform/ScriptedModalWait.h"
#include "tests/acquisition/ScannerFixture.h"
#include "tests/acquisition/StartupTables.h"
#include "tests/calibration/SimulatedInstrument.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

namespace zl::test {

// A connected scanner on the simulated instrument with the instrument's
// frequency plan, one sweeping and one parked user channel, and a
// calibrator whose procedures borrow the sweep through the progress window
// of tests.
class ServiceFixture : public ScannerTest, public ICalibrationHost {
protected:
    ServiceFixture()
    {
        calibrator.DataModuleCreate();
        calibrator.Host = this;
    }

    void SetUp() override
    {
        ConnectLink();
        channel = AddRange(100, 300, 5);
        parked = AddRange(400, 500, 3, false);
        scanner->RebuildScanList();
        scanner->StartSweep(0);
        scanner->OnSweepDone = [this](TFObject*) { events.push_back("user done"); };
        link->TakeSent();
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
        EXPECT_FALSE(TSweepBorrow::Active());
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
    InstalledSynthPlan plan;
    IniRegistry registry;
    TCalibratorModule calibrator{&registry};
    ScriptedModalWait wait{loop};
    FakeUiServices ui;
    TSimulatedInstrument instrument{link, loop};
    ScopedSweepServices services{scanner.get(), &instrument};
    TRange* channel = nullptr;
    TRange* parked = nullptr;
};

} // namespace zl::test
