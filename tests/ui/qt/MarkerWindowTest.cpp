/*
 * Drives the real main window with soft keys, menu actions and typed text, and checks what markers
 * do to the pages, keys, editor and stored state. Each test builds its own MarkerWindow, which
 * points the program's globals at its members and starts the form on a manual loop. Input goes in
 * through the window or straight into the marker list; the tests then run the pending events and
 * compare list and window. Pictures are written only when ZL2650_TEST_OUTPUT names a folder.
 */
#include "display/LangModule.h"
#include "display/ViewProperties.h"
#include "display/qt/InplacedEdit.h"
#include "display/qt/KavButton.h"
#include "display/qt/KavButtonBar.h"
#include "display/qt/KavSpeedButton.h"
#include "display/qt/LbSpeedButton.h"
#include "display/qt/DrawingPlaneWidget.h"
#include "display/qt/RangeViewFrame.h"
#include "platform/ManualLoop.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnv.h"
#include "tests/ui/qt/ScriptedMainWindow.h"
#include "traces/MainWindowServices.h"
#include "traces/Marker.h"
#include "traces/MarkerList.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/RangeView.h"
#include "traces/TracePartsFactory.h"
#include "ui/MainFrm.h"
#include "ui/qt/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace zl {
namespace {

// The main window with real trace parts, started on a manual loop.
class MarkerWindow {
public:
    // The globals are set before the window is built and the form created, so whatever reads them
    // from then on finds this object's members. The view is attached before FormCreate, and the
    // window is shown before the loop is pumped.
    MarkerWindow()
    {
        test::EnsureQApplication();
        LangModule = &lang;
        TraceParts = &parts;
        ViewProperties = &properties;
        MainWindowServices = &frm;
        window = std::make_unique<TMainWindow>(frm);
        frm.AttachView(window.get());
        frm.FormCreate();
        window->show();
        // The loop runs on the manual clock, so the wait before the view is created is passed by
        // pumping exactly that long. The Qt events this leaves behind are run afterwards.
        loop.PumpFor(TMainFrm::kDelayCreateViewMs);
        QApplication::processEvents();
    }
    ~MarkerWindow()
    {
        // The window goes first, while the globals still point at live objects; the globals are
        // then cleared before the members they point at are destroyed.
        window.reset();
        MainWindowServices = nullptr;
        ViewProperties = nullptr;
        TraceParts = nullptr;
        LangModule = nullptr;
    }
    // Nothing here is checked for null, so a channel and a measurement must be active. The list is
    // looked up anew on each call and follows a change of the active one.
    TMarkerList& List() { return *frm.ActiveChannel()->Measurements().GetActiveMeasurement()->Markers(); }
    TDrawingPlaneWidget& Plot() const { return static_cast<TRangeViewFrame*>(window->ChannelWindow(0))->Plot(); }
    TKavButtonBar* TopPage() const { return test::TopPage(*window); }
    // F1..F12 as the user presses them, wherever the focus is.
    void Press(Qt::Key key) { test::PressKey(*window, key); }

