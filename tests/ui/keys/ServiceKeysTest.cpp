/*
 * Runs the service key handlers by name, as a key press would, against a fake instrument and a
 * fake key view. TServiceKeys registers its callbacks in TKeyHandlers; a callback calls the
 * targets, which log the procedure or store a value. The view's states and texts follow only when
 * an update method is called, so the tests call one before reading them. The power response and
 * the memory read are also checked for their order of calls, since they must restore the RF state
 * or resume the sweep afterwards.
 */
#include "ui/keys/ServiceKeys.h"

#include "display/LangModule.h"
#include "platform/FakeUiServices.h"
#include "tests/support/TestEnv.h"
#include "tests/ui/keys/FakeSoftKeyView.h"
#include "ui/keys/KeyHandlers.h"
#include "ui/keys/ServiceTargets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace zl {
namespace {

// A meter, calibrator and synthesizer that log what was called and answer
// as scripted. The meter's setters take only while it is idle, clamped.
class FakeServiceTargets final : public IServiceTargets, public IServiceWindows {
public:
    int MeterType() const override { return type; }
    std::string MeterTypeName() const override { return type == 0 ? "R&S NRP-Z" : "R&S NRVS"; }
    int GpibBoard() const override { return board; }
    int GpibAddress() const override { return address; }
    // Idle is simply the opposite of connected, so connecting is what locks the setters below.
    bool MeterIdle() const override { return !connected; }
    std::string MeterStatusText() const override { return connected ? "Ready" : "Not Ready"; }
    void SetMeterType(int value) override { Take(type, value, 1); }
    void SetGpibBoard(int value) override { Take(board, value, 7); }
    void SetGpibAddress(int value) override { Take(address, value, 31); }
    void ConnectMeter() override { log.push_back("connect"), connected = true; }
    void DisconnectMeter() override { log.push_back("disconnect"), connected = false; }
    // The entry records the RF state at the moment of zeroing, which lets a test prove that the
    // output was switched off beforehand and not merely at some time.
    bool ZeroMeter() override
    {
        log.push_back(rfOff ? "zero (RF off)" : "zero (RF on)");
        if (zeroThrows)
            throw std::runtime_error("sensor gone");
        return zeroWorks;
    }
    bool RFOff() const override { return rfOff; }
    void SetRFOff(bool off) override { rfOff = off; }
    void LinearityCheck() override { log.push_back("linearity"); }
    double Clearance() const override { return clearance; }
    double Nonlinearity() const override { return nonlinearity; }
    void PowerCalibration() override { log.push_back("power calibration"); }
    void ApplyPowerCalibration() override { log.push_back("apply"); }
    void DiscardPowerCalibration() override { log.push_back("discard"); }
    bool PowerCorrectionOff() const override { return correctionOff; }
    void SetPowerCorrectionOff(bool off) override { correctionOff = off; }
    void OscillatorTuningTest() override { log.push_back("tuning test"); }
    void SaveMemory() override { log.push_back("save memory"); }
    void CheckMemory() override { log.push_back("check memory"); }
    void ClearMemory() override { log.push_back("clear memory"); }
    void LoadMemory() override { log.push_back("load memory"); }
    // The result tells whether there is a sweep to stop. Without a scanner nothing is logged and
    // the caller gets false.
    bool StopSweep() override
    {
        if (scanner)
            log.push_back("stop sweep");
        return scanner;
    }
    void RebuildAllRanges() override { log.push_back("rebuild ranges"); }
    void StartSweep() override { log.push_back("start sweep"); }
    int ModelIndex() const override { return model; }
    // 20 MHz with the divider of 2 gives the nominal 10 MHz that the reference key reads with no
    // offset.
    double ReferenceFreq() const override { return 20.0; }
    int ReferenceDivider() const override { return 2; }
    double ReferenceOffsetHz() const override { return offsetHz; }
    // The limit of 100 Hz either way belongs to the target, so a test can tell whether the key
    // passes its value on without a limit of its own.
    void SetReferenceOffsetHz(double hz) override { offsetHz = std::clamp(hz, -100.0, 100.0); }
    bool ReferenceCorrectionEnabled() const override { return refOn; }
    void SetReferenceCorrectionEnabled(bool on) override { refOn = on; }
    // One object plays both interfaces, so instrument calls and window calls share a single log
    // and keep their relative order.
    IServiceWindows& Windows() override { return *this; }
    UiServices* Dialogs() override { return &ui; }
    void ShowSynthesizer() override { log.push_back("synthesizer window"); }
    void ShowNeedleSearch() override { log.push_back("spur window"); }

