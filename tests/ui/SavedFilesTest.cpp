// Every kind of file the program writes through its settings store, against
// files the program wrote from the same set-ups before its store kept the
// whole text in one piece (data/saved/, kept as written): the set-up saves
// to those bytes, each file loads and saves back to them, and the store
// alone reads and writes each one back unchanged. Each kind refuses the
// files of the others and random bytes, and takes its own with the
// byte-order mark an editor may put before it.
#include "calibration/CalKit.h"
#include "calibration/CalKits.h"
#include "calibration/CalKitsModule.h"
#include "calibration/CalStd.h"
#include "calibration/CalibratorModule.h"
#include "display/ViewProperties.h"
#include "model/FastIni.h"
#include "model/ModeFlags.h"
#include "model/Range.h"
#include "platform/Errors.h"
#include "platform/ExceptionGuard.h"
#include "platform/FakeUiServices.h"
#include "platform/ProgramClock.h"
#include "tests/support/ScopedLanguage.h"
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

#include <gtest/gtest.h>

#include <complex>
#include <functional>
#include <random>

namespace zl {
namespace {

struct Kind {
    const char* file; // under data/saved/
    // Builds what the file holds.
    std::function<void()> setUp;
    // Takes the program back to where the file would change something.
    std::function<void()> reset;
    std::function<void(const std::string& path)> save;
    std::function<void(const std::string& path)> load;
    // What the program saved after loading the file, where that differs.
    const char* again = nullptr;
    // The key that takes such a file from the file dialog, where there is one.
    const char* loadKey = nullptr;
    // How a file of another kind is told, after its name.
    const char* english = nullptr;
    const char* russian = nullptr;
};

TRangeView& Channel(int i) { return *MainFrm->GetView(i); }
TMeasurement& Trace(int channel, int i) { return *Channel(channel).Measurements().GetMeasurement(i); }
TCalKit& Kit() { return *CalKitsModule->Kits->Kit(4); }

// Points of every channel with values of their own, so that memories hold data.
void FillPoints()
{
    for (int c = 0; c < 2; ++c) {
        TRange& range = Channel(c).Range();
        for (int i = 0; i < range.PointCount(); ++i) {
            range.Point(i)->SParam[0] = std::polar(0.5 + 0.01 * c, -0.05 * i);
            range.Point(i)->SParam[1] = std::polar(0.8, -0.07 * i - c);
        }
        Channel(c).RangePointsChanged();
    }
}

void SegmentTable()
{
    RangeParam p;
    p.SweepMode = kSweepSegm;
    p.SegmentListIFBW = p.SegmentListPower = true;
    p.SegmentCenterPriority = true;
    p.MinPower = -33.0;
    Channel(0).Range().ApplyParams(
        true, {{10.0, 20.0, 11, 1000, 1.5, -12.0}, {30.0, 400.0, 5, 300, 0.0, -20.0}, {400.5, 401.0, 1, 10, 0.25, -7.5}},
        p);
}

void LimitLine()
{
    TLimitLine& line = *Trace(0, 0).LimitLine();
    const double rows[][4] = {{100.0, 300.0, -3.0, -6.5}, {300.0, 1200.0, 1.0 / 3.0, 2e-7}};
    for (int i = 0; i < 2; ++i) {
        line.InsertSegment(i);
        line.SetEndArgument(i, rows[i][1]);
        line.SetBegArgument(i, rows[i][0]);
        line.SetBegValue(i, rows[i][2]);
        line.SetEndValue(i, rows[i][3]);
        line.SetLimitType(i, static_cast<uint8_t>(i + 1));
    }
    line.SetRelativeValue(0.5);
    Trace(0, 0).SetLimitTest(true);
    Trace(0, 0).SetShowLimit(true);
}

void RippleLine()
{
    TRippleLine& line = *Trace(0, 0).RippleLine();
    line.InsertSegment(0);
    line.SetRippleEndArgument(0, 900.0);
    line.SetRippleBegArgument(0, 150.0);
    line.SetRippleLimit(0, 0.75);
    line.SetRippleType(0, 1);
    Trace(0, 0).SetRippleTest(true);
}

void StateSetUp()
{
    MainFrm->SetChannelLayout(1);
    MainFrm->SetChannelCount(2);
    MainFrm->SetActiveChannel(1);
    SegmentTable();
    Channel(1).Range().SetPoints(21);
    TMeasureList& traces = Channel(1).Measurements();
    traces.AddMeasurement(kMeasS21, kFormatPhase);
    traces.AddMeasurement(kMeasS21, kFormatLogMag);
    FillPoints();
    traces.GetMeasurement(1)->Memories()->Memorize();
    traces.GetMeasurement(1)->Memories()->Memorize();
    TMarkerList& markers = *traces.GetMeasurement(0)->Markers();
    markers.AddMarker();
    markers.AddMarker();
    markers.GetMarker(0)->SetArgument(200.0);
    markers.GetMarker(1)->SetArgument(650.5);
    LimitLine();
    RippleLine();
    // Texts that look like other lines of the file.
    Channel(1).SetMeasCaption("[DUT]=7;x");
    MainFrm->VelocityFactor = 0.66;
    MainFrm->CableLoss = 0.25;
    MainFrm->DistanceUnit = 1;
    ViewProperties->SetDataWidth(3.0);
    test::AppHarness::CalibrateUserSet(Channel(0).Range());
    MainFrm->SetSaveType(1);
}

void KitSetUp()
{
    Kit().Name = "Набор = 1; [7]";
    Kit().Standard(kKitOpen)->SetC(2, 7.25e-35);
    Kit().Standard(kKitShort)->SetL(0, 1.5e-12);
    Kit().Standard(kKitShort)->SetOffset(0, 31.5e-12);
}

std::vector<Kind> Kinds()
{
    auto preset = [] { MainFrm->Preset(); };
    return {
        {"state.cfg", StateSetUp,
         [] {
             MainFrm->Preset();
             MainFrm->SetSaveType(1);
         },
         [](const std::string& path) { MainFrm->SaveState(path); },
         [](const std::string& path) { MainFrm->RecallState(path); },
         // The calibration's date comes back as its standards' day.
         "state-again.cfg", "btStateCalibrationRecallClick", "is not a state file", "не является файлом состояния"},
        {"segments.seg", SegmentTable, preset,
         [](const std::string& path) { Channel(0).Range().SaveSegmentFile(path); },
         [](const std::string& path) { Channel(0).Range().LoadSegmentFile(path); }, nullptr, "btSegmLoadClick",
         "is not a segment table", "не является таблицей сегментов"},
        {"limit.lim", LimitLine, preset, [](const std::string& path) { Trace(0, 0).SaveLimitFile(path); },
         [](const std::string& path) { Trace(0, 0).LoadLimitFile(path); }, nullptr, "btLimitLoadClick",
         "is not a limit table", "не является таблицей допусков"},
        {"ripple.rlm", RippleLine, preset, [](const std::string& path) { Trace(0, 0).SaveRippleFile(path); },
         [](const std::string& path) { Trace(0, 0).LoadRippleFile(path); }, nullptr, "btRippleLimitLoadClick",
         "is not a ripple limit table", "не является таблицей неравномерности"},
        // No key loads a kit file: the bus does.
        {"kit.dat", KitSetUp, [] { Kit().RestoreDefaults(); },
         [](const std::string& path) { Kit().SaveKit(path); }, [](const std::string& path) { Kit().LoadKit(path); },
         nullptr, nullptr, "is not a calibration kit", "не является калибровочным набором"},
    };
}

class SavedFilesTest : public ::testing::TestWithParam<size_t>, public test::AppHarness {
protected:
    SavedFilesTest() : AppHarness(&ui), savedFlags_(GetModeFlags())
    {
        SetModeFlags({});
        SetProgramClock(&clock);
        clock.SetWall({2026, 3, 9, 14, 5, 0, 0});
    }
    ~SavedFilesTest() override
    {
        Stop();
        SetProgramClock(nullptr);
        SetModeFlags(savedFlags_);
    }

