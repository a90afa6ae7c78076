/*
 * Checks that a user calibration survives a trip through a file: it is measured and applied,
 * saved, followed by a preset, loaded back, and the corrected trace must come out the same. The
 * fixture starts the demo program, replaces the emulated instrument's replies with fixed functions
 * of frequency, and gives the test helpers to press keys, wait for sweeps and copy a trace. Time
 * advances by pumping the loop, and an answer to a file dialog has to be queued before the key
 * that opens the dialog.
 */
#include "acquisition/EmulationBackend.h"
#include "acquisition/ScannerModule.h"
#include "calibration/CalibratorModule.h"
#include "model/Range.h"
#include "platform/ScriptedModalWait.h"
#include "tests/ui/DemoApp.h"
#include "ui/MainFrm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <complex>
#include <string>
#include <vector>

namespace zl {
namespace {

// What the emulated instrument reads at port 1 (A) and through to port 2 (B).
TComplex RawReflection(double mhz) { return std::polar(0.5, -0.01 * mhz); }
TComplex RawTransmission(double mhz) { return std::polar(0.3, -0.02 * mhz); }

// The whole program in demo mode on a manual loop, driven through its keys
// and file dialogs.
class CalibrationFileDemoTest : public ::testing::Test, protected test::DemoApp {
protected:
    CalibrationFileDemoTest() { wait.threaded = true; }
    // Stopped here because `wait` is destroyed right after this body, while the program may still
    // refer to it.
    ~CalibrationFileDemoTest() override { Stop(); }

    void SetUp() override
    {
        // A fatal failure here makes the test framework skip the test body, so nothing runs on a
        // program that did not start.
        ASSERT_TRUE(Start(wait));
        emulation->SetReplyModel([](double f) -> std::array<TComplex, 3> {
            return {RawReflection(f), RawTransmission(f), TComplex(1, 0)};
        });
    }

    TRange& Channel() { return *MainFrm->ActiveRange(); }
    void Press(const char* handler)
    {
        const TKeySender key{"", 0};
        MainFrm->KeyHandlers().Click(handler)(&key);
    }

    // Waits for two whole sweeps of the user's channel: the second has
    // every point read with the calibration now in force.
    void SweepTwice()
    {
        TScanner& scanner = *ScannerModule->Scanner;
        int done = 0;
        // The handler in place is still called from the counting one, so the program's own work at
        // the end of a sweep goes on.
        TNotifyEvent saved = scanner.OnSweepDone;
        scanner.OnSweepDone = [&](TFObject* sender) {
            ++done;
            if (saved)
                saved(sender);
        };
        ASSERT_TRUE(loop.PumpUntil(
            [&] {
                loop.PumpFor(20);
                return done >= 2;
            },
            60000));
        scanner.OnSweepDone = saved;
    }
    std::vector<TComplex> Trace(int port)
    {
        std::vector<TComplex> values;
        for (int i = 0; i < Channel().PointCount(); ++i)
            values.push_back(Channel().Point(i)->SParam[static_cast<size_t>(port)]);
        return values;
    }

    ScriptedModalWait wait{loop};
};

TEST_F(CalibrationFileDemoTest, TermsInForceAfterACancelledCollectionComeBackFromTheFileTheyWereSavedIn)
{
    struct Case {
        const char* what;
        const char* measure;
        const char* apply;
        int port;
        bool state; // a state file with its calibration, else a ".cal" file
    } cases[] = {
        {"response open, calibration file", "btRespOpenClick", "btRespOpenApplyClick", 0, false},
        {"response thru, calibration file", "btRespThruClick", "btRespThruApplyClick", 1, false},
        {"response open, state file", "btRespOpenClick", "btRespOpenApplyClick", 0, true},
        {"response thru, state file", "btRespThruClick", "btRespThruApplyClick", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = home.DataFolder() + (c.state ? "rc2.cfg" : "rc2.cal");
        // The four cases share one running program, so each begins with a preset.
        Press("btApplyPresetClick");
        Press(c.measure);
        Press(c.apply);
        ASSERT_NE(CalibratorModule->CalibrationInfoText(c.port), "");
        // An Open at other points, then cancelled: the old terms stay in force.
        Channel().SetPoints(401);
        Press("btRespOpenClick");
        Press("btCalCancelClick");
        SweepTwice();
        const std::vector<TComplex> saved = Trace(c.port);
        const std::string tag = CalibratorModule->CalibrationInfoText(c.port);
        ASSERT_EQ(saved.size(), 401u);
        const double mhz = Channel().Point(200)->Frequency;
        const TComplex raw = c.port == 0 ? RawReflection(mhz) : RawTransmission(mhz);
        // Without this check the comparison below could pass with no correction at all, since two
        // raw traces would agree as well. Raw magnitudes are 0.5 and 0.3, so 0.1 is a clear shift.
        ASSERT_GT(std::abs(saved[200] - raw), 0.1) << "the trace is corrected";

        ui.fileAnswers.push_back(path);
        Press(c.state ? "btStateCalibrationSaveClick" : "btCalibrationSaveClick");
        Press("btApplyPresetClick");
        Channel().SetPoints(401);
        // Drops what was shown up to now, so that the check at the end of the loop judges the
        // recall and the sweeps after it.
        ui.shown.clear();
        ui.fileAnswers.push_back(path);
        Press(c.state ? "btStateCalibrationRecallClick" : "btRecallCalibrationClick");
        SweepTwice();

        const std::vector<TComplex> loaded = Trace(c.port);
        ASSERT_EQ(loaded.size(), saved.size());
        double worst = 0.0;
        for (size_t i = 0; i < saved.size(); ++i)
            worst = std::max(worst, std::abs(loaded[i] - saved[i]));
        // Leaves room for rounding, not for terms interpolated or lost on the way.
        EXPECT_LT(worst, 1e-9);
        EXPECT_EQ(CalibratorModule->CalibrationInfoText(c.port), tag);
        for (const auto& shown : ui.shown)
            EXPECT_TRUE(shown.kind == "open") << shown.kind << ": " << shown.text;
    }
}

} // namespace
} // namespace zl