    // Members are built in this order: the clock is handed to the loop and the loop to the form,
    // so each must stand above its user.
    test::FreshHome home;
    ManualClock clock;
    ManualLoop loop{clock};
    TLangModule lang;
    ITracePartsFactory parts;
    TViewProperties properties;
    TMainFrm frm{loop};
    std::unique_ptr<TMainWindow> window;
};

TEST(MarkerWindow, AddMarkerOpensTheEditorOverTheReadoutAndTypingMovesTheMarker)
{
    MarkerWindow w;
    w.window->activateWindow();
    w.Press(Qt::Key_F8); // Markers
    ASSERT_EQ(w.TopPage(), w.window->Page("bbMarkers"));
    w.Press(Qt::Key_F2); // Add Marker
    ASSERT_EQ(w.List().GetCount(), 1);

    TInplacedEdit* editor = w.Plot().findChild<TInplacedEdit*>();
    ASSERT_NE(editor, nullptr);
    const TRect& readout = w.List().GetActiveMarker()->Readout.Rect;
    EXPECT_GT(readout.Right, readout.Left);
    // The editor is a child of the plot, so its geometry is in the plot's own coordinates and can
    // be compared with the readout rectangle directly.
    EXPECT_EQ(editor->geometry().topLeft(), QPoint(readout.Left, readout.Top));
    EXPECT_EQ(editor->parentWidget(), static_cast<QWidget*>(&w.Plot()));

    QTest::keyClicks(editor, "425");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    // The argument equals the typed number itself, so the entry is taken without a unit factor and
    // none of the text shown before is left in it.
    EXPECT_DOUBLE_EQ(w.List().GetActiveMarker()->GetArgument(), 425.0);
    EXPECT_EQ(w.Plot().findChild<TInplacedEdit*>(), nullptr);

    // The search page needs a marker; with the last one gone the keys say so.
    EXPECT_TRUE(w.window->Key("btMarkerSearch")->GetEnabled());
    w.Press(Qt::Key_F8); // Marker Search
    ASSERT_EQ(w.TopPage(), w.window->Page("bbMarkerSearch"));
    w.Press(Qt::Key_F4); // Peak
    ASSERT_EQ(w.TopPage(), w.window->Page("bbSearchPeak"));
    // Grabbed now, as deleting the marker below leaves this page.
    const QImage peak = w.window->SoftKeyBar()->grab().toImage();
    // Deleted through the list and not with a key, so the window has to notice by itself, and go
    // from the peak page back past the search page to the markers page.
    w.List().DeleteActiveMarker();
    QApplication::processEvents();
    EXPECT_EQ(w.TopPage(), w.window->Page("bbMarkers"));
    EXPECT_FALSE(w.window->Key("btMarkerSearch")->GetEnabled());
    if (const char* out = std::getenv("ZL2650_TEST_OUTPUT")) {
        peak.save(QString(out) + "/soft-keys-search-peak.png");
        w.window->SoftKeyBar()->grab().toImage().save(QString(out) + "/soft-keys-markers-empty.png");
    }
}

// The table draws a marker's value right of its stimulus readout: the
// editor opened over the readout, with its step button, ends where the
// value begins, however long the typed text grows.
TEST(MarkerWindow, ANewMarkersEditorLeavesTheValueBesideItReadable)
{
    MarkerWindow w;
    w.window->activateWindow();
    w.Press(Qt::Key_F8); // Markers
    w.Press(Qt::Key_F2); // Add Marker
    TInplacedEdit* editor = w.Plot().findChild<TInplacedEdit*>();
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->ScrollButton(), nullptr);
    // A copy, so both passes below are held against the readout as it stood when the editor
    // opened.
    const TRect readout = w.List().GetActiveMarker()->Readout.Rect;
    const auto save = [&](const char* name) {
        if (const char* out = std::getenv("ZL2650_TEST_OUTPUT"))
            w.Plot().grab().save(QString(out) + "/" + name);
    };
    save("marker-editor-new.png");
    // The empty string checks the editor as it opened, the second one after twelve more
    // characters. The geometry is read again in each pass because the editor may have grown.
    for (const char* typed : {"", "1000.0000001"}) {
        SCOPED_TRACE(typed);
        if (*typed)
            QTest::keyClicks(editor, typed);
        const QRect button = editor->ScrollButton()->geometry();
        // QRect::right() is the last column inside, left + width - 1. An editor at x 10 and 50
        // wide has right() 59, and its button must start at 60, with no gap or overlap.
        EXPECT_EQ(button.left(), editor->geometry().right() + 1);
        EXPECT_LE(button.right() + 1, readout.Right);
        EXPECT_EQ(editor->y(), readout.Top);
        // With its right end held by the readout, a growing editor can only spread to the left,
        // and it must stop at the plot's edge.
        EXPECT_GE(editor->x(), 0);
    }
    save("marker-editor-typed.png");
    QTest::keyClick(editor, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(w.Plot().findChild<TInplacedEdit*>(), nullptr);
}

TEST(MarkerWindow, TheActiveMarkerKeyNamesTheActiveMarkerAndNothingWithoutOne)
{
    MarkerWindow w;
    w.window->activateWindow();
    w.Press(Qt::Key_F8); // Markers
    ASSERT_EQ(w.TopPage(), w.window->Page("bbMarkers"));
    // The steps run in order on one window, each starting from the markers the last one left:
    // none, two, one, two, none, one, none. Markers are added through the list but removed with F3
    // and F4, which needs the Markers page to stay on top.
    const struct Step {
        const char* what;
        std::function<void()> act;
        const char* shown; // the key's value line and the Active Marker page's title line
    } steps[] = {
        {"start-up", [] {}, ""},
        {"two markers", [&] {
             w.List().AddMarker();
             w.List().AddMarker();
         }, "2"},
        {"Remove Marker", [&] { w.Press(Qt::Key_F3); }, "1"},
        {"two again", [&] { w.List().AddMarker(); }, "2"},
        {"Remove All Markers", [&] { w.Press(Qt::Key_F4); }, ""},
        {"a new marker", [&] { w.List().AddMarker(); }, "1"},
        {"Remove Marker of the last one", [&] { w.Press(Qt::Key_F3); }, ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        QApplication::processEvents();
        EXPECT_EQ(w.window->Key("btActiveMarker")->GetSubCaption().toStdString(), step.shown);
        EXPECT_EQ(w.window->Page("bbActiveMarker")->TopButton()->GetSubCaption().toStdString(), step.shown);
    }
}

TEST(MarkerWindow, WithoutMarkersOnlyMathAndPropertiesOpenFromTheMenu)
{
    MarkerWindow w;
    const struct Case {
        const char* item;
        const char* opens; // none: the page stays
    } cases[] = {
        {"miActiveMarker", nullptr},
        {"miMarkerSearch", nullptr},
        {"miMarkerFunctions", nullptr},
        {"miMarkerMatch", "bbMarkerMath"},
        {"miProperties", "bbMarkerProperties"},
    };
    // Each case starts again from the main page, so a page opened by the case before can't pass
    // for this one's result, and an item that opens nothing is seen by the main page still being
    // there.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        w.window->ShowPage("bbMain");
        QApplication::processEvents();
        w.window->findChild<QAction*>(c.item)->trigger();
        QApplication::processEvents();
        EXPECT_EQ(w.TopPage(), w.window->Page(c.opens ? c.opens : "bbMain"));
    }
}

TEST(MarkerWindow, MarkerPagesPicture)
{
    MarkerWindow w;
    w.List().AddMarker();
    w.List().AddMarker();
    w.List().SetStatStart(0);
    w.List().SetStatStop(1);
    w.List().SetStatistics(true);
    w.List().SetStatRange(true);
    w.List().SetBandwidthType(1);
    w.List().GetActiveMarker()->SetTracking(true);
    QApplication::processEvents();
    // The settings were made on the list alone; the captions prove that the keys follow it. With
    // two markers, the key for marker 2 is enabled and the one for marker 3 is not.
    EXPECT_EQ(w.window->Key("btStatisticsON")->GetSubCaption(), "ON");
    EXPECT_EQ(w.window->Key("btBandwidthType")->GetSubCaption(), "Notch");
    EXPECT_TRUE(w.window->Key("btActivateMarker2")->GetEnabled());
    EXPECT_FALSE(w.window->Key("btActivateMarker3")->GetEnabled());
    if (const char* out = std::getenv("ZL2650_TEST_OUTPUT"))
        for (const char* page : {"bbMarkers", "bbActiveMarker", "bbMarkerSearch", "bbStatistics", "bbBandwidthSearch"}) {
            w.window->ShowPage(page);
            QApplication::processEvents();
            w.window->SoftKeyBar()->grab().toImage().save(QString(out) + "/soft-keys-" + page + ".png");
        }
}

// The "Bounds..." lines of a stored state, in the order written.
std::vector<std::string> TableBounds(const std::string& path)
{
    // Only lines with "Bounds" at their very start count. A carriage return is cut off, so
    // "BoundsTop=12\r" gives "BoundsTop=12"; without one, find returns npos and substr keeps the
    // whole line.
    std::vector<std::string> lines;
    std::istringstream text(test::ReadText(path));
    for (std::string line; std::getline(text, line);)
        if (line.rfind("Bounds", 0) == 0)
            lines.push_back(line.substr(0, line.find('\r')));
    return lines;
}

TEST(MarkerWindow, AStoreRightAfterTheTitleIsShownWritesTheTablesWhereTheyStand)
{
    for (const int traces : {1, 4}) {
        SCOPED_TRACE(traces);
        MarkerWindow w;
        TRangeView& channel = *w.frm.ActiveChannel();
        // Tops up to the wanted number, counting the measurements the channel already has.
        while (channel.Measurements().MeasurementCount() < traces)
            channel.Measurements().AddMeasurement(0, 0);
        for (int i = 0; i < traces; ++i)
            channel.Measurements().GetMeasurement(i)->Markers()->AddMarker();
        QApplication::processEvents(); // laid out without the title

        channel.SetShowCaption(true);
        // No events run between showing the title and this save, so the save can't rely on a later
        // layout pass having moved the tables.
        w.frm.SaveState("first");
        w.frm.RecallState("first");
        // Lets the timed work and the events after the recall finish, so that the second save
        // writes settled positions.
        w.loop.PumpFor(100);
        QApplication::processEvents();
        w.frm.SaveState("second");

        const std::vector<std::string> first = TableBounds(w.home.DataFolder() + "State/first.cfg");
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(TableBounds(w.home.DataFolder() + "State/second.cfg"), first);
        // Two files with the same stale positions would match each other, so the top of the first
        // trace's table is also held against the one on screen.
        EXPECT_EQ(first[1], "BoundsTop=" + std::to_string(channel.Measurements().GetMeasurement(0)->Markers()->TableRect.Top));
    }
}

} // namespace
} // namespace zl
