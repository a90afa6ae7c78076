#include "acquisition/ScannerModule.h"
#include "acquisition/SynthesizerZL2650.h"
#include "calibration/CalKit.h"
#include "calibration/CalKitsModule.h"
#include "calibration/CalStd.h"
#include "calibration/CalStream.h"
#include "calibration/CalibratorModule.h"
#include "display/LangModule.h"
#include "display/ViewProperties.h"
#include "display/plane/DrawingPlane.h"
#include "display/plane/TraceTitle.h"
#include "model/FastIni.h"
#include "model/ModeFlags.h"
#include "model/Range.h"
#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/ExceptionGuard.h"
#include "platform/FakeUiServices.h"
#include "platform/Folders.h"
#include "platform/ProgramClock.h"
#include "tests/calibration/OlderCalStream.h"
#include "tests/model/FixtureNetworks.h"
#include "tests/support/TestEnv.h"
#include "tests/ui/AppHarness.h"
#include "traces/LimitLine.h"
#include "traces/Marker.h"
#include "traces/MarkerList.h"
#include "traces/MeasMode.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/MemoryList.h"
#include "traces/RangeView.h"
#include "traces/RippleLine.h"
#include "traces/TraceFormat.h"
#include "ui/keys/SoftKeyTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <numbers>
#include <optional>
#include <random>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

namespace zl {
namespace {

// The whole program in user mode without screen or instrument.
class StateFileTest : public ::testing::Test, public test::AppHarness {
protected:
    StateFileTest() : AppHarness(&ui), savedFlags_(GetModeFlags())
    {
        SetModeFlags({});
        SetProgramClock(&clock);
        clock.SetWall({2026, 3, 9, 14, 5, 0, 0});
    }
    ~StateFileTest() override
    {
        Stop();
        SetProgramClock(nullptr);
        SetModeFlags(savedFlags_);
    }

    TMainFrm& Frm() { return *MainFrm; }
    TScanner& Scanner() { return *ScannerModule->Scanner; }
    TRangeView& Channel(int i) { return *MainFrm->GetView(i); }
    TCalibr& UserCal() { return CalibratorModule->GetUserCalibration(); }
    std::string StateFolder() const { return home.DataFolder() + "State/"; }
    std::string StateText(const std::string& name) const { return test::ReadText(StateFolder() + name); }

    void Calibrate()
    {
        CalibrateUserSet(Channel(0).Range());
        ASSERT_TRUE(UserCal().ErrorTerms);
    }
    // What the user set makes of one reading: the set's fingerprint.
    TComplex Corrected()
    {
        TComplex reflection(0.3, -0.2), transmission;
        UserCal().CorrectPoint(0, reflection, transmission, -1, 500.0);
        return reflection;
    }

    // De-embedding of port 1 and embedding of port 2 of channel 0 on, each
    // with a pad in FixtureSim named bare, as "tmpnet" and "tmpemb".
    void SwitchNetworksOn()
    {
        std::filesystem::create_directories(NetworkFolder());
        test::WriteNetwork(NetworkFolder() + "tmpnet.s2p", {0.3, 1300.0}, test::MatchedPad(3));
        test::WriteNetwork(NetworkFolder() + "tmpemb.s2p", {0.3, 1300.0}, test::MatchedPad(6));
        TRange& range = Channel(0).Range();
        range.LoadDeembeddingFile(0, "tmpnet");
        range.SetDeembedding(0, true);
        range.LoadEmbeddingFile(1, "tmpemb");
        range.SetEmbedding(1, true);
    }
    std::string NetworkFolder() const { return home.DataFolder() + "FixtureSim/"; }
    // The message on both networks gone, in either language, and how a
    // switch reads off then.
    struct GoneNetworks {
        bool english;
        std::string told;
        std::string off;
    };
    std::vector<GoneNetworks> GoneNetworksCases() const
    {
        const std::string files = NetworkFolder() + "tmpnet.s2p\n" + NetworkFolder() + "tmpemb.s2p";
        return {
            {true, "inform: The network files could not be read, and de-embedding or embedding with them is off:\n" + files,
             "OFF"},
            {false,
             "inform: Не удалось прочитать файлы цепей, исключение или включение цепи с ними отключено:\n" + files,
             "Откл."},
        };
    }