    int type = 0, board = 0, address = 7, model = 0;
    bool connected = false, rfOff = false, zeroWorks = true, zeroThrows = false, correctionOff = false, refOn = false;
    double clearance = 0, nonlinearity = 0, offsetHz = 0;
    std::vector<std::string> log;
    bool scanner = true;
    FakeUiServices ui;

private:
    // A connected meter drops the value silently; an idle one takes it clamped to 0..highest, so a
    // board of 1000 would be stored as 7.
    void Take(int& field, int value, int highest)
    {
        if (!connected)
            field = std::clamp(value, 0, highest);
    }
};

class ServiceKeysTest : public testing::Test {
protected:
    ServiceKeysTest() { keys.Register(handlers); }

    // The tag carries the choice of a radio key, such as the sensor type. The sender lives only
    // for the duration of the call.
    void Click(const std::string& handler, int tag = 0)
    {
        const TKeySender sender{"", tag};
        handlers.Click(handler)(&sender);
    }
    // An increment callback changes its argument in place, so the local copy is what comes back.
    double Step(double value, int n)
    {
        handlers.Increment("btReferenceValueIncrement")(value, n);
        return value;
    }

    test::FreshHome home;
    FakeServiceTargets targets;
    test::FakeSoftKeyView view;
    TKeyHandlers handlers;
    // Built from the targets and the view, so it has to be declared after them; registration waits
    // for the constructor body, when the handler table exists too.
    TServiceKeys keys{targets, view};
};

TEST_F(ServiceKeysTest, SensorKeysFollowTypeAndState)
{
    // Type 0 is the USB sensor, for which the GPIB keys have no use and stay disabled.
    keys.UpdatePowerMeterButtons();
    EXPECT_EQ(view.checkedTag["bbPowerMeterModel"], 0);
    EXPECT_FALSE(view.enabled["btGpibAddress"]);
    EXPECT_FALSE(view.enabled["btGpibBoard"]);
    EXPECT_EQ(view.subCaptions["btPowerMeter"], "R&S NRP-Z");

    // The tag is the new type, and choosing one also leaves the page.
    Click("btSensorClick", 1);
    EXPECT_EQ(view.log.back(), "return bbPowerMeterModel");
    // Typed values arrive as doubles: 12.9 is truncated to 12, and 1e300 is saturated and then
    // clamped to board 7. NaN has no integer value, and the board still reads 7 after it.
    handlers.SetValue("btGpibAddressSetValue")(12.9);
    handlers.SetValue("btGpibBoardSetValue")(1e300);
    handlers.SetValue("btGpibBoardSetValue")(std::numeric_limits<double>::quiet_NaN());
    keys.UpdatePowerMeterButtons();
    EXPECT_EQ(view.checkedTag["bbPowerMeterModel"], 1);
    EXPECT_TRUE(view.enabled["btGpibAddress"]);
    EXPECT_EQ(view.subCaptions["btGpibAddress"], "12");
    EXPECT_EQ(view.subCaptions["btGpibBoard"], "7");
    EXPECT_EQ(view.titles["bbPowerMeterModel"], "R&S NRVS");
    EXPECT_EQ(handlers.GetValue("btGpibAddressGetValue")(), 12.0);

    // Connected: the sensor page is locked and the state key disconnects.
    Click("btStatusPowerMeterClick");
    keys.UpdatePowerMeterButtons();
    EXPECT_FALSE(view.enabled["btPowerMeter"]);
    EXPECT_EQ(view.subCaptions["btStatusPowerMeter"], "Ready");
    // The choice reaches a connected meter and has no effect, so the type stays 1.
    Click("btSensorClick", 0);
    EXPECT_EQ(targets.type, 1);
    // The same key as before: it picks connecting or disconnecting from the meter's present state.
    Click("btStatusPowerMeterClick");
    keys.UpdatePowerMeterButtons();
    EXPECT_TRUE(view.enabled["btPowerMeter"]);
    EXPECT_EQ(targets.log, (std::vector<std::string>{"connect", "disconnect"}));
}

TEST_F(ServiceKeysTest, PowerResponseFlow)
{
    // Each case stops the flow one stage later. Failed zeroing or a clearance of 0.5 dB ends it
    // with an error before the calibration; a nonlinearity of 1.2 dB only adds a notice to a
    // calibration that ran, and 0.8 dB passes without a message.
    const struct Case {
        const char* name;
        bool zeroWorks;
        double clearance, nonlinearity;
        std::vector<std::string> calls;
        std::vector<std::string> captions, texts;
    } cases[] = {
        {"zeroing fails", false, 0, 0, {"zero (RF off)"}, {"Error!"}, {"Error in Power Sensor Zeroing"}},
        {"clearance",
         true,
         0.5,
         0,
         {"zero (RF off)", "linearity"},
         {"Error!"},
         {"Power Level +3dBm failed\nClearance is 0.5dB"}},
        {"nonlinear",
         true,
         0,
         1.2,
         {"zero (RF off)", "linearity", "power calibration"},
         {"Notice!"},
         {"Nonlinearity is 1.2dB"}},
        {"linear enough", true, 0, 0.8, {"zero (RF off)", "linearity", "power calibration"}, {}, {}},
    };
    for (const Case& k : cases) {
        // Both starting states are needed: zeroing must see RF off either way, yet the output must
        // end as it began, so simply switching it on at the end would fail the second pass.
        for (const bool rfWasOff : {false, true}) {
            // A fresh fake for each pass keeps the log and messages from mixing with those of the
            // pass before.
            FakeServiceTargets t;
            t.zeroWorks = k.zeroWorks;
            t.clearance = k.clearance;
            t.nonlinearity = k.nonlinearity;
            t.rfOff = rfWasOff;
            TServiceKeys service(t, view);
            service.PowerResponse();
            EXPECT_EQ(t.log, k.calls) << k.name;
            std::vector<std::string> captions, texts;
            for (const MessageBoxRequest& m : t.ui.messages) {
                captions.push_back(m.caption);
                texts.push_back(m.text);
            }
            EXPECT_EQ(captions, k.captions) << k.name;
            EXPECT_EQ(texts, k.texts) << k.name;
            EXPECT_EQ(t.rfOff, rfWasOff) << k.name;
        }
    }
}

TEST_F(ServiceKeysTest, RFStateComesBackWhenZeroingThrows)
{
    targets.zeroThrows = true;
    // The exception passes through the handler to its caller, so the RF state has to be restored
    // while it unwinds. Otherwise a lost sensor would leave the output switched off.
    EXPECT_THROW(Click("btPowerCalibrationClick"), std::runtime_error);
    EXPECT_FALSE(targets.rfOff);
    EXPECT_EQ(targets.log, std::vector<std::string>{"zero (RF off)"});
}

TEST_F(ServiceKeysTest, OtherServiceKeysCallTheirProcedure)
{
    Click("btPowerApplyClick");
    Click("btPowerCancelClick");
    // This key flips a stored flag and adds nothing to the log.
    Click("btPowerCorrectionClick");
    EXPECT_TRUE(targets.correctionOff);
    Click("btSynthesizerClick");
    Click("btSearchNeedlesClick");
    Click("btCheckSpacingClick");
    Click("btNewFactoryTestClick");
    Click("btNeedleSearchClick");
    Click("btNoiseNeedleSearchClick");
    // Any later click on the synthesizer key must now be ignored, so the log below holds its
    // window once.
    targets.model = 1; // only the ZL2650 has the synthesizer window
    Click("btSynthesizerClick");
    EXPECT_EQ(targets.log,
              (std::vector<std::string>{"apply", "discard", "synthesizer window", "spur window", "tuning test"}));
    EXPECT_TRUE(targets.ui.messages.empty());

    Click("btOpenFactoryTestClick");
    // Stops here if no dialog was requested, because the next line takes a reference to the first
    // request.
    ASSERT_EQ(targets.ui.fileRequests.size(), 1u);
    const FileDialogRequest& r = targets.ui.fileRequests[0];
    ASSERT_EQ(r.filters.size(), 2u);
    EXPECT_EQ(r.filters[0].pattern, "*.fct");
    EXPECT_EQ(r.filters[1].pattern, "*.*");
    EXPECT_EQ(r.folder, home.DataFolder() + "PerformanceTest/");
    EXPECT_TRUE(r.fileName.empty());
}

TEST_F(ServiceKeysTest, MemoryKeysCallTheCalibratorAndLoadDataReplansAroundTheRead)
{
    const struct Case {
        const char* key;
        bool scanner;
        std::vector<std::string> calls;
    } cases[] = {
        {"btSaveEEPROMClick", true, {"save memory"}},
        {"btCheckEEPROMClick", true, {"check memory"}},
        {"btClearEEPROMClick", true, {"clear memory"}},
        // The band shifts read may move every point: the plan is rebuilt before the sweep resumes.
        {"btLoadEEPROMClick", true, {"stop sweep", "load memory", "rebuild ranges", "start sweep"}},
        {"btLoadEEPROMClick", false, {}},
    };
    for (const Case& c : cases) {
        // The fake is shared by the cases, so calls logged by the case before have to go first.
        targets.log.clear();
        // Without a scanner StopSweep returns false, and the load key then gives up before
        // touching the memory: the last case expects an empty log.
        targets.scanner = c.scanner;
        Click(c.key);
        EXPECT_EQ(targets.log, c.calls) << c.key << (c.scanner ? "" : " without a scanner");
    }
}

TEST_F(ServiceKeysTest, ReferenceKeyReadsAndSetsTheMeasuredFrequency)
{
    auto get = handlers.GetValue("btReferenceValueGetValue");
    auto set = handlers.SetValue("btReferenceValueSetValue");
    // The key works in Hz while the reference is kept in MHz: 20 / 2 = 10 MHz reads as 10e6.
    EXPECT_DOUBLE_EQ(get(), 10e6);
    set(10e6 + 50);
    // What is stored is the typed frequency less the nominal one, here 10000050 - 10000000.
    EXPECT_DOUBLE_EQ(targets.offsetHz, 50);
    set(10e6 + 500);
    // An offset of 500 Hz is asked for and the target holds it at 100.
    EXPECT_DOUBLE_EQ(targets.offsetHz, 100);
    set(std::numeric_limits<double>::infinity());
    EXPECT_DOUBLE_EQ(targets.offsetHz, 100);
    set(10e6 - 12.25);
    EXPECT_DOUBLE_EQ(get(), 10e6 - 12.25);

    Click("btRefOffsetOnClick");
    keys.UpdateRefOffsetButtons();
    // The value is 9999987.75 Hz and is shown rounded to one decimal.
    EXPECT_EQ(view.subCaptions["btReferenceValue"], "9999987.8 Hz");
    EXPECT_EQ(view.subCaptions["btRefOffsetOn"], "ON");
    EXPECT_EQ(view.subCaptions["btRefOffset"], "ON");
    // The offset panel follows the on/off state, and one refresh arranges the layout once.
    EXPECT_TRUE(view.panels["bRefOffset"]);
    EXPECT_EQ(view.arranged, 1);

    set(10e6 + 40);
    Click("btRefOffsetOnClick");
    TLangModule russian;
    russian.UseEnglish = false;
    LangModule = &russian;
    keys.UpdateRefOffsetButtons();
    // Reset before the checks, since the global would otherwise outlive the local object it points
    // at. The texts were already written by the refresh.
    LangModule = nullptr;
    EXPECT_EQ(view.subCaptions["btReferenceValue"], "10000040 Гц");
    // Switching the correction off hides the panel, although the offset of 40 Hz is kept and still
    // shown on the value key.
    EXPECT_FALSE(view.panels["bRefOffset"]);

    // Steps of a tenth of the decade, never below 0.1 Hz, without limits.
    EXPECT_DOUBLE_EQ(Step(10e6, 1), 11e6);
    // A tenth of the decade would be 0.01 here, so the floor of 0.1 applies, and the result lands
    // on a multiple of it: 0.4, not 0.45.
    EXPECT_NEAR(Step(0.35, 1), 0.4, 1e-12);
    // The decade comes from the magnitude, so -9e9 steps by 1e8 and moves further from zero when
    // stepped down.
    EXPECT_DOUBLE_EQ(Step(-9e9, -1), -9.1e9);
}

} // namespace
} // namespace zl
