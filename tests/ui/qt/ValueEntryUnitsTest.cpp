/*
 * Checks what text typed into an in-place editor does to the model, using a real main window built
 * anew for each table row. A row's setup adjusts the channel or trace, its opener brings up an
 * editor from a key, a table cell or the plot, and the text goes in as key clicks. A reader then
 * takes the result from the model rather than from the screen. Openers return null when no editor
 * appears, which ends the test. Frequencies read back in MHz, so 1.2G is expected as 1200.
 */
#include "calibration/CalKit.h"
#include "calibration/CalStd.h"
#include "calibration/CalKitsModule.h"
#include "display/LangModule.h"
#include "display/ViewProperties.h"
#include "display/qt/DrawingPlaneWidget.h"
#include "display/qt/InplacedEdit.h"
#include "display/qt/InplacedTurn.h"
#include "display/qt/KavButtonBar.h"
#include "display/qt/KavEditButton.h"
#include "display/qt/RangeViewFrame.h"
#include "model/Range.h"
#include "platform/ManualLoop.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnv.h"
#include "tests/ui/qt/ShownMainWindow.h"
#include "traces/LimitLine.h"
#include "traces/MainWindowServices.h"
#include "traces/Marker.h"
#include "traces/MarkerList.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/RangeView.h"
#include "traces/TraceFormat.h"
#include "traces/TracePartsFactory.h"
#include "ui/MainFrm.h"
#include "ui/qt/LimitEdit.h"
#include "ui/qt/MainWindow.h"
#include "ui/qt/SegmentEdit.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace zl {
namespace {

// The started main window with real trace parts and a kit module.
class Window {
public:
    Window()
    {
        // Qt widgets need a QApplication before the first one is created. The globals set next
        // point at this object's own members, so two Windows alive at once would overwrite each
        // other's.
        test::EnsureQApplication();
        LangModule = &lang;
        TraceParts = &parts;
        ViewProperties = &properties;
        MainWindowServices = &frm;
        kits.DataModuleCreate();
        CalKitsModule = &kits;
        window = test::ShowMainWindow(frm, loop);
        // QApplication::focusWidget() is null while no window of the application is active, and
        // EnterAfterALetterOpensNoEditor sends its keys to that widget.
        window->activateWindow();
    }
    ~Window()
    {
        // The window is destroyed while the globals are still set. Left to the member destructors,
        // it would go only after this body had cleared them.
        window.reset();
        CalKitsModule = nullptr;
        MainWindowServices = nullptr;
        ViewProperties = nullptr;
        TraceParts = nullptr;
        LangModule = nullptr;
    }
    // Channel 0 is dereferenced unchecked, so it must exist as soon as the window has started.
    TRange& Range() { return *frm.ChannelRange(0); }
    // Setups, openers and readers all reach the trace through here, so they agree on it only while
    // the active channel and active trace stay the same.
    TMeasurement& Trace() { return *frm.ActiveChannel()->Measurements().GetActiveMeasurement(); }
    // The cast is unchecked: the window of channel 0 must really be a TRangeViewFrame.
    TDrawingPlaneWidget& Plot() { return static_cast<TRangeViewFrame*>(window->ChannelWindow(0))->Plot(); }