    test::FreshHome home;
    FakeUiServices ui;

private:
    ModeFlags savedFlags_;
};

TEST_F(StateFileTest, AfterPresetTheFileBeginsWithTheTopLevelAndTheFirstRangeByteForByte)
{
    Start();
    Calibrate();
    Frm().SetSaveType(1);
    // Settings a linear sweep does not compare must return to their defaults too.
    RangeParam hidden;
    hidden.MinPower = -30.0;
    hidden.FixedFreq = 100.0;
    hidden.FOMDivider[0] = 3;
    Channel(0).Range().ApplyParams(true, {}, hidden);
    Frm().Preset(); // also drops the calibration and the save type
    Frm().SaveState("preset");
    const std::string expected =
        "[ScannerModule]\r\n"
        "VelocityFactor=1\r\n"
        "CableLoss=0\r\n"
        "MetricSystem=0\r\n"
        "\r\n"
        "[Network analyzer]\r\n"
        "TriggerMode=2\r\n"
        "ChannelLayout=0\r\n"
        "ChannelCount=1\r\n"
        "ActiveViewIndex=0\r\n"
        "DisableRFOut=0\r\n"
        "RefCorrection=0\r\n"
        "RefCorrectionEnable=0\r\n"
        "TouchType=0\r\n"
        "S1PPort=0\r\n"
        "TouchFormat=0\r\n"
        "PrintInverted=1\r\n"
        "PrintTime=1\r\n"
        "Left=100\r\n"
        "Top=50\r\n"
        "Width=800\r\n"
        "Height=600\r\n"
        "SaveType=0\r\n"
        "DisableUserCal=0\r\n"
        "\r\n"
        "[RangeView0Range]\r\n"
        "NPoints=201\r\n"
        "SweepMode=0\r\n"
        "CommonIFBW=10000\r\n"
        "MinFrequency=0.3\r\n"
        "MaxFrequency=1300\r\n"
        "OutputPower=-10\r\n"
        "PowerSlope=0\r\n"
        "MinPower=-55\r\n"
        "MaxPower=3\r\n"
        "FixedFreq=650.15\r\n"
        "CommonDelay=0\r\n"
        "FOMState=0\r\n"
        "FOMOffset0=0\r\n"
        "FOMOffset1=0\r\n"
        "FOMMultiplier0=1\r\n"
        "FOMMultiplier1=1\r\n"
        "FOMDivider0=1\r\n"
        "FOMDivider1=1\r\n"
        "FOMAdjust=0\r\n"
        "FOMAdjPort=0\r\n"
        "FOMAdjValue0=0\r\n"
        "FOMAdjValue1=0\r\n"
        "FOMAutoAdjust=0\r\n"
        "FOMAdjPeriod=2\r\n"
        "SegmentListPower=0\r\n"
        "SegmentListIFBW=0\r\n"
        "SegmentListDelay=0\r\n"
        "SegmentCenterPriority=0\r\n"
        "SegmentCount=1\r\n"
        "SegmentStart0=0.3\r\n"
        "SegmentStop0=0.3\r\n"
        "SegmentPoints0=2\r\n"
        "SegmentIFBW0=10000\r\n"
        "SegmentDelay0=0\r\n"
        "SegmentOutPower0=-10\r\n"
        "ZConvEnabled=0\r\n"
        "ZConvValue0=50\r\n"
        "ZConvValue1=50\r\n"
        "DeembEnabled0=0\r\n"
        "DeembEnabled1=0\r\n"
        "DeembFile0=\r\n"
        "DeembFile1=\r\n"
        "EmbEnabled0=0\r\n"
        "EmbEnabled1=0\r\n"
        "EmbFile0=\r\n"
        "EmbFile1=\r\n"
        "AverageFactor=10\r\n"
        "AverageEnabled=0\r\n"
        "\r\n"
        "[RangeView0]\r\n";
    const std::string text = StateText("preset.cfg");
    EXPECT_EQ(text.substr(0, expected.size()), expected);
    EXPECT_EQ(text.find("CalibrationData"), std::string::npos);
    EXPECT_EQ(text.find("[Synth2650]"), std::string::npos) << "only in service mode";
    EXPECT_NE(text.find("[RangeView3Range]"), std::string::npos) << "every channel, shown or not";
    EXPECT_NE(text.find("[ViewProperties]"), std::string::npos);
}

TEST_F(StateFileTest, SaveTypeKeywordsAndNumbers)
{
    Start();
    const struct {
        const char* text;
        int type; // -1: refused
    } cases[] = {{"STAT", 0}, {"cst", 1}, {"DSTATE", 0}, {"cdst", 1}, {"Stateful", 0},
                 {"X", -1},   {"ST", -1}, {"", -1},      {"CDS", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Frm().SaveType = 1 - std::max(c.type, 0);
        const int before = Frm().SaveType;
        if (c.type < 0) {
            try {
                Frm().SetSaveTypeText(c.text);
                ADD_FAILURE() << "accepted";
            } catch (const AbortError& e) {
                EXPECT_EQ(e.code(), 205);
                EXPECT_EQ(e.text(), "Invalid save type specifier");
            }
            EXPECT_EQ(Frm().SaveType, before);
        } else {
            Frm().SetSaveTypeText(c.text);
            EXPECT_EQ(Frm().SaveType, c.type);
            EXPECT_EQ(Frm().GetSaveTypeText(), c.type == 1 ? "CST" : "STAT");
        }
    }
    const std::pair<int, int> numbers[] = {{3, 1}, {2, 0}, {1, 1}, {4, 1}, {-1, 1}, {0, 0}};
    for (const auto& [type, stored] : numbers) {
        Frm().SetSaveType(type);
        EXPECT_EQ(Frm().SaveType, stored) << type;
    }
}

TEST_F(StateFileTest, TheCalibrationGoesWithSaveTypeOneOrAnyFileNamedLastCfg)
{
    Start();
    Calibrate();
    const TComplex corrected = Corrected();
    ASSERT_NE(corrected, TComplex(0.3, -0.2));
    MakeFolders(home.Root() + "elsewhere");
    const struct {
        std::string name;
        int saveType;
        std::string path;
        bool carries;
    } cases[] = {
        {"plain", 0, StateFolder() + "plain.cfg", false},
        {"both", 1, StateFolder() + "both.cfg", true},
        {"LAST", 0, StateFolder() + "LAST.cfg", true},
        {home.Root() + "elsewhere/last.Cfg", 0, home.Root() + "elsewhere/last.Cfg", true},
        {"kept.txt", 1, StateFolder() + "kept.txt", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Frm().SetSaveType(c.saveType);
        Frm().SaveState(c.name);
        const std::string text = test::ReadText(c.path);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.find("CalibrationData=") != std::string::npos, c.carries);
    }

    // Type 0 does not read it from an ordinary file, but the recall drops
    // the calibration in use all the same.
    Frm().SetSaveType(0);
    Frm().RecallState("both");
    EXPECT_FALSE(UserCal().ErrorTerms);
    Frm().SetSaveType(1);
    Frm().RecallState("both");
    ASSERT_TRUE(UserCal().ErrorTerms);
    EXPECT_EQ(Corrected(), corrected);
    Frm().RecallState("plain");
    EXPECT_FALSE(UserCal().ErrorTerms);
    Frm().SetSaveType(0);
    Frm().RecallState(home.Root() + "elsewhere/last.Cfg");
    ASSERT_TRUE(UserCal().ErrorTerms);
    EXPECT_EQ(Corrected(), corrected);

    // A folder that does not exist fails loudly.
    EXPECT_THROW(Frm().SaveState(home.Root() + "missing/state"), FileError);
}

TEST_F(StateFileTest, ARecallKeyWhoseFileBringsNoCorrectionSaysSo)
{
    Start();
    Calibrate();
    Frm().SetSaveType(1);
    Frm().SaveState("good");
    ASSERT_TRUE(UserCal().SaveToFile(StateFolder() + "good.cal"));
    // Terms whose header names a sweep they do not fit, as an earlier
    // program wrote them after a collection at other settings.
    CalStreamContent content;
    ASSERT_EQ(DecodeCalStream(UserCal().WriteCalStream(), content), CalStreamStatus::Accepted);
    content.Params.NPoints = 401;
    const std::vector<uint8_t> unfit = EncodeCalStream(content);
    WriteFileAtomic(StateFolder() + "unfit.cal", std::string(unfit.begin(), unfit.end()));
    Frm().SaveState("unfit");
    {
        TFastIni ini(StateFolder() + "unfit.cfg");
        ini.WriteBinaryStream("Network analyzer", "CalibrationData", unfit);
        ini.UpdateFile();
    }
    // A method no code names: refused as a damaged stream is.
    ASSERT_EQ(DecodeCalStream(UserCal().WriteCalStream(), content), CalStreamStatus::Accepted);
    content.Method[0] = 255;
    Frm().SaveState("unknown");
    {
        TFastIni ini(StateFolder() + "unknown.cfg");
        ini.WriteBinaryStream("Network analyzer", "CalibrationData", EncodeCalStream(content));
        ini.UpdateFile();
    }
    Frm().SetSaveType(0);
    Frm().SaveState("plain");

    const struct {
        const char* file;
        const char* key;
        bool english;
        const char* told; // nothing when the file brings its correction
    } cases[] = {
        {"good.cal", "btRecallCalibrationClick", true, nullptr},
        {"good.cfg", "btStateCalibrationRecallClick", true, nullptr},
        {"unfit.cal", "btRecallCalibrationClick", true, " brings no calibration correction."},
        {"unfit.cfg", "btStateCalibrationRecallClick", true, " brings no calibration correction."},
        {"plain.cfg", "btStateCalibrationRecallClick", true, " brings no calibration correction."},
        {"unknown.cfg", "btStateCalibrationRecallClick", true, " brings no calibration correction."},
        {"unfit.cal", "btRecallCalibrationClick", false, " не содержит калибровочной коррекции."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Calibrate();
        LangModule->UseEnglish = c.english;
        ui.shown.clear();
        const std::string path = StateFolder() + c.file;
        ui.fileAnswers.push_back(path);
        const TKeySender sender{"", 0};
        Frm().KeyHandlers().Click(c.key)(&sender);
        LangModule->UseEnglish = true;

        std::vector<std::string> told;
        for (const auto& shown : ui.shown)
            if (shown.kind != "open")
                told.push_back(shown.kind + ": " + shown.text);
        if (c.told) {
            EXPECT_FALSE(UserCal().ErrorTerms);
            EXPECT_EQ(UserCal().GetMethodTag(0), "");
            const std::string file = c.english ? "inform: The file " : "inform: Файл ";
            EXPECT_EQ(told, std::vector<std::string>{file + path + c.told});
        } else {
            EXPECT_TRUE(UserCal().ErrorTerms);
            EXPECT_EQ(told, std::vector<std::string>{});
        }
    }
}

// Save Calibration with no calibration in force says so, in the
// interface's language, and asks for no file name, so asks no replace
// question either: a file of the name stays as it was and none is made. On
// a calibration cleared, and after a Recall Calibration of an older-format
// file whose methods are none.
TEST_F(StateFileTest, SavingNoCalibrationSaysSoAndWritesNothing)
{
    Start();
    std::filesystem::create_directories(StateFolder());
    const std::string kept = StateFolder() + "kept.cal";
    Calibrate();
    ASSERT_TRUE(UserCal().SaveToFile(kept));
    const std::string before = test::ReadText(kept);
    CalStreamContent unnamed = test::OlderCalStream([](ExItems& item, int) { item.ER[0] = TComplex(2, 0); });
    unnamed.Method = {CalMethod::None, CalMethod::None};
    const std::vector<uint8_t> stream = EncodeCalStream(unnamed);
    test::WriteText(StateFolder() + "unnamed.cal", std::string(stream.begin(), stream.end()));

    const struct {
        const char* name;
        bool recall; // the older file recalled, else the calibration cleared
        const char* file;
        bool english;
        const char* told;
    } cases[] = {
        {"cleared, a new name", false, "new.cal", true, "inform: There is no calibration to save."},
        {"cleared, over a file", false, "kept.cal", true, "inform: There is no calibration to save."},
        {"the older file recalled, over a file", true, "kept.cal", true, "inform: There is no calibration to save."},
        {"the older file recalled, Russian", true, "kept.cal", false, "inform: Нет калибровки для сохранения."},
    };
    const TKeySender sender{"", 0};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Calibrate();
        CalibratorModule->ClearUserCalibration();
        if (c.recall) {
            ui.fileAnswers = {StateFolder() + "unnamed.cal"};
            Frm().KeyHandlers().Click("btRecallCalibrationClick")(&sender);
        }
        ASSERT_FALSE(UserCal().ErrorTerms);
        ui.shown.clear();
        ui.fileRequests.clear();
        ui.fileAnswers = {StateFolder() + c.file};
        LangModule->UseEnglish = c.english;
        Frm().KeyHandlers().Click("btCalibrationSaveClick")(&sender);
        LangModule->UseEnglish = true;

        EXPECT_TRUE(ui.fileRequests.empty());
        std::vector<std::string> told;
        for (const auto& shown : ui.shown)
            told.push_back(shown.kind + ": " + shown.text);
        EXPECT_EQ(told, std::vector<std::string>{c.told});
        EXPECT_FALSE(FileExists(StateFolder() + "new.cal"));
        EXPECT_EQ(test::ReadText(kept), before);
    }
}

// The network files a recalled state names are gone: the switches read off
// on the keys and in the trace's title, and the recall key names the files
// once, in the interface's language; the files back, both are on again.
TEST_F(StateFileTest, ARecalledStateWhoseNetworkFilesAreGoneHasTheirSwitchesOffAndNamesTheFiles)
{
    Start();
    const std::string deemb = NetworkFolder() + "tmpnet.s2p", emb = NetworkFolder() + "tmpemb.s2p";
    SwitchNetworksOn();
    TRange& range = Channel(0).Range();
    Frm().SaveState("fixture");
    // The preset before each recall makes the trace anew.
    auto title = [&] { return ComposeTagGroup(TagsOf(*Channel(0).Measurements().GetMeasurement(0))); };

    auto recall = [&](bool english) {
        Frm().Preset();
        ui.shown.clear();
        LangModule->UseEnglish = english;
        ui.fileAnswers.push_back(StateFolder() + "fixture.cfg");
        const TKeySender sender{"", 0};
        Frm().KeyHandlers().Click("btRecallSetupClick")(&sender);
        std::vector<std::string> told;
        for (const auto& shown : ui.shown)
            if (shown.kind != "open")
                told.push_back(shown.kind + ": " + shown.text);
        return told;
    };
    auto expectSwitches = [&](bool on, const std::string& shown) {
        EXPECT_EQ(range.GetDeembedding(0), on);
        EXPECT_EQ(range.GetEmbedding(1), on);
        for (const char* key : {"btDeembPort1On", "btEmbPort2On", "btDeEmbedding", "btEmbedding"})
            EXPECT_EQ(view.keySubCaptions[key], shown) << key;
        // A name kept without its network reads as no network, as on the bus.
        EXPECT_EQ(view.keySubCaptions["btDeembPort1File"], on ? "tmpnet" : "-");
        EXPECT_EQ(view.keySubCaptions["btEmbPort2File"], on ? "tmpemb" : "-");
        EXPECT_EQ(title(), on ? "Emb Dmb" : "");
    };

    for (const std::string& file : {deemb, emb})
        std::filesystem::rename(file, file + ".away");
    for (const auto& c : GoneNetworksCases()) {
        SCOPED_TRACE(c.english ? "English" : "Russian");
        EXPECT_EQ(recall(c.english), std::vector<std::string>{c.told});
        expectSwitches(false, c.off);
        LangModule->UseEnglish = true;
    }
    // The bus's recall tells nothing and gives the same switches.
    Frm().Preset();
    ui.shown.clear();
    Frm().RecallState("fixture");
    EXPECT_TRUE(ui.shown.empty());
    expectSwitches(false, "OFF");

    // One file back: one switch on, the other file named alone.
    std::filesystem::rename(deemb + ".away", deemb);
    EXPECT_EQ(recall(true),
              std::vector<std::string>{
                  "inform: The network file could not be read, and de-embedding or embedding with it is off:\n" +
                  emb});
    EXPECT_TRUE(range.GetDeembedding(0));
    EXPECT_FALSE(range.GetEmbedding(1));
    EXPECT_EQ(view.keySubCaptions["btEmbPort2On"], "OFF");
    EXPECT_EQ(title(), "Dmb");

    std::filesystem::rename(emb + ".away", emb);
    EXPECT_EQ(recall(true), std::vector<std::string>{});
    expectSwitches(true, "ON");
}

TEST_F(StateFileTest, ATwoChannelSetUpWithSegmentsTracesAndMemoriesComesBackWhole)
{
    Start();
    Frm().SetChannelLayout(1);
    Frm().SetChannelCount(2);
    Frm().SetActiveChannel(1);
    const TSegments table = {{10.0, 20.0, 11, 1000, 1.5, -12.0}, {30.0, 400.0, 51, 300, 0.0, -20.0}};
    RangeParam segm;
    segm.SweepMode = kSweepSegm;
    segm.SegmentListIFBW = true;
    segm.MinPower = -33.0; // not shown by a segment sweep, yet kept
    Channel(0).Range().ApplyParams(true, table, segm);
    TMeasureList& traces = Channel(1).Measurements();
    traces.AddMeasurement(kMeasS21, kFormatPhase);
    traces.AddMeasurement(kMeasS21, kFormatLogMag);
    ASSERT_EQ(traces.MeasurementCount(), 3);
    traces.GetMeasurement(1)->Memories()->Memorize();
    traces.GetMeasurement(1)->Memories()->Memorize();
    Channel(1).Range().SetPoints(51);
    Channel(1).SetMeasCaption("DUT 7");
    Frm().VelocityFactor = 0.66;
    Frm().DistanceUnit = 1;
    Frm().CableLoss = 0.25;
    Frm().TouchType = 1;
    Frm().TouchFormat = 2;
    Frm().PrintTime = false;
    view.windowBounds = {10, 20, 1010, 720};
    Scanner().SetTriggerMode(kTriggerHold);
    Scanner().SetRFOff(true);
    ViewProperties->SetDataWidth(3.0);
    SynthesizerZL2650->SetReferenceOffsetHz(2.5);
    CalibratorModule->SetUserCorrectionOff(true);
    Frm().SaveState("two");
    const std::string saved = StateText("two.cfg");

    Frm().Preset();
    Scanner().SetRFOff(false);
    ViewProperties->SetDefaults();
    SynthesizerZL2650->SetReferenceOffsetHz(0.0);
    view.windowBounds = {0, 0, 640, 480};
    Frm().RecallState("two");

    EXPECT_EQ(Frm().ChannelLayout, 1);
    EXPECT_EQ(Frm().ChannelCount, 2);
    EXPECT_EQ(Frm().ActiveViewIndex, 1);
    EXPECT_EQ(Channel(0).Range().Segments(), table);
    EXPECT_EQ(Channel(0).Range().Params().MinPower, -33.0);
    EXPECT_EQ(Channel(1).Measurements().MeasurementCount(), 3);
    EXPECT_EQ(Channel(1).Measurements().GetMeasurement(1)->Memories()->MemoryCount(), 2);
    EXPECT_EQ(Scanner().TriggerMode(), kTriggerHold);
    EXPECT_TRUE(Scanner().RFOff());
    EXPECT_EQ(view.windowBounds, (TRect{10, 20, 1010, 720}));
    EXPECT_EQ(Frm().S1PPort, 0);
    // Saving again gives the same file to the byte.
    Frm().SaveState("again");
    EXPECT_EQ(StateText("again.cfg"), saved);
}

TEST_F(StateFileTest, ARecallWhileTheSweepHoldsShowsTheChannelsPointsAtOnce)
{
    Start();
    Scanner().SetTriggerMode(kTriggerHold);
    TMeasureList& traces = Channel(0).Measurements();
    traces.AddMeasurement(kMeasS21, kFormatSmithRX);
    traces.AddMeasurement(kMeasS11, kFormatSwr);
    traces.GetMeasurement(2)->Memories()->Memorize();
    Frm().SaveState("held");
    Frm().RecallState("held");

    // No point arrives: each trace must already show what its channel's
    // points give in its format, not the zeros it was loaded with.
    ASSERT_EQ(traces.MeasurementCount(), 3);
    const int points = Channel(0).Range().PointCount();
    for (int t = 0; t < 3; ++t) {
        SCOPED_TRACE(t);
        TMeasurement& trace = *traces.GetMeasurement(t);
        const std::vector<TComplex> shown(trace.DisplayData().begin(), trace.DisplayData().end());
        ASSERT_EQ(shown.size(), static_cast<size_t>(points));
        trace.RecalculateAll();
        EXPECT_TRUE(std::equal(shown.begin(), shown.end(), trace.DisplayData().begin()));
    }
    // An SWR of unmeasured points is 1, never 0.
    EXPECT_NEAR(traces.GetMeasurement(2)->ValueAt(0), 1.0, 1e-6);
}

TEST_F(StateFileTest, AHostileFileEndsInValidValues)
{
    Start();
    Calibrate();
    MakeFolders(StateFolder());
    test::WriteText(StateFolder() + "Last.cfg",
                    "[ScannerModule]\r\nVelocityFactor=nan\r\nCableLoss=inf\r\nMetricSystem=263\r\n"
                    "[Network analyzer]\r\nTriggerMode=258\r\nChannelLayout=-5\r\nChannelCount=2000000000\r\n"
                    "ActiveViewIndex=99\r\nRefCorrection=1e300\r\nTouchType=9\r\nTouchFormat=-1\r\n"
                    "Left=nan\r\nTop=-2147483648\r\nWidth=0\r\nHeight=2147483647\r\n"
                    "CalibrationData=ZZZZ0102\r\n"
                    "[RangeView0Range]\r\nNPoints=2000000000\r\nSweepMode=200\r\nCommonIFBW=0\r\n"
                    "FOMDivider0=0\r\nZConvValue0=-50\r\nSegmentCount=2000000000\r\nCommonDelay=-3\r\n"
                    "[RangeView0]\r\nCountMeasurement=1000000000\r\nActiveMeasurement=-7\r\nDivisions=0\r\n"
                    "[RangeView0Measurement0]\r\nMeasMode=99\r\nTraceFormat=1000\r\nTraceCount=1000000000\r\n"
                    "CountMarker=1000000000\r\nActiveMarker=12345\r\nEnableReference=1\r\nBoundsLeft=2000000000\r\n"
                    "StatRange=1\r\nStatStart=15\r\nStatStop=15\r\nSegmentCount=2000000000\r\nRippleSegmentCount=1\r\n"
                    "[RangeView0Measurement0Marker0]\r\nTag=99\r\nRelativeX=nan\r\nMarkerSearch=300\r\n"
                    "[RangeView0Measurement0MemoryTrace0]\r\nNPoints=2000000000\r\nRawData=0102\r\n"
                    "[ViewProperties]\r\nDataWidth=0\r\nValueDigits=-3\r\n[Font]\r\nSize=100000\r\n");
    const auto started = std::chrono::steady_clock::now();
    Frm().RecallState("Last");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("hostile state recalled in %.3f s\n", seconds);

    EXPECT_EQ(Frm().VelocityFactor, 1.0);
    EXPECT_EQ(Frm().CableLoss, 0.0);
    EXPECT_EQ(Frm().DistanceUnit, 263 & 0xFF); // as read, in its 8 bits
    EXPECT_EQ(Frm().TouchType, 9); // as read: an export refuses them
    EXPECT_EQ(Frm().TouchFormat, -1);
    EXPECT_EQ(Frm().ChannelLayout, 0);
    EXPECT_EQ(Frm().ChannelCount, 1);
    EXPECT_EQ(Frm().ActiveViewIndex, 0);
    EXPECT_LE(Scanner().TriggerMode(), kTriggerContinuous);
    EXPECT_GE(view.windowBounds.Width(), 320);
    EXPECT_LE(view.windowBounds.Height(), 32767);
    EXPECT_FALSE(UserCal().ErrorTerms);
    const TRange& range = Channel(0).Range();
    EXPECT_EQ(range.Params().NPoints, kMaxPoints);
    EXPECT_EQ(range.Params().SweepMode, kSweepLin);
    EXPECT_EQ(range.Params().CommonIFBW, kMinIFBandwidth);
    EXPECT_EQ(range.Params().FOMDivider[0], 1);
    EXPECT_EQ(range.Params().ZConvValue[0], 50.0);
    EXPECT_EQ(range.Params().CommonDelay, 0.0);
    EXPECT_LE(range.PointCount(), kMaxPoints);
    const TMeasureList& traces = Channel(0).Measurements();
    EXPECT_GE(traces.MeasurementCount(), 1);
    EXPECT_LE(traces.MeasurementCount(), 8);
    EXPECT_LT(traces.ActiveMeasurement(), traces.MeasurementCount());
    EXPECT_GE(traces.ActiveMeasurement(), 0);
    EXPECT_LE(traces.GetMeasurement(0)->Memories()->MemoryCount(), 8);
    EXPECT_GE(Channel(0).Divisions(), 4);
    const TMarkerList& markers = *traces.GetMeasurement(0)->Markers();
    EXPECT_EQ(markers.GetCount(), 15);
    EXPECT_TRUE(markers.MarkerExists(markers.ActiveMarker));
    EXPECT_EQ(markers.GetMarker(0)->Tag, 0);
    EXPECT_EQ(markers.GetMarker(0)->MarkerSearch, kSearchMax);
    EXPECT_LE(markers.TableRect.Left, 32767);
    EXPECT_FALSE(markers.StatRange);
    // The trace's tables: as many rows as counted, up to the bound, each
    // without keys of its own off.
    const TLimitLine& limit = *traces.GetMeasurement(0)->LimitLine();
    ASSERT_EQ(limit.SegmentCount(), kMaxLimitSegments);
    EXPECT_EQ(limit.GetLimitType(kMaxLimitSegments - 1), kLimitOff);
    const TRippleLine& ripple = *traces.GetMeasurement(0)->RippleLine();
    ASSERT_EQ(ripple.SegmentCount(), 1);
    EXPECT_EQ(ripple.GetRippleType(0), kRippleOff);
}

TEST_F(StateFileTest, ADistanceUnitOutsideTheKeysComesBackAsReadAndTheTimeKeysShowNanoseconds)
{
    Start();
    TMeasurement& trace = *Channel(0).Measurements().GetActiveMeasurement();
    trace.SetEnableTransform(true);
    trace.SetTransformStart(-100e-9);
    trace.SetGatingStop(20e-9);
    const char* keys[] = {"btTDStart", "btTDStop", "btTDCenter", "btTDSpan",
                          "btGatingStart", "btGatingStop", "btGatingCenter", "btGatingSpan"};
    std::map<std::string, std::string> nanoseconds;
    for (const char* key : keys)
        nanoseconds[key] = view.keySubCaptions[key];
    ASSERT_EQ(nanoseconds["btTDStart"], "-100 ns");
    Frm().SetDistanceUnit(2);
    ASSERT_NE(view.keySubCaptions["btTDStart"].find(" ft"), std::string::npos);
    Frm().SaveState("unit");
    const std::string saved = StateText("unit.cfg");
    const size_t at = saved.find("MetricSystem=2\r\n");
    ASSERT_NE(at, std::string::npos);

    // Only 8 bits are stored.
    for (const auto& [text, unit] : {std::pair{"3", 3}, std::pair{"259", 3}, std::pair{"-1", 255}}) {
        SCOPED_TRACE(text);
        std::string edited = saved;
        edited.replace(at, 14, std::string("MetricSystem=") + text);
        test::WriteText(StateFolder() + "edited.cfg", edited);
        Frm().RecallState("edited");
        EXPECT_EQ(Frm().DistanceUnit, unit);
        for (const char* key : keys)
            EXPECT_EQ(view.keySubCaptions[key], nanoseconds[key]) << key;
        EXPECT_EQ(view.checkedTags["bbTimeDomainUnit"], 0);

        // Such a unit shows times as nanoseconds, and every value in seconds
        // stays the value it is.
        const TMeasurement& t = *Channel(0).Measurements().GetActiveMeasurement();
        EXPECT_NEAR(t.GetTransformStartDisplay(), -100.0, 1e-9);
        EXPECT_EQ(t.GetStimulusUnit(), "ns");
        EXPECT_NEAR(t.StimulusToSI(t.StimulusAt(0)), t.Settings().TransformStart, 1e-18);
        EXPECT_NEAR(t.StimulusFromSI(20e-9), t.GetGatingStopDisplay(), 1e-9);
        Frm().SaveState("again");
        EXPECT_NE(StateText("again.cfg").find("MetricSystem=" + std::to_string(unit) + "\r\n"), std::string::npos);
    }
}

TEST_F(StateFileTest, MarkersComeBackWithTheState)
{
    Start();
    TMarkerList& markers = *Channel(0).Measurements().GetMeasurement(0)->Markers();
    markers.AddMarker();
    markers.AddMarker();
    markers.GetMarker(0)->SetArgument(200.0);
    markers.GetMarker(1)->SetTracking(true);
    markers.SetEnableReference(true);
    markers.GetReferenceMarker()->SetArgument(900.0);
    markers.SetActiveMarker(1);
    // The tracking marker stands where its search puts it, as after any paint.
    markers.UpdateMarkers();
    Frm().SaveState("markers");
    const std::string saved = StateText("markers.cfg");
    for (const char* section : {"[RangeView0Measurement0Marker0]", "[RangeView0Measurement0Marker1]",
                                "[RangeView0Measurement0Marker15]"})
        EXPECT_NE(saved.find(section), std::string::npos) << section;

    Frm().Preset();
    ASSERT_EQ(Channel(0).Measurements().GetMeasurement(0)->Markers()->GetCount(), 0);
    Frm().RecallState("markers");
    const TMarkerList& loaded = *Channel(0).Measurements().GetMeasurement(0)->Markers();
    EXPECT_EQ(loaded.GetCount(), 2);
    EXPECT_TRUE(loaded.EnableReference);
    EXPECT_EQ(loaded.ActiveMarker, 1);
    EXPECT_EQ(loaded.GetMarker(0)->Argument, 200.0);
    EXPECT_TRUE(loaded.GetMarker(1)->Tracking);
    EXPECT_EQ(loaded.GetReferenceMarker()->Argument, 900.0);
    Frm().SaveState("again");
    EXPECT_EQ(StateText("again.cfg"), saved);
}

// An upper limit no loop can reach made every point of every new range an
// unplannable full search; recalled or met at start, it loads bounded.
TEST_F(StateFileTest, AnUnreachableUpperLimitLoadsBoundedFromARecallAndFromLastCfg)
{
    SetModeFlags({.service = true});
    MakeFolders(StateFolder());
    const std::string hostile = "[Synth2650]\r\nMaxFrequency=1e20\r\nMinFrequency=0.3\r\n";
    test::WriteText(StateFolder() + "far.cfg", hostile);
    auto expectBounded = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(SynthesizerZL2650->MaxFrequency, 1300.0);
        EXPECT_EQ(TRange::GetUpperFrequencyLimit(), 1300.0);
        const TRange& range = Channel(0).Range();
        EXPECT_EQ(range.Params().MaxFrequency, 1300.0);
        EXPECT_EQ(range.PointCount(), range.Params().NPoints);
        EXPECT_TRUE(range.FailedPoints.empty());
    };

    Start();
    Frm().RecallState("far");
    expectBounded("recall");
    Frm().Preset();
    expectBounded("preset");
    Stop();

    test::WriteText(StateFolder() + "Last.cfg", hostile);
    Start();
    expectBounded("start-up");
    Frm().Preset();
    expectBounded("preset after start-up");
}

// A low IF put more and more plans under a spur (a few gaps below 3 MHz,
// each a search of the whole table), and the IF of 10 MHz put every 10 MHz
// point on a rounding edge of the plan. From a state file, any IF loads to
// one the plan works with, and a full-band sweep of 10001 points plans every
// point on the recall and again on the preset after it.
TEST_F(StateFileTest, EveryIntermediateFrequencyPlansEveryPointOnRecallAndPreset)
{
    SetModeFlags({.service = true});
    MakeFolders(StateFolder());
    Start();
    struct Case {
        const char* key;
        double loaded;
    } cases[] = {{"0.5", 3}, {"1", 3}, {"3", 3}, {"4.2", 4.2}, {"10", 10}, {"33.3", 33.3}, {"100", 100}, {"1e6", 100}};
    auto expectEveryPoint = [this](int channelPoints) {
        for (int c = 0; c < kChannelSlots; ++c) {
            SCOPED_TRACE(c);
            const TRange& range = Channel(c).Range();
            EXPECT_EQ(range.PointCount(), c == 0 ? channelPoints : range.Params().NPoints);
            EXPECT_TRUE(range.FailedPoints.empty());
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        test::WriteText(StateFolder() + "if.cfg", std::string("[Synth2650]\r\nIntermediateFreq=") + c.key +
                                                      "\r\n\r\n[RangeView0Range]\r\nNPoints=10001\r\n");
        Frm().RecallState("if");
        EXPECT_DOUBLE_EQ(SynthesizerZL2650->IntermediateFreq, c.loaded);
        expectEveryPoint(10001);
        Frm().Preset();
        EXPECT_TRUE(SynthesizerZL2650->IsDefault());
        expectEveryPoint(201);
    }
}

// A state file too large to load was read whole on the main thread, for
// tens of seconds. Now the Recall key's file is refused before it is read:
// the window's error box tells why, the set-up stays and the sweep goes on.
TEST_F(StateFileTest, TheRecallKeyRefusesAFileTooLargeToLoadAndTheSweepGoesOn)
{
    Start();
    Channel(0).Range().SetPoints(801);
    Frm().SaveState("huge");
    const std::string huge = StateFolder() + "huge.cfg";
    ASSERT_EQ(::truncate(huge.c_str(), static_cast<off_t>(TFastIni::kMaxFileBytes) + 1), 0);
    Frm().Preset();
    Frm().SaveState("before");
    ASSERT_NE(Scanner().Sweeping(), kSweepIdle);

    std::vector<std::string> shown;
    SetExceptionReporter([&shown](const std::string& text) { shown.push_back(text); });
    ui.fileAnswers.push_back(huge);
    const TKeySender sender{"btRecallSetup", 0};
    // As the window runs a key: an exception out of its handler is shown.
    RunGuarded([&] { Frm().KeyHandlers().Click("btRecallSetupClick")(&sender); });
    SetExceptionReporter({});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("too large"), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find(huge), std::string::npos) << shown[0];
    EXPECT_NE(Scanner().Sweeping(), kSweepIdle);
    Frm().SaveState("after");
    EXPECT_EQ(StateText("after.cfg"), StateText("before.cfg"));
}

// A Last.cfg of 2 GB held the start, and with it the bus name, for 15 s.
// One too large to load is now kept aside under another name, the program
// starts on its preset and says so once it has started; AutoSave stays on
// and the next shutdown writes a fresh Last.cfg.
TEST_F(StateFileTest, ALastCfgTooLargeToLoadIsKeptAsideAndTheProgramStartsOnItsPreset)
{
    MakeFolders(StateFolder());
    const std::string last = StateFolder() + "Last.cfg";
    test::WriteText(last, "[Network analyzer]\r\nChannelCount=2\r\n\r\n[RangeView0Range]\r\nNPoints=801\r\n");
    const off_t size = static_cast<off_t>(TFastIni::kMaxFileBytes) + 1;
    ASSERT_EQ(::truncate(last.c_str(), size), 0);

    Start();
    EXPECT_EQ(Frm().ChannelCount, 1);
    EXPECT_EQ(Channel(0).Range().PointCount(), 201);
    EXPECT_EQ(Frm().SaveType, 0);
    EXPECT_TRUE(Frm().AutoSave);
    EXPECT_FALSE(std::filesystem::exists(last));
    EXPECT_EQ(std::filesystem::file_size(last + ".damaged"), static_cast<uintmax_t>(size));
    loop.PumpOnce();
    const auto told = std::find_if(ui.shown.begin(), ui.shown.end(), [](const FakeUiServices::Shown& s) {
        return s.kind == "error" && s.text.find("Last.cfg.damaged") != std::string::npos;
    });
    EXPECT_NE(told, ui.shown.end());

    Stop();
    EXPECT_LT(std::filesystem::file_size(last), 1u << 20);
    EXPECT_EQ(std::filesystem::file_size(last + ".damaged"), static_cast<uintmax_t>(size));
}

// A Last.cfg the program could not read (no right to read it, a folder or a
// FIFO in its place) was told in a box during the start, which held the
// start, and with it the bus name, until someone pressed OK; the shutdown
// then wrote the preset over it. Each is now kept aside as one too large to
// load: the start runs to its end on the preset, the error is told after
// it, and the shutdown writes a fresh Last.cfg beside what was kept. So is
// one that holds no state (random bytes), which was recalled in silence.
TEST_F(StateFileTest, ALastCfgThatCannotBeReadIsKeptAsideAndTheStartRunsToItsEnd)
{
    const std::string last = StateFolder() + "Last.cfg";
    const std::string aside = last + ".damaged";
    const std::string saved = "[Network analyzer]\r\nChannelCount=2\r\n";
    std::mt19937 random(2650);
    std::string noise(20000, '\0');
    for (char& c : noise)
        c = static_cast<char>(random() & 0xFF);
    struct Case {
        const char* name;
        const char* reason;
        std::function<void()> make;
        std::function<bool()> keptAside; // what stood at Last.cfg is at `aside`
    } cases[] = {
        {"unreadable", "Permission denied",
         [&] {
             test::WriteText(last, saved);
             ::chmod(last.c_str(), 0);
         },
         [&] { return ::chmod(aside.c_str(), 0600) == 0 && test::ReadText(aside) == saved; }},
        {"folder", "Not a file",
         [&] {
             MakeFolders(last);
             test::WriteText(last + "/inside", saved);
         },
         [&] { return test::ReadText(aside + "/inside") == saved; }},
        {"FIFO", "Not a file", [&] { ::mkfifo(last.c_str(), 0644); },
         [&] { return std::filesystem::is_fifo(aside); }},
        {"random bytes", "Last.cfg is not a state file", [&] { test::WriteText(last, noise); },
         [&] { return test::ReadText(aside) == noise; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(StateFolder());
        MakeFolders(StateFolder());
        c.make();
        ui.shown.clear();
        std::vector<std::string> reported;
        SetExceptionReporter([&reported](const std::string& text) { reported.push_back(text); });
        std::optional<size_t> toldBeforeReady;
        onMainWindow = [&](TMainFrm& frm) {
            frm.OnChannelsReady = [&] { toldBeforeReady = ui.shown.size() + reported.size(); };
        };
        {
            const test::FileModesHold modes;
            Start();
        }
        EXPECT_EQ(toldBeforeReady, size_t{0}) << "the channels, and the bus name, come first";
        EXPECT_EQ(Frm().ChannelCount, 1);
        EXPECT_TRUE(Frm().AutoSave);
        EXPECT_FALSE(PathExists(last));
        EXPECT_TRUE(c.keptAside());
        loop.PumpOnce();
        SetExceptionReporter({});
        EXPECT_TRUE(reported.empty()) << reported.front();
        EXPECT_EQ(ui.shown.size(), 1u);
        const FakeUiServices::Shown told = ui.shown.empty() ? FakeUiServices::Shown{} : ui.shown[0];
        EXPECT_EQ(told.kind, "error");
        EXPECT_NE(told.text.find(c.reason), std::string::npos) << told.text;
        EXPECT_NE(told.text.find("kept as Last.cfg.damaged"), std::string::npos) << told.text;

        Stop();
        ASSERT_TRUE(std::filesystem::is_regular_file(last)) << "a FIFO would block the read";
        EXPECT_NE(test::ReadText(last).find("[RangeView0]"), std::string::npos);
        EXPECT_TRUE(c.keptAside());
    }
}

// One that cannot be kept aside either (an older one has the name) is not
// written over: autosave stays off for the run, and both files stay.
TEST_F(StateFileTest, ALastCfgThatCannotBeReadNorKeptAsideIsLeftAsItIsWithAutoSaveOff)
{
    MakeFolders(StateFolder());
    const std::string last = StateFolder() + "Last.cfg";
    const std::string saved = "[Network analyzer]\r\nChannelCount=2\r\n";
    test::WriteText(last, saved);
    ::chmod(last.c_str(), 0);
    test::WriteText(last + ".damaged", "older");
    {
        const test::FileModesHold modes;
        Start();
    }
    EXPECT_FALSE(Frm().AutoSave);
    EXPECT_EQ(view.keySubCaptions["btAutoSave"], "OFF");
    loop.PumpOnce();
    const auto told = std::find_if(ui.shown.begin(), ui.shown.end(), [](const FakeUiServices::Shown& s) {
        return s.kind == "error" && s.text.find("Permission denied") != std::string::npos &&
               s.text.find("autosave") != std::string::npos;
    });
    EXPECT_NE(told, ui.shown.end());

    Stop();
    ASSERT_EQ(::chmod(last.c_str(), 0600), 0);
    EXPECT_EQ(test::ReadText(last), saved);
    EXPECT_EQ(test::ReadText(last + ".damaged"), "older");
}

// De-embedding and embedding on, autosave on, the program ended; the network
// files moved away; the next start recalled the switches off without a
// word. It names the files in one message once the start has run to its
// end, in the interface's language, and the autosave of its exit still names
// them. A missing file chosen by a file key then clears its port's name, and
// the next autosave names no file for it.
TEST_F(StateFileTest, AStartWhoseLastCfgNamesNetworkFilesThatAreGoneNamesThemOnceItHasStarted)
{
    Start();
    SwitchNetworksOn();
    Frm().btAutoSaveClick();
    Stop();
    for (const char* file : {"tmpnet.s2p", "tmpemb.s2p"})
        std::filesystem::rename(NetworkFolder() + file, NetworkFolder() + file + ".away");
    // The range's keys of channel 0 in the autosave file.
    auto lastNames = [&] {
        const TFastIni last(StateFolder() + "Last.cfg");
        return std::make_pair(last.ReadString("RangeView0Range", "DeembFile0", "?"),
                              last.ReadString("RangeView0Range", "EmbFile1", "?"));
    };

    for (const auto& c : GoneNetworksCases()) {
        SCOPED_TRACE(c.english ? "English" : "Russian");
        ui.shown.clear();
        std::optional<size_t> toldBeforeReady;
        onMainWindow = [&](TMainFrm& frm) {
            LangModule->UseEnglish = c.english;
            frm.OnChannelsReady = [&] { toldBeforeReady = ui.shown.size(); };
        };
        Start();
        EXPECT_EQ(toldBeforeReady, size_t{0}) << "the channels, and the bus name, come first";
        loop.PumpOnce();
        std::vector<std::string> told;
        for (const auto& shown : ui.shown)
            told.push_back(shown.kind + ": " + shown.text);
        EXPECT_EQ(told, std::vector<std::string>{c.told});
        TRange& range = Channel(0).Range();
        EXPECT_FALSE(range.GetDeembedding(0));
        EXPECT_FALSE(range.GetEmbedding(1));
        EXPECT_EQ(ComposeTagGroup(TagsOf(*Channel(0).Measurements().GetMeasurement(0))), "");
        // The keys show what the bus reads: no network loaded.
        for (const char* key : {"btDeembPort1On", "btEmbPort2On"}) {
            EXPECT_EQ(view.keySubCaptions[key], c.off) << key;
            EXPECT_FALSE(view.keyEnabled[key]) << key;
        }
        EXPECT_EQ(view.keySubCaptions["btDeembPort1File"], "-");
        EXPECT_EQ(view.keySubCaptions["btEmbPort2File"], "-");
        Stop();
        EXPECT_EQ(lastNames(), std::make_pair(std::string("tmpnet"), std::string("tmpemb")));
    }
    onMainWindow = {};

    Start();
    loop.PumpOnce();
    const std::string missing = NetworkFolder() + "missing2.s2p";
    for (const char* key : {"btDeembPortFileClick", "btEmbPortFileClick"}) {
        ui.fileAnswers.push_back(missing);
        const TKeySender sender{"", key[2] == 'E' ? 1 : 0};
        Frm().KeyHandlers().Click(key)(&sender);
    }
    EXPECT_EQ(Channel(0).Range().Params().DeembFile[0], "");
    EXPECT_EQ(Channel(0).Range().Params().EmbFile[1], "");
    Stop();
    EXPECT_EQ(lastNames(), std::make_pair(std::string(), std::string()));
}

TEST_F(StateFileTest, AutoSaveWritesLastCfgWithTheCalibrationAtShutdownAndStartRecallsIt)
{
    Start();
    EXPECT_FALSE(Frm().AutoSave);
    EXPECT_EQ(view.keySubCaptions["btAutoSave"], "OFF");
    Frm().btAutoSaveClick();
    EXPECT_TRUE(Frm().AutoSave);
    EXPECT_EQ(view.keySubCaptions["btAutoSave"], "ON");
    EXPECT_TRUE(view.menuChecked["miAutosave"]);
    EXPECT_FALSE(FileExists(StateFolder() + "Last.cfg")) << "nothing before the shutdown";
    Calibrate();
    const TComplex corrected = Corrected();
    Channel(0).Range().SetPoints(77);
    Frm().SetSaveType(0);
    Stop();
    const std::string last = test::ReadText(StateFolder() + "Last.cfg");
    EXPECT_NE(last.find("NPoints=77"), std::string::npos);
    EXPECT_NE(last.find("SaveType=1\r\n"), std::string::npos);
    EXPECT_NE(last.find("CalibrationData="), std::string::npos);

    Start();
    EXPECT_TRUE(Frm().AutoSave);
    EXPECT_EQ(Frm().SaveType, 1);
    EXPECT_EQ(view.keySubCaptions["btAutoSave"], "ON");
    EXPECT_EQ(Channel(0).Range().PointCount(), 77);
    ASSERT_TRUE(UserCal().ErrorTerms);
    EXPECT_EQ(Corrected(), corrected);

    // Switching it off removes the file at once.
    Frm().btAutoSaveClick();
    EXPECT_FALSE(Frm().AutoSave);
    EXPECT_FALSE(FileExists(StateFolder() + "Last.cfg"));
    Stop();
    EXPECT_FALSE(FileExists(StateFolder() + "Last.cfg"));
}

TEST_F(StateFileTest, PresetRestoresTheDefaultsAndSweepsEvenFromHold)
{
    Start();
    Calibrate();
    Frm().SetChannelLayout(5);
    Frm().SetChannelCount(4);
    Frm().SetActiveChannel(3);
    Frm().VelocityFactor = 0.5;
    Frm().DistanceUnit = 2;
    Frm().SetSaveType(1);
    Frm().AutoSave = true;
    Frm().PrintTime = false;
    CalKitsModule->SetSystemZ0(75.0);
    Channel(2).Measurements().AddMeasurement(kMeasS21, kFormatPhase);
    Scanner().SetTriggerMode(kTriggerHold);
    Scanner().OnSweepDone = nullptr;

    Frm().Preset();
    EXPECT_EQ(Frm().VelocityFactor, 1.0);
    EXPECT_EQ(Frm().DistanceUnit, 0);
    EXPECT_EQ(Frm().ChannelLayout, 0);
    EXPECT_EQ(Frm().ChannelCount, 1);
    EXPECT_EQ(Frm().ActiveViewIndex, 0);
    EXPECT_EQ(Frm().SaveType, 0);
    EXPECT_TRUE(Frm().AutoSave) << "autosave stays";
    EXPECT_FALSE(Frm().PrintTime) << "print options stay";
    EXPECT_EQ(Channel(2).Measurements().MeasurementCount(), 1);
    EXPECT_EQ(CalKitsModule->SystemZ0, CalKitsModule->CurrentKit()->Standard(kKitLoad)->GetOffset(1));
    EXPECT_FALSE(UserCal().ErrorTerms);
    EXPECT_EQ(Scanner().TriggerMode(), kTriggerContinuous);
    EXPECT_NE(Scanner().Sweeping(), kSweepIdle);
    EXPECT_TRUE(Scanner().OnSweepDone);
    Frm().AutoSave = false;
}

TEST_F(StateFileTest, TheKeysOfTheTableSetTheSaveTypeAndUseTheDialogs)
{
    Start();
    Calibrate();
    // A key of the table as the window runs it: its click handler by name.
    auto press = [this](const char* page, const char* key) {
        const TSoftPageDecl* decl = FindPage(SoftKeyTable(), page);
        ASSERT_NE(decl, nullptr) << page;
        for (const TSoftKeyDecl& k : decl->keys) {
            if (k.name != key)
                continue;
            const TKeyClick click = Frm().KeyHandlers().Click(k.onClick);
            ASSERT_TRUE(click) << key << " has no handler";
            const TKeySender sender{k.name, k.tag};
            click(&sender);
            return;
        }
        ADD_FAILURE() << key << " is not on " << page;
    };

    ui.fileAnswers.push_back(std::string("withcal"));
    press("bbSave", "btStateCalibrationSave");
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    EXPECT_EQ(ui.fileRequests[0].folder, StateFolder());
    EXPECT_EQ(ui.fileRequests[0].defaultExtension, ".cfg");
    EXPECT_EQ(ui.fileRequests[0].filters.at(0).description, "Config files (*.cfg)");
    EXPECT_EQ(Frm().SaveType, 1);
    EXPECT_NE(StateText("withcal.cfg").find("CalibrationData="), std::string::npos);

    // Recalling "State" reads no calibration, and the type stays for later saves.
    Scanner().SetTriggerMode(kTriggerHold);
    ui.fileAnswers.push_back(StateFolder() + "withcal.cfg");
    press("bbRecall", "btRecallSetup");
    EXPECT_EQ(Frm().SaveType, 0);
    EXPECT_FALSE(UserCal().ErrorTerms);
    EXPECT_NE(Scanner().Sweeping(), kSweepIdle) << "the dialog restarts the sweep";
    Frm().SaveState("after");
    EXPECT_EQ(StateText("after.cfg").find("CalibrationData="), std::string::npos);

    ui.fileAnswers.push_back(StateFolder() + "withcal.cfg");
    press("bbRecall", "btStateCalibrationRecall");
    ASSERT_TRUE(UserCal().ErrorTerms);
    const TComplex corrected = Corrected();

    // The calibration alone, in a ".cal" file, leaving the save type.
    ui.fileAnswers.push_back(StateFolder() + "user.cal");
    press("bbSave", "btCalibrationSave");
    EXPECT_EQ(ui.fileRequests.back().defaultExtension, ".cal");
    EXPECT_TRUE(FileExists(StateFolder() + "user.cal"));
    CalibratorModule->ClearUserCalibration();
    ui.fileAnswers.push_back(StateFolder() + "user.cal");
    press("bbRecall", "btRecallCalibration");
    ASSERT_TRUE(UserCal().ErrorTerms);
    EXPECT_EQ(Corrected(), corrected);
    EXPECT_EQ(Frm().SaveType, 1);

    // A cancelled dialog saves nothing, but the type is set.
    press("bbSave", "btSaveSetup");
    EXPECT_EQ(Frm().SaveType, 0);

    press("bbSystem", "btAutoSave");
    EXPECT_TRUE(Frm().AutoSave);
    press("bbSystem", "btAutoSave");
    EXPECT_FALSE(Frm().AutoSave);
    press("bbPreset", "btCancelPreset");
    EXPECT_EQ(view.log.back(), "return bbPreset");
    EXPECT_TRUE(UserCal().ErrorTerms);
    press("bbPreset", "btApplyPreset");
    EXPECT_EQ(view.log.back(), "return bbPreset");
    EXPECT_FALSE(UserCal().ErrorTerms);
}

} // namespace
} // namespace zl
