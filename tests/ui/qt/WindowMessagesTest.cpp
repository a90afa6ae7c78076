// What the window asks and tells in message boxes when keys are pressed:
// the calibration kit advice of the factory calibration, the refusal of a
// Touchstone export.
#include "ui/qt/MainWindow.h"

#include "calibration/CalKits.h"
#include "calibration/CalKitsModule.h"
#include "calibration/CalibratorModule.h"
#include "model/Range.h"
#include "model/RangeParam.h"
#include "platform/FakeUiServices.h"
#include "platform/Folders.h"
#include "tests/support/TestEnv.h"
#include "tests/ui/qt/ScriptedMainWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zl {
namespace {

// The program's window in the given mode, with a key press as the user's.
struct MessagesWindow : test::ScriptedMainWindow {
    using ScriptedMainWindow::ScriptedMainWindow;
    void Press(Qt::Key key) { test::PressKey(*window, key); }
};

// The kits and the calibrator the factory calibration page works with.
struct CalibrationModules {
    CalibrationModules()
    {
        kits.DataModuleCreate();
        CalKitsModule = &kits;
        CalibratorModule = &calibrator;
    }
    ~CalibrationModules()
    {
        CalibratorModule = nullptr;
        CalKitsModule = nullptr;
    }
    test::FreshHome home;
    TCalKitsModule kits;
    TCalibratorModule calibrator;
};

TEST(WindowMessages, TheFactoryCalibrationAdvisesTheKitInABoxWithoutCaption)
{
    CalibrationModules modules;
    MessagesWindow w({"FactoryMode", "English"});
    ASSERT_NE(modules.kits.Kits->CurrentKitIndex, TCalibratorModule::kFactoryKitIndex);
    w.ui.messageAnswers = {MessageButton::No};
    w.window->ShowPage("bbService");
    w.Press(Qt::Key_F3); // System Calibration
    ASSERT_EQ(test::TopPage(*w.window), w.window->Page("bbFactoryCal"));
    w.Press(Qt::Key_F2); // Open

    ASSERT_EQ(w.ui.messages.size(), 1u);
    const MessageBoxRequest& box = w.ui.messages[0];
    EXPECT_EQ(box.caption, "");
    EXPECT_EQ(box.text, "We recommend using \"Agil. 85032B -M-\" calibration kit.\nContinue the calibration?");
    EXPECT_EQ(box.buttons, (std::vector<MessageButton>{MessageButton::Yes, MessageButton::No}));
    // No ends it there: nothing was measured.
    EXPECT_FALSE(modules.calibrator.GetFactoryCalibration().IsStandardMeasured(CalStdType::Open, 0));
}

TEST(WindowMessages, ARefusedTouchstoneExportIsShownAndWritesNothing)
{
    const struct Case {
        const char* sweep;
        uint8_t type;
        const char* shown; // the error box's text; none when the file is written
    } cases[] = {
        {"power sweep", kSweepPow, "Touchstone export needs a frequency sweep; a power sweep has no frequencies"},
        {"linear sweep", kSweepLin, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sweep);
        MessagesWindow w({"English"});
        w.frm.ChannelRange(0)->SetSweepType(c.type);
        const std::string file = DataSubfolder("Touchstone", true) + "dut.s2p";
        w.ui.fileAnswers = {file};
        w.window->ShowPage("bbSaveAsS2P");
        w.Press(Qt::Key_F4); // Save

        std::vector<std::string> errors;
        for (const FakeUiServices::Shown& shown : w.ui.shown)
            if (shown.kind == "error")
                errors.push_back(shown.text);
        EXPECT_EQ(errors, c.shown ? std::vector<std::string>{c.shown} : std::vector<std::string>{});
        EXPECT_EQ(PathExists(file), c.shown == nullptr);
    }
}

} // namespace
} // namespace zl