    // Members are built in this order and destroyed in reverse. The loop refers to the clock and
    // the main form to the loop, so each must stay below what it uses; the home comes first so
    // that it outlives the modules.
    test::FreshHome home;
    ManualClock clock;
    ManualLoop loop{clock};
    TLangModule lang;
    ITracePartsFactory parts;
    TViewProperties properties;
    TCalKitsModule kits;
    TMainFrm frm{loop};
    std::unique_ptr<TMainWindow> window;
};

using Opener = std::function<TInplacedEdit*(Window&)>;

// A value key pressed from code: its page shows and its editor opens.
Opener Key(const char* name)
{
    // Only the pointer is captured and it is read when the test runs, so the name must be a string
    // literal or live as long as the opener.
    return [name](Window& w) -> TInplacedEdit* {
        // The cast gives null both for an unknown name and for a key that is not a TKavEditButton;
        // either way the caller sees that no editor opened.
        auto* key = qobject_cast<TKavEditButton*>(w.window->Key(name));
        if (!key)
            return nullptr;
        key->Execute();
        return key->Editor();
    };
}

// A cell of a table editor, its page shown first.
Opener Cell(const char* page, TTableEditor* (*editor)(Window&), int row, int column)
{
    // The table is looked up through a function because the window does not exist yet when the
    // case table is built; page, row and column are copied into the opener.
    return [=](Window& w) -> TInplacedEdit* {
        w.window->ShowPage(page);
        // Lets the events posted by the page change run before the grid is used.
        QApplication::processEvents();
        TTableEditor* table = editor(w);
        // OpenEditor takes no row or column, so the cell is chosen beforehand as the grid's
        // current index.
        table->Grid()->setCurrentIndex(table->Grid()->model()->index(row, column));
        table->OpenEditor();
        return table->Editor();
    };
}

// Both helpers return the base type, so one Cell signature serves the segment table and the limit
// table.
TTableEditor* Segments(Window& w) { return w.window->SegmentEdit(); }
TTableEditor* Limits(Window& w) { return w.window->LimitEdit(); }

// An editor of the plot.
Opener Plot(std::function<void(Window&)> open)
{
    // The plot's editor is found by type among all descendants of the plot widget, so this relies
    // on at most one being there; with none, findChild returns null.
    return [open](Window& w) {
        open(w);
        return w.Plot().findChild<TInplacedEdit*>();
    };
}

// A number typed with or without a prefix letter means what an engineer
// means: the letter counts in the value's own unit (hertz, seconds, metres),
// whatever unit the key shows, and a distance shown in feet takes it as a
// prefix of the foot; plain numbers keep the key's unit, and keys without
// such a unit (points) keep the letter as a bare factor.
TEST(ValueEntryUnits, ALetterCountsInTheValuesOwnUnit)
{
    const auto noSetup = [](Window&) {};
    // In a power sweep the Start key edits MinPower, so -5 is a valid entry, and the fixed
    // frequency gets its own key, btFixedFreq.
    const auto powerSweep = [](Window& w) { w.Range().SetSweepType(kSweepPow); };
    // Turns on the delay of the segment list, which the segment Delay case then edits in column 3.
    const auto delayList = [](Window& w) {
        w.Range().SetSweepType(kSweepSegm);
        w.Range().SetSegmentListDelay(true);
    };
    // The mode on, with room for the ports' frequencies.
    const auto offsetRoom = [](Window& w) {
        // The stop is 1300 at first, as Start 5 leaving a span of 1295 shows. Lowering it to 1000
        // leaves 300 MHz for the offsets.
        w.Range().SetStopFrequency(1000);
        w.Range().SetFOMState(true);
    };
    // Unit 1 is metres and unit 2 is feet; the cases that set neither expect times in nanoseconds.
    const auto metres = [](Window& w) { w.frm.SetDistanceUnit(1); };
    const auto feet = [](Window& w) { w.frm.SetDistanceUnit(2); };
    // Stimuli of the trace read as distances in feet.
    const auto feetAxis = [](Window& w) {
        w.frm.SetDistanceUnit(2);
        w.Trace().SetEnableTransform(true);
    };
    // The opener and the reader dereference the active marker, so one has to be added first.
    const auto feetAxisMarker = [feetAxis](Window& w) {
        feetAxis(w);
        w.Trace().Markers()->AddMarker();
    };
    const auto feetAxisLimitRow = [feetAxis](Window& w) {
        feetAxis(w);
        w.Trace().LimitLine()->InsertSegment(0);
    };
    const auto marker = [](Window& w) { w.Trace().Markers()->AddMarker(); };
    // The limit table needs a row before cell (0, 0) can be edited. Its end is put at 1300 so that
    // a begin of 100 lies below it.
    const auto limitRow = [](Window& w) {
        w.Trace().LimitLine()->InsertSegment(0);
        w.Trace().LimitLine()->SetEndArgument(0, 1300);
    };
    // The reference value of a group delay trace counts in nanoseconds: 5n and a plain 5 must both
    // read back as 5.
    const auto groupDelay = [](Window& w) { w.Trace().SetTraceFormat(kFormatGroupDelay); };
    const auto groupDelayLimitRow = [](Window& w) {
        w.Trace().SetTraceFormat(kFormatGroupDelay);
        w.Trace().LimitLine()->InsertSegment(0);
    };
    // The standard's keys and the readers below both work on the selected standard, so one is
    // chosen first.
    const auto firstStandard = [](Window& w) { w.kits.CurrentKit()->SetSelectedStandard(0); };
    // One entry to check. The expected number is in the unit that read returns, which for some
    // rows includes a scale factor in the reader itself.
    const struct Case {
        const char* what;
        std::function<void(Window&)> setup;
        Opener open;
        const char* typed; // a typed number without a letter is applied by Enter
        std::function<double(Window&)> read;
        double expected;
    } cases[] = {
        {"Start 5M", noSetup, Key("btStart"), "5M", [](Window& w) { return w.Range().Params().MinFrequency; }, 5},
        {"Start 5M keeps Stop", noSetup, Key("btStart"), "5M", [](Window& w) { return w.Range().GetSpanFrequency(); },
         1295},
        {"Start 1.2G", noSetup, Key("btStart"), "1.2G", [](Window& w) { return w.Range().Params().MinFrequency; },
         1200},
        {"Start 5", noSetup, Key("btStart"), "5", [](Window& w) { return w.Range().Params().MinFrequency; }, 5},
        {"Stop 700k", noSetup, Key("btStop"), "700k", [](Window& w) { return w.Range().Params().MaxFrequency; }, 0.7},
        {"Center 400M", noSetup, Key("btCenter"), "400M", [](Window& w) { return w.Range().GetCenterFrequency(); },
         400},
        {"Span 7k", noSetup, Key("btSpan"), "7k", [](Window& w) { return w.Range().GetSpanFrequency(); }, 0.007},
        {"Span 7", noSetup, Key("btSpan"), "7", [](Window& w) { return w.Range().GetSpanFrequency(); }, 7},
        {"CW 100M", powerSweep, Key("btFixedFreq"), "100M", [](Window& w) { return w.Range().Params().FixedFreq; },
         100},
        {"power sweep Start -5", powerSweep, Key("btStart"), "-5",
         [](Window& w) { return w.Range().Params().MinPower; }, -5},
        {"Points 1k", noSetup, Key("btPoints"), "1k",
         [](Window& w) { return double(w.Range().Params().NPoints); }, 1000},
        {"Meas Delay 5m", noSetup, Key("btMeasDelay"), "5m",
         [](Window& w) { return w.Range().Params().CommonDelay; }, 5},
        {"offset 5M", offsetRoom, Key("btFOMOffset1"), "5M", [](Window& w) { return w.Range().Params().FOMOffset[0]; },
         5},
        {"offset 5k", offsetRoom, Key("btFOMOffset2"), "5k", [](Window& w) { return w.Range().Params().FOMOffset[1]; },
         0.005},
        {"offset 5/ (kilo on the keypad)", offsetRoom, Key("btFOMOffset1"), "5/",
         [](Window& w) { return w.Range().Params().FOMOffset[0]; }, 0.005},
        {"offset 5", offsetRoom, Key("btFOMOffset1"), "5", [](Window& w) { return w.Range().Params().FOMOffset[0]; },
         5},
        {"adjust value 50k", offsetRoom, Key("btFOMAdjValue"), "50k",
         [](Window& w) { return w.Range().Params().FOMAdjValue[0]; }, 0.05},
        {"segment Start 400M", noSetup, Cell("bbSegmEdit", Segments, 0, 0), "400M",
         [](Window& w) { return w.Range().GetSegmentStart(0); }, 400},
        {"segment Stop 500M", noSetup, Cell("bbSegmEdit", Segments, 0, 1), "500M",
         [](Window& w) { return w.Range().GetSegmentStop(0); }, 500},
        {"segment Stop 500", noSetup, Cell("bbSegmEdit", Segments, 0, 1), "500",
         [](Window& w) { return w.Range().GetSegmentStop(0); }, 500},
        {"segment Points 1k", noSetup, Cell("bbSegmEdit", Segments, 0, 2), "1k",
         [](Window& w) { return double(w.Range().GetSegmentPoints(0)); }, 1000},
        {"segment Delay 5m", delayList, Cell("bbSegmEdit", Segments, 0, 3), "5m",
         [](Window& w) { return w.Range().GetSegmentDelay(0); }, 5},
        {"time-domain Start -5n", noSetup, Key("btTDStart"), "-5n",
         [](Window& w) { return w.Trace().GetTransformStartDisplay(); }, -5},
        {"time-domain Stop 3 m", metres, Key("btTDStop"), "3",
         [](Window& w) { return w.Trace().GetTransformStopDisplay(); }, 3},
        {"time-domain Stop 300m (milli) in metres", metres, Key("btTDStop"), "300m",
         [](Window& w) { return w.Trace().GetTransformStopDisplay(); }, 0.3},
        {"time-domain Stop 5000m (milli) in feet", feet, Key("btTDStop"), "5000m",
         [](Window& w) { return w.Trace().GetTransformStopDisplay(); }, 5},
        {"time-domain Start -2500m in feet", feet, Key("btTDStart"), "-2500m",
         [](Window& w) { return w.Trace().GetTransformStartDisplay(); }, -2.5},
        {"time-domain Stop 12 ft", feet, Key("btTDStop"), "12",
         [](Window& w) { return w.Trace().GetTransformStopDisplay(); }, 12},
        {"gate Stop 5000m in feet", feet, Key("btGatingStop"), "5000m",
         [](Window& w) { return w.Trace().GetGatingStopDisplay(); }, 5},
        {"plot time Stop 5000m in feet", feetAxis, Plot([](Window& w) { w.Plot().Plane().EditTimeRight(); }), "5000m",
         [](Window& w) { return w.Trace().GetTransformStopDisplay(); }, 5},
        {"plot time Start -5000m in feet", feetAxis, Plot([](Window& w) { w.Plot().Plane().EditTimeLeft(); }), "-5000m",
         [](Window& w) { return w.Trace().GetTransformStartDisplay(); }, -5},
        {"marker 5000m in feet", feetAxisMarker, Plot([](Window& w) {
             TMeasurement& t = w.Trace();
             w.Plot().Plane().EditMarkerStimulus(t, *t.Markers()->GetActiveMarker());
         }),
         "5000m", [](Window& w) { return w.Trace().Markers()->GetActiveMarker()->GetArgument(); }, 5},
        {"search start 5000m in feet", feetAxisMarker, Key("btSearchStart"), "5000m",
         [](Window& w) { return w.Trace().Markers()->GetActiveMarker()->SearchStart; }, 5},
        {"limit Begin Stimulus 5000m in feet", feetAxisLimitRow, Cell("bbLimitEdit", Limits, 0, 0), "5000m",
         [](Window& w) { return w.Trace().LimitLine()->GetBegArgument(0); }, 5},
        {"limit stimulus offset 5000m in feet", feetAxis, Key("btLimitStimulusOfs"), "5000m",
         [](Window& w) { return w.Trace().LimitLine()->RelativeArgument(); }, 5},
        {"gate Stop 10n", noSetup, Key("btGatingStop"), "10n",
         [](Window& w) { return w.Trace().GetGatingStopDisplay(); }, 10},
        {"impulse width 2n", noSetup, Key("btImpulseWidth"), "2n",
         // The trace keeps the width its window's beta (to 0.001) gives.
         [](Window& w) { return std::round(w.Trace().GetImpulseWidth() * 1e9 * 100) / 100; }, 2},
        {"electrical delay 2n", noSetup, Key("btElectricalDelay"), "2n",
         [](Window& w) { return w.Trace().Settings().ElectricalDelay * 1e9; }, 2},
        {"offset delay 30p", firstStandard, Key("btOffsetDelay"), "30p",
         [](Window& w) {
             // The offset is stored in seconds, so 30p is 30e-12 and the factor 1e12 brings it
             // back to 30.
             TCalKit* kit = w.kits.CurrentKit();
             return kit->Standard(kit->SelectedStandard)->GetOffset(0) * 1e12;
         },
         30},
        {"C0 5k, a bare factor", firstStandard, Key("btStdC0"), "5k",
         [](Window& w) {
             // The letter only multiplies here: 5k becomes 5000 in the key's own unit of 1e-15,
             // which the factor 1e15 undoes.
             TCalKit* kit = w.kits.CurrentKit();
             return kit->Standard(kit->SelectedStandard)->GetC(0) * 1e15;
         },
         5000},
        {"marker 425M", marker, Plot([](Window& w) {
             TMeasurement& t = w.Trace();
             w.Plot().Plane().EditMarkerStimulus(t, *t.Markers()->GetActiveMarker());
         }),
         "425M", [](Window& w) { return w.Trace().Markers()->GetActiveMarker()->GetArgument(); }, 425},
        {"search start 100M", marker, Key("btSearchStart"), "100M",
         [](Window& w) { return w.Trace().Markers()->GetActiveMarker()->SearchStart; }, 100},
        {"plot Start 5M", noSetup, Plot([](Window& w) { w.Plot().Plane().EditStimulusLeft(); }), "5M",
         [](Window& w) { return w.Range().Params().MinFrequency; }, 5},
        {"plot CW 100M", powerSweep, Plot([](Window& w) { w.Plot().Plane().EditPower(); }), "100M",
         [](Window& w) { return w.Range().Params().FixedFreq; }, 100},
        {"limit Begin Stimulus 100M", limitRow, Cell("bbLimitEdit", Limits, 0, 0), "100M",
         [](Window& w) { return w.Trace().LimitLine()->GetBegArgument(0); }, 100},
        {"group delay Ref Value 5n", groupDelay, Key("btRefValue"), "5n",
         [](Window& w) { return w.Trace().GetRefValue(); }, 5},
        {"group delay Ref Value 5", groupDelay, Key("btRefValue"), "5",
         [](Window& w) { return w.Trace().GetRefValue(); }, 5},
        {"group delay limit Begin Response 2n", groupDelayLimitRow, Cell("bbLimitEdit", Limits, 0, 2), "2n",
         [](Window& w) { return w.Trace().LimitLine()->GetBegValue(0); }, 2},
        {"limit stimulus offset 1M", noSetup, Key("btLimitStimulusOfs"), "1M",
         [](Window& w) { return w.Trace().LimitLine()->RelativeArgument(); }, 1},
    };
    // A new Window per row keeps sweep types, distance units and markers from leaking into the
    // next row. The trace names the failing row, and a failed ASSERT leaves the whole test, so
    // later rows do not run.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window w;
        c.setup(w);
        // Lets events posted by the setup run before the editor opens on the changed state.
        QApplication::processEvents();
        TInplacedEdit* editor = c.open(w);
        ASSERT_NE(editor, nullptr);
        const std::string typed = c.typed;
        QTest::keyClicks(editor, QString::fromStdString(typed));
        // A trailing digit means no letter has applied the value yet, so Enter must: -5 gets
        // Enter, while 5M and 5/ do not. After a letter the entry is over and the editor pointer
        // is not used again. The cast matters because isdigit is undefined for negative char
        // values.
        if (!typed.empty() && std::isdigit(static_cast<unsigned char>(typed.back())))
            QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        // The tolerance is relative above 1 and absolute below it: 1295 allows 1.295e-6, while
        // 0.007 allows 1e-9.
        EXPECT_NEAR(c.read(w), c.expected, 1e-9 * std::max(1.0, std::abs(c.expected)));
    }
}