    // What the window tells while `work` runs as it runs a key: its own
    // error boxes and what escapes the handler.
    std::vector<std::string> Told(const std::function<void()>& work)
    {
        std::vector<std::string> told;
        ui.shown.clear();
        SetExceptionReporter([&told](const std::string& text) { told.push_back(text); });
        RunGuarded(work);
        SetExceptionReporter({});
        for (const FakeUiServices::Shown& shown : ui.shown)
            if (shown.kind == "error")
                told.push_back(shown.text);
        return told;
    }
    // Everything a load could change: the whole set-up and the kind's own file.
    std::string Snapshot(const Kind& kind)
    {
        const std::string folder = home.DataFolder();
        MainFrm->SaveState(folder + "snapshot.cfg");
        kind.save(folder + "snapshot-" + kind.file);
        return test::ReadText(folder + "snapshot.cfg") + test::ReadText(folder + "snapshot-" + kind.file);
    }

    test::FreshHome home;
    FakeUiServices ui;

private:
    ModeFlags savedFlags_;
};

TEST_P(SavedFilesTest, TheSameSetUpWritesTheSameBytesAndAFileAsWrittenLoadsAndSavesBackTheSame)
{
    const Kind kind = Kinds()[GetParam()];
    const std::string saved = std::string(ZL_UI_TEST_DATA) + "/saved/";
    Start();
    const std::string folder = home.DataFolder();

    kind.setUp();
    kind.save(folder + "fresh-" + kind.file);
    const std::string written = test::ReadText(saved + kind.file);
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(test::ReadText(folder + "fresh-" + kind.file), written) << "the same set-up";

    kind.reset();
    kind.save(folder + "reset-" + kind.file);
    ASSERT_NE(test::ReadText(folder + "reset-" + kind.file), written) << "the reset changes what the file holds";
    test::WriteText(folder + kind.file, written);
    kind.load(folder + kind.file);
    kind.save(folder + "again-" + kind.file);
    const std::string again = kind.again ? test::ReadText(saved + kind.again) : written;
    EXPECT_EQ(test::ReadText(folder + "again-" + kind.file), again) << "loaded and saved again";

    EXPECT_EQ(TFastIni(folder + kind.file).Text(), written) << "through the store alone";
}

// A file of another kind, or no settings file at all, loaded as this kind
// replaced what the user had in silence (a limit table of one blank row, a
// segment sweep of one default segment, a state reset to one channel). It is
// refused, from the model (the bus calls it) and from the key, naming the
// file in the interface's language, and nothing changes; a file of the kind
// itself is still taken from the key.
TEST_P(SavedFilesTest, FilesOfTheOtherKindsAndRandomBytesAreRefusedAndChangeNothing)
{
    const Kind kind = Kinds()[GetParam()];
    const std::string saved = std::string(ZL_UI_TEST_DATA) + "/saved/";
    Start();
    const std::string folder = home.DataFolder();
    std::vector<std::string> strangers;
    for (const Kind& other : Kinds()) {
        if (std::string(other.file) == kind.file)
            continue;
        strangers.push_back(folder + "other-" + other.file);
        test::WriteText(strangers.back(), test::ReadText(saved + other.file));
    }
    std::mt19937 random(2650);
    std::string noise(3000, '\0');
    for (char& c : noise)
        c = static_cast<char>(random() & 0xFF);
    strangers.push_back(folder + "noise.bin");
    test::WriteText(strangers.back(), noise);

    kind.setUp();
    const std::string before = Snapshot(kind);
    for (const std::string& path : strangers) {
        SCOPED_TRACE(path);
        for (const bool english : {true, false}) {
            const test::ScopedLanguage language(english);
            const std::string refusal = path + " " + (english ? kind.english : kind.russian);
            std::string told;
            try {
                kind.load(path);
            } catch (const FileError& e) {
                told = e.what();
            }
            EXPECT_EQ(told, refusal);
            if (kind.loadKey) {
                ui.fileAnswers.push_back(path);
                EXPECT_EQ(Told([&] { MainFrm->KeyHandlers().Click(kind.loadKey)(nullptr); }),
                          std::vector<std::string>{refusal});
            }
        }
        EXPECT_EQ(Snapshot(kind), before);
    }

    if (kind.loadKey) {
        const std::string own = folder + "own-" + kind.file;
        test::WriteText(own, test::ReadText(saved + kind.file));
        kind.reset();
        ui.fileAnswers.push_back(own);
        EXPECT_EQ(Told([&] { MainFrm->KeyHandlers().Click(kind.loadKey)(nullptr); }), std::vector<std::string>{});
        kind.save(folder + "again-" + kind.file);
        EXPECT_EQ(test::ReadText(folder + "again-" + kind.file),
                  test::ReadText(saved + (kind.again ? kind.again : kind.file)));
    }
}

// A text editor may begin a file it saves with a UTF-8 byte-order mark: the
// first section was lost with it (an empty limit table, the old segments
// and kit kept). The file loads as the program wrote it.
TEST_P(SavedFilesTest, AFileWithAByteOrderMarkLoadsAsTheProgramWroteIt)
{
    const Kind kind = Kinds()[GetParam()];
    const std::string saved = std::string(ZL_UI_TEST_DATA) + "/saved/";
    Start();
    const std::string folder = home.DataFolder();
    const std::string written = test::ReadText(saved + kind.file);
    test::WriteText(folder + kind.file, "\xEF\xBB\xBF" + written);
    kind.reset();
    kind.load(folder + kind.file);
    kind.save(folder + "again-" + kind.file);
    EXPECT_EQ(test::ReadText(folder + "again-" + kind.file), kind.again ? test::ReadText(saved + kind.again) : written);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, SavedFilesTest, ::testing::Range<size_t>(0, 5),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             std::string name = Kinds()[info.param].file;
                             return name.substr(0, name.find('.'));
                         });

} // namespace
} // namespace zl