// Enter pressed after a letter has applied the value, as an engineer
// confirms an entry, ends that entry: no editor opens again to catch what is
// typed next. The keys after it do what they do with no editor open (Down
// moves to the next key or row), and the next Enter presses the key or opens
// the cell as ever.
TEST(ValueEntryUnits, EnterAfterALetterOpensNoEditor)
{
    // Both rows type 5M into a start frequency, once through a key and once through a table cell,
    // so the same steps and the same expected 5 serve both.
    const struct Case {
        const char* what;
        Opener open;
        std::function<double(Window&)> read;
        // The editor that Down and Enter open next.
        std::function<TInplacedEdit*(Window&)> next;
    } cases[] = {
        {"Stimulus > Start", Key("btStart"), [](Window& w) { return w.Range().Params().MinFrequency; },
         [](Window& w) { return qobject_cast<TKavEditButton*>(w.window->Key("btStop"))->Editor(); }},
        {"segment Start", Cell("bbSegmEdit", Segments, 0, 0), [](Window& w) { return w.Range().GetSegmentStart(0); },
         [](Window& w) { return Segments(w)->Editor(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window w;
        QApplication::processEvents();
        TInplacedEdit* editor = c.open(w);
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, "5M");
        QApplication::processEvents();
        // No current editor means that the letter alone has ended the entry, before any Enter.
        ASSERT_EQ(InplacedTurn::Current(), nullptr);
        EXPECT_DOUBLE_EQ(c.read(w), 5);

        ASSERT_NE(QApplication::focusWidget(), nullptr);
        // Sent to the focused widget, as a real keyboard would do, since the editor is gone. This
        // Enter only confirms and must have no effect.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(InplacedTurn::Current(), nullptr);
        // In an editor opened again on 5, Down would step the value.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QApplication::processEvents();
        EXPECT_EQ(InplacedTurn::Current(), nullptr);
        EXPECT_DOUBLE_EQ(c.read(w), 5);

        // The Enter after Down is an ordinary one again, so it has to open the editor of the next
        // key or row.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        TInplacedEdit* next = c.next(w);
        ASSERT_NE(next, nullptr);
        // Comparing with the current editor proves that the one found is really open, not merely
        // that some editor exists.
        EXPECT_EQ(InplacedTurn::Current(), next);
        // Escape drops the second entry, and the first value must still be 5.
        QTest::keyClick(next, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_DOUBLE_EQ(c.read(w), 5);
    }
}

} // namespace
} // namespace zl
