/*
 * Drives the main window with synthetic keys, clicks and tool-tip events, and compares the pages,
 * captions, geometry and pixels it shows with the sweep and channel state of the logic behind it.
 * Most tests build a Harness, which joins that logic to a real window on a manual clock, so the
 * delayed part of the start-up runs when the test calls Start(). Mode flags, language, device,
 * scanner, kits and calibrator are process-wide pointers or values: whoever sets one has to put it
 * back before the object behind it goes. Qt handles layout and deferred work in its own event
 * loop, hence the processEvents() calls before positions or pixels are read. With
 * ZL2650_TEST_OUTPUT set, the picture tests also save what they grab.
 */
#include "ui/qt/MainWindow.h"

#include "display/LangModule.h"
#include "display/qt/Border.h"
#include "display/qt/KavButton.h"
#include "display/qt/KavButtonBar.h"
#include "display/qt/KavEditButton.h"
#include "display/qt/KavSpeedButton.h"
#include "display/qt/DrawingPlaneWidget.h"
#include "display/qt/RangeViewFrame.h"
#include "model/ModeFlags.h"
#include "model/PlainPointPlanner.h"
#include "model/Range.h"
#include "platform/ManualLoop.h"
#include "platform/ProgramClock.h"
#include "platform/ResourceFile.h"
#include "tests/support/QtPrint.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnv.h"
#include "tests/ui/qt/ScriptedMainWindow.h"
#include "traces/MeasureList.h"
#include "traces/RangeView.h"
#include "ui/MainFrm.h"
#include "acquisition/Device.h"
#include "acquisition/FakeScannerLink.h"
#include "acquisition/ScannerModule.h"
#include "platform/Sleeper.h"
#include "calibration/CalKits.h"
#include "calibration/CalKitsModule.h"
#include "calibration/CalKit.h"
#include "calibration/CalibratorModule.h"
#include "ui/qt/QtBusyCursor.h"
#include "ui/qt/QtModalWait.h"
#include "ui/qt/QtUiServices.h"
#include "ui/qt/SegmentEdit.h"
#include "ui/qt/SignalPipe.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>
#include <QToolTip>
#include <QHelpEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>

namespace zl {
namespace {

// The main window on screen over its logic, on a manual loop.
class Harness {
public:
    // The member initializer keeps the flags in force before the body replaces them. Flags and
    // language are set before the window is built and the form created, so both already see the
    // mode under test.
    explicit Harness(const std::vector<std::string>& arguments = {}) : saved_(GetModeFlags())
    {
        test::EnsureQApplication();
        SetModeFlags(ParseModeFlags(arguments));
        LangModule = &lang;
        window = std::make_unique<TMainWindow>(frm);
        // The logic has its view before FormCreate runs, so what FormCreate shows or hides lands
        // on the real window.
        frm.AttachView(window.get());
        frm.FormCreate();
        window->show();
        QApplication::processEvents();
    }
    ~Harness()
    {
        // The window goes while the form it was built on and the language module are still in
        // place; left to the member destructors, it would outlive the LangModule pointer.
        window.reset();
        LangModule = nullptr;
        SetModeFlags(saved_);
    }
    void Start()
    {
        // Time stands still on the manual clock, so the delayed start-up happens here and not by
        // waiting. The Qt events that follow settle the layout of what it created.
        loop.PumpFor(TMainFrm::kDelayCreateViewMs);
        QApplication::processEvents();
    }
    // Captions come in the order of the page's keys, so front and back of the result are its first
    // and last key. The page must exist, as it is dereferenced unchecked.
    std::vector<QString> Captions(const char* page) const
    {
        std::vector<QString> captions;
        for (TKavSpeedButton* key : window->Page(page)->Buttons())
            captions.push_back(key->GetCaption());
        return captions;
    }
    // Looks for an object name, not a caption, among the menus and their entries. findChildren
    // descends into submenus, so nested entries are found as well.
    bool HasMenuItem(const char* name) const
    {
        for (QMenu* menu : window->findChild<QMenuBar*>("MenuBar")->findChildren<QMenu*>()) {
            // A menu that was taken off the bar can still be a child of it, so a matching name
            // counts when the bar also lists the menu's action.
            if (menu->objectName() == name && window->findChild<QMenuBar*>("MenuBar")->actions().contains(menu->menuAction()))
                return true;
            for (QAction* action : menu->actions())
                if (action->objectName() == name)
                    return true;
        }
        return false;
    }
    // Pages, then plain or radio, numeric and text keys on them.
    std::array<int, 4> KeyCounts() const
    {
        std::array<int, 4> counts{};
        // Direct children only, so a button bar nested inside a page is not counted as a page of
        // its own.
        for (auto* page : window->SoftKeyBar()->findChildren<TKavButtonBar*>(Qt::FindDirectChildrenOnly)) {
            ++counts[0];
            for (TKavSpeedButton* key : page->Buttons()) {
                // The two derived kinds are tried first and whatever fits neither is counted as
                // plain or radio, so each key is counted exactly once.
                if (qobject_cast<TKavEditButton*>(key))
                    ++counts[2];
                else if (qobject_cast<TKavTextButton*>(key))
                    ++counts[3];
                else
                    ++counts[1];
            }
        }
        return counts;
    }
    TKavButtonBar* TopPage() const { return test::TopPage(*window); }

    // Members are built in this order and destroyed in reverse: the clock before the loop that
    // refers to it, the loop before the form, the form before the window.
    test::FreshHome home;
    ManualClock clock;
    ManualLoop loop{clock};
    TLangModule lang;
    TMainFrm frm{loop};
    std::unique_ptr<TMainWindow> window;

private:
    // The flags are process-wide; without putting these back, one test's mode would carry over
    // into the next.
    ModeFlags saved_;
};

// Widgets need a QApplication first, and some tests here build no Harness that would create it.
struct MainWindowTest : testing::Test {
    void SetUp() override { test::EnsureQApplication(); }
};

// One window is built per mode, and the totals over all pages catch a key that was removed from a
// page no single check looks at.
TEST_F(MainWindowTest, TrimsKeysMenusAndCellsByMode)
{
    struct Case {
        std::vector<std::string> arguments;
        std::vector<QString> measKeys;
        QString lastMainKey;
        int serviceKeys;
        std::vector<const char*> menuItems; // present
        std::vector<const char*> noMenuItems;
        std::vector<TStatusCell> hiddenCells;
        int plainKeys; // of 540, less the keys trimmed away
    };
    const std::vector<QString> allMeas = {"S11", "S21", "Abs. A", "Abs. B", "Abs. R", "Power Meter"};
    // The key totals follow from the other columns. With FactoryMode alone, the measurement page
    // drops from 6 keys to 2 and the service page from 7 to 2, which leaves 540 - 4 - 5 = 531. A
    // plain user loses the same 4 and the "Service" key of the main page, so "System" becomes its
    // last key and 535 remain.
    const Case cases[] = {
        {{"EnableService", "FactoryMode"},
         allMeas,
         "Service",
         7,
         {"miService", "miServiceEnd", "miSynthesizer", "miFactoryTest"},
         {},
         {},
         540},
        {{"FactoryMode"},
         {"S11", "S21"},
         "Service",
         2,
         {"miService", "miPowerCalibration", "miFactoryCal"},
         {"miServiceEnd", "miSynthesizer", "miFactoryTest"},
         {TStatusCell::SweepTime},
         540 - 4 - 5},
        {{},
         {"S11", "S21"},
         "System",
         7,
         {"miChannel", "miExit"},
         {"miService", "miPowerCalibration"},
         {TStatusCell::Temperature, TStatusCell::SweepTime, TStatusCell::Serial},
         540 - 1 - 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "user" : c.arguments.back());
        Harness h(c.arguments);
        QApplication::processEvents(); // deleted menu entries go
        EXPECT_EQ(h.Captions("bbMeasMode"), c.measKeys);
        EXPECT_EQ(h.Captions("bbMain").back(), c.lastMainKey);
        EXPECT_EQ(h.window->Page("bbService")->GetButtonCount(), c.serviceKeys);
        // Only plain and radio keys go; the value keys and the text key stay.
        EXPECT_EQ(h.KeyCounts(), (std::array<int, 4>{101, c.plainKeys, 75, 1}));
        for (const char* item : c.menuItems)
            EXPECT_TRUE(h.HasMenuItem(item)) << item;
        for (const char* item : c.noMenuItems)
            EXPECT_FALSE(h.HasMenuItem(item)) << item;
        // Each of these cells is checked in both directions: hidden when the case lists it,
        // visible when it does not. FactoryMode alone lists SweepTime, so the other four have to
        // show.
        for (TStatusCell cell : {TStatusCell::Temperature, TStatusCell::SweepTime, TStatusCell::Serial,
                                 TStatusCell::Ready, TStatusCell::DataTime}) {
            const bool hidden = std::count(c.hiddenCells.begin(), c.hiddenCells.end(), cell) > 0;
            EXPECT_EQ(h.window->Cell(cell)->isVisible(), !hidden) << StatusCellName(cell);
        }
        // These two appear to warn, so in a fresh window they stay hidden whatever the mode.
        EXPECT_FALSE(h.window->Cell(TStatusCell::Overload)->isVisible());
        EXPECT_FALSE(h.window->Cell(TStatusCell::EEPROM)->isVisible());
    }
}

TEST_F(MainWindowTest, StatusCellsSizeToTheirTextAndShowTheWarning)
{
    Harness h({"EnableService"});
    TBorder* ready = h.window->Cell(TStatusCell::Ready);
    EXPECT_EQ(ready->objectName(), "bReady");
    EXPECT_EQ(h.window->CellLabel(TStatusCell::Ready)->objectName(), "lbReady");
    EXPECT_EQ(h.window->CellLabel(TStatusCell::Ready)->text(), "Not Ready");
    EXPECT_TRUE(ready->GetWarning());
    // The colour numbers hold red in the lowest byte: 172 + 169 * 256 + 160 * 65536 = 10529196,
    // the grey that Picture reads from the screen as (172, 169, 160). In the same way 6844336 is
    // (176, 111, 104).
    EXPECT_EQ(ready->GetColor(), 10529196u);
    EXPECT_EQ(ready->GetWarningColor(), 6844336u);
    // Shown only while the reference offset is on, and then as a warning.
    EXPECT_EQ(h.window->CellLabel(TStatusCell::RefOffset)->text(), "Ref. Offset");
    EXPECT_TRUE(h.window->Cell(TStatusCell::RefOffset)->GetWarning());

    // The font is taken from another cell than the one measured, which holds as long as the labels
    // share one font.
    const QFontMetrics metrics = h.window->CellLabel(TStatusCell::DataTime)->fontMetrics();
    // A cell is as wide as its text plus two spaces and 4 pixels.
    const int extra = metrics.horizontalAdvance("  ") + 4;
    h.window->SetCellText(TStatusCell::Ready, "Ready, and a longer text");
    // Arranging at once makes the new width readable on the next line, before any event is
    // processed.
    h.window->ArrangeStatusBar();
    EXPECT_EQ(ready->width(), metrics.horizontalAdvance("Ready, and a longer text") + extra);
    QApplication::processEvents();
    // Left cells run from the left edge, right cells end at the right edge.
    EXPECT_EQ(h.window->Cell(TStatusCell::Progress)->x(), 0);
    QWidget* bar = h.window->findChild<QWidget*>("BottomBar");
    // QRect::right() is the last pixel inside, left + width - 1, so a cell flush with the edge
    // ends at the bar's width - 1.
    EXPECT_EQ(h.window->Cell(TStatusCell::Temperature)->geometry().right(), bar->width() - 1);
    EXPECT_LT(h.window->Cell(TStatusCell::Ready)->x(), h.window->Cell(TStatusCell::Serial)->x());
}

TEST_F(MainWindowTest, ACellsHintShowsWhereThePointerRestsOnItsText)
{
    Harness h;
    QLabel* label = h.window->CellLabel(TStatusCell::Ready);
    // Sends the tool-tip event straight to the label, so neither a real pointer nor the usual
    // hover delay is needed. An empty string stands for no tip on screen.
    auto hover = [label] {
        const QPoint at = label->rect().center();
        QHelpEvent event(QEvent::ToolTip, at, label->mapToGlobal(at));
        QApplication::sendEvent(label, &event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    h.window->SetCellHint(TStatusCell::Ready, "Why it is not ready");
    EXPECT_EQ(hover(), "Why it is not ready");
    QToolTip::hideText(); // it fades out
    // Waits up to 100 * 20 ms = 2 s for the old tip to disappear; otherwise the next hover() could
    // read it and take it for the empty hint's.
    for (int i = 0; i < 100 && QToolTip::isVisible(); ++i)
        QTest::qWait(20);
    h.window->SetCellHint(TStatusCell::Ready, "");
    EXPECT_EQ(hover(), "");
}

TEST_F(MainWindowTest, DelayedStartupShowsTheRootPageAndFillsTheGraphArea)
{
    Harness h({"EnableService"});
    h.Start();
    // ShowPage was never called here: the start-up by itself has to end on the root page.
    EXPECT_EQ(h.TopPage(), h.window->Page("bbMain"));
    QWidget* view0 = h.window->ChannelWindow(0);
    EXPECT_EQ(view0->objectName(), "View0");
    EXPECT_TRUE(view0->isVisible());
    // A single channel takes the whole graph area. The area's rect() starts at 0, 0, which matches
    // geometry() since that is relative to the parent.
    EXPECT_EQ(view0->geometry(), h.window->GraphArea()->rect());
    EXPECT_FALSE(h.window->ChannelWindow(1)->isVisible());
    EXPECT_EQ(static_cast<TBorder*>(view0)->GetColor(), kActiveChannelColor);

    // The window's own resize lays the channels out again.
    h.window->resize(1000, 700);
    QApplication::processEvents();
    EXPECT_EQ(view0->geometry(), h.window->GraphArea()->rect());
}

TEST_F(MainWindowTest, FunctionKeysDriveTheSoftKeysWhereverTheFocusIs)
{
    Harness h;
    h.Start();
    // Key clicks go to a channel window, not to the soft keys, so the main window has to route
    // them to the page on top.
    h.window->activateWindow();
    QWidget* target = h.window->ChannelWindow(0);
    // F6 opens "Channel" (the fifth key), F4 its "Allocate Channels", F7 the four-window layout.
    QTest::keyClick(target, Qt::Key_F6);
    EXPECT_EQ(h.TopPage(), h.window->Page("bbChannel"));
    QTest::keyClick(target, Qt::Key_F4);
    EXPECT_EQ(h.TopPage(), h.window->Page("bbChannelLayout"));
    QTest::keyClick(target, Qt::Key_F7);
    EXPECT_EQ(h.frm.ChannelLayout, 5);
    // Choosing a layout leaves its page by itself and goes back to the one above, whose key then
    // carries the choice.
    EXPECT_EQ(h.TopPage(), h.window->Page("bbChannel"));
    EXPECT_EQ(h.window->Page("bbChannel")->GetButton(2)->GetSubCaption(), "x4");
    const QRect area = h.window->GraphArea()->rect();
    // Four windows stand two by two, so the first has half of each side of the area, rounded down
    // by the integer division.
    EXPECT_EQ(h.window->ChannelWindow(0)->geometry(), QRect(0, 0, area.width() / 2, area.height() / 2));
    // F1 goes back up, and does nothing on the root page.
    QTest::keyClick(target, Qt::Key_F1);
    EXPECT_EQ(h.TopPage(), h.window->Page("bbMain"));
    QTest::keyClick(target, Qt::Key_F1);
    EXPECT_EQ(h.TopPage(), h.window->Page("bbMain"));
    // A click on a channel makes it the active one.
    h.frm.SetChannelCount(4);
    // The click goes to the plot inside the frame, where the user's pointer would be, so it has to
    // reach the channel's activation from the child widget.
    QTest::mouseClick(&static_cast<TRangeViewFrame*>(h.window->ChannelWindow(3))->Plot(), Qt::LeftButton, {},
                      QPoint(20, 20));
    EXPECT_EQ(h.frm.ActiveViewIndex, 3);
    EXPECT_EQ(static_cast<TBorder*>(h.window->ChannelWindow(3))->GetColor(), kActiveChannelColor);
    // There is one active channel at a time: the former one must fall back to the plain colour.
    EXPECT_EQ(static_cast<TBorder*>(h.window->ChannelWindow(0))->GetColor(), kChannelColor);
}

// Escape and Left go up a page after whatever moved the channels under the
// keys: a preset or a new trace asked for by a client of the bus (they
// focus the channel window), or the preset from the keys. The keys go where
// the keyboard is, as the user's keys do.
TEST_F(MainWindowTest, EscapeAndLeftGoUpAPageWhateverTouchedTheChannels)
{
    test::ScriptedMainWindow w({"English"});
    // The key goes to whichever widget has the focus at that moment, which is the point of the
    // test. A failed ASSERT leaves just this lambda; the page check after the call still runs and
    // fails too.
    const auto type = [&](Qt::Key key) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key);
        QApplication::processEvents();
    };
    // The changes hold references to w, so the table must not outlive it. The last case does its
    // preset with the keys themselves, which is why its change is empty.
    const struct {
        const char* what;
        std::vector<Qt::Key> keys; // to the page the change is made on
        std::function<void()> change;
        const char* shown;         // the page shown after the change
    } cases[] = {
        {"a preset from the bus", {Qt::Key_F9}, [&] { w.frm.Preset(); }, "bbAnalysis"},
        {"a trace added from the bus", {Qt::Key_F9},
         [&] { w.frm.ActiveView()->Measurements().AddMeasurement(0, 0); }, "bbAnalysis"},
        {"a preset from the keys", {Qt::Key_F11, Qt::Key_F5, Qt::Key_F2}, [] {}, "bbSystem"},
    };
    for (const auto& c : cases)
        for (const Qt::Key back : {Qt::Key_Escape, Qt::Key_Left}) {
            SCOPED_TRACE(std::string(c.what) + (back == Qt::Key_Escape ? ", Escape" : ", Left"));
            // All rounds share one window, so each starts from the root page and does not depend
            // on where the one before ended.
            w.window->ShowPage("bbMain");
            for (const Qt::Key key : c.keys)
                test::PressKey(*w.window, key);
            c.change();
            QApplication::processEvents();
            // The change itself must not move the page; without this check, a jump to bbMain would
            // let the key appear to work.
            ASSERT_EQ(test::TopPage(*w.window), w.window->Page(c.shown));
            type(back);
            EXPECT_EQ(test::TopPage(*w.window), w.window->Page("bbMain"));
        }
}

// The user's way to the sweep: function keys walk the pages and open a
// value key's editor, typing sets the active channel, the value lines follow.
TEST_F(MainWindowTest, FunctionKeysAndTypingSetTheActiveChannelsSweep)
{
    Harness h;
    h.Start();
    // Two channels with the second one active, so that a setting which wrongly reaches the first
    // channel shows up below.
    h.frm.SetChannelLayout(2);
    h.frm.SetChannelCount(2);
    h.frm.SetActiveChannel(1);
    h.window->activateWindow();
    QWidget* target = h.window->ChannelWindow(1);
    auto sub = [&](const char* key) { return h.window->Key(key)->GetSubCaption(); };
    EXPECT_EQ(sub("btStart"), "300 kHz");
    EXPECT_EQ(sub("btStop"), "1.3 GHz");

    QTest::keyClick(target, Qt::Key_F2); // Stimulus
    ASSERT_EQ(h.TopPage(), h.window->Page("bbStimulus"));
    QTest::keyClick(target, Qt::Key_F3); // Stop
    auto* stop = qobject_cast<TKavEditButton*>(h.window->Key("btStop"));
    // The keys are typed into this editor, so the test stops here if F3 did not open one.
    ASSERT_NE(stop->Editor(), nullptr);
    QTest::keyClicks(stop->Editor(), "650");
    QTest::keyClick(stop->Editor(), Qt::Key_Return);
    // A number typed without a unit counts as MHz, the unit of the stored limits: 650 gives 650.0,
    // while the other channel keeps its 1.3 GHz as 1300.0.
    EXPECT_DOUBLE_EQ(h.frm.ChannelRange(1)->Params().MaxFrequency, 650.0);
    EXPECT_DOUBLE_EQ(h.frm.ChannelRange(0)->Params().MaxFrequency, 1300.0);
    EXPECT_EQ(sub("btStop"), "650 MHz");
    // The span is derived from both ends, so it follows the stop: 650 MHz - 300 kHz = 649.7 MHz.
    EXPECT_EQ(sub("btSpan"), "649.7 MHz");

    // Sweep Type, then Log Freq: back on Stimulus, the choice shown on the key that leads there.
    QTest::keyClick(target, Qt::Key_F7);
    ASSERT_EQ(h.TopPage(), h.window->Page("bbSweepMode"));
    QTest::keyClick(target, Qt::Key_F3);
    EXPECT_EQ(h.frm.ChannelRange(1)->Params().SweepMode, kSweepLog);
    EXPECT_EQ(h.TopPage(), h.window->Page("bbStimulus"));
    EXPECT_EQ(sub("btSweepMode"), "Log Freq");

    // The other channel brings its own sweep to the keys.
    h.frm.SetActiveChannel(0);
    // Nothing was typed for channel 0, so the keys have to return to its original values; the page
    // itself stays open meanwhile.
    EXPECT_EQ(sub("btStop"), "1.3 GHz");
    EXPECT_EQ(sub("btSweepMode"), "Lin Freq");

    // A menu item that presses a value key opens its editor on the key's page.
    h.window->findChild<QAction*>("miPoints")->trigger();
    auto* points = qobject_cast<TKavEditButton*>(h.window->Key("btPoints"));
    ASSERT_NE(points->Editor(), nullptr);
    QTest::keyClicks(points->Editor(), "51");
    QTest::keyClick(points->Editor(), Qt::Key_Return);
    EXPECT_EQ(h.frm.ChannelRange(0)->Params().NPoints, 51);
    EXPECT_EQ(sub("btPoints"), "51");
}

// A points count typed into its key rebuilds the sweep under the hourglass,
// which goes once the plan stands.
TEST_F(MainWindowTest, ATypedPointsCountPlansUnderTheHourglass)
{
    Harness h;
    h.Start();
    // Registers the cursor for the length of the test. It is declared after the harness and before
    // the planner, so the planner is uninstalled first and the cursor is unregistered while the
    // window still exists.
    struct Hourglass {
        QtBusyCursor cursor;
        Hourglass() { SetBusyCursor(&cursor); }
        ~Hourglass() { SetBusyCursor(nullptr); }
    } hourglass;
    // Notes the application's cursor at every plan.
    struct SamplingPlanner : TPlainPointPlanner {
        bool PlanPointSettings(const TRange& range, double f, double accuracy, TPortReach reach,
                               TPointSettings& settings) override
        {
            // Qt returns null when no override cursor is set. That is noted as the arrow, so a
            // plan made outside the hourglass makes the count below fall short.
            const QCursor* cursor = QGuiApplication::overrideCursor();
            shapes.push_back(cursor ? cursor->shape() : Qt::ArrowCursor);
            // The plain planner still does the work, so the sweep that results is a real one.
            return TPlainPointPlanner::PlanPointSettings(range, f, accuracy, reach, settings);
        }
        std::vector<Qt::CursorShape> shapes;
    } planner;
    // Installed after Start(), so the plans of the start-up sweep are not among those noted.
    ScopedPointPlanner installed(&planner);
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);

    h.window->findChild<QAction*>("miPoints")->trigger();
    auto* points = qobject_cast<TKavEditButton*>(h.window->Key("btPoints"));
    ASSERT_NE(points->Editor(), nullptr);
    QTest::keyClicks(points->Editor(), "10001");
    QTest::keyClick(points->Editor(), Qt::Key_Return);
    EXPECT_EQ(h.frm.ChannelRange(0)->PointCount(), 10001);
    // One plan per point: 10001 means the sweep was rebuilt exactly once, where a second rebuild
    // would give 20002.
    EXPECT_EQ(planner.shapes.size(), 10001u);
    EXPECT_EQ(std::count(planner.shapes.begin(), planner.shapes.end(), Qt::WaitCursor), 10001);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The soft-key column and an open menu as the user sees them.
TEST_F(MainWindowTest, SoftKeyColumnAndMenuPicture)
{
    Harness h({"EnableService"});
    h.Start();
    h.window->ShowPage("bbStimulus");
    QApplication::processEvents();
    const QImage image = h.window->grab().toImage();
    QMenu* menu = h.window->findChild<QMenu*>("miStimulus");
    // popup() returns at once, unlike exec(), so the test can go on and grab the open menu. The
    // menu is a window of its own and would not appear in the main window's grab.
    menu->popup(h.window->mapToGlobal(QPoint(0, 20)));
    QApplication::processEvents();
    const QImage menuImage = menu->grab().toImage();
    menu->hide();
    if (const char* out = std::getenv("ZL2650_TEST_OUTPUT")) {
        image.save(QString(out) + "/soft-keys-stimulus.png");
        menuImage.save(QString(out) + "/menu-stimulus.png");
    }
    // At the window's design size the eleven keys of the page stand one
    // below the other inside the column, no scroll key needed.
    const QRect column = h.window->SoftKeyBar()->geometry();
    EXPECT_EQ(column.right(), h.window->width() - 1);
    // Lower edge of the key before. QRect::bottom() is the last row inside, so two keys that touch
    // give a top one greater than this.
    int bottom = 0;
    for (TKavSpeedButton* key : h.window->Page("bbStimulus")->Buttons()) {
        SCOPED_TRACE(key->GetCaption().toStdString());
        EXPECT_TRUE(key->isVisible());
        // A key's own position is relative to its page, so it is mapped to the window before it is
        // compared with the column.
        const QRect place(key->mapTo(h.window.get(), QPoint(0, 0)), key->size());
        EXPECT_TRUE(column.contains(place));
        EXPECT_GE(place.top(), bottom);
        bottom = place.bottom();
    }
    EXPECT_EQ(menu->actions().size(), 11);
}

TEST_F(MainWindowTest, ExitKeyClosesThroughTheShutdown)
{
    Harness h;
    h.Start();
    h.window->PressKey("btExit");
    EXPECT_TRUE(h.frm.ShutdownDone);
    // The harness still owns the window after the exit, so it is hidden rather than gone and can
    // be asked.
    EXPECT_FALSE(h.window->isVisible());
}

TEST_F(MainWindowTest, AClosingInsideAModalWaitFreesTheChannelsAfterItReturns)
{
    TDevice device(true);
    Device = &device;
    RecordingSleeper sleeper;
    Harness h;
    // The scanner works on the harness's loop, so it is built after the harness and is destroyed
    // before it. That is why the window is dropped by hand at the end, while the module still
    // stands.
    TScannerModule module(h.loop, sleeper, [] { return std::make_unique<TFakeScannerLink>(); });
    module.DataModuleCreate();
    // Set before Start(), so the channels created there find the scanner.
    ScannerModule = &module;
    h.Start();
    ASSERT_NE(h.frm.ChannelRange(0), nullptr);

    // The main loop runs a procedure whose progress window is open when the window closes.
    QtModalWait wait;
    bool rangeDuringWait = false;
    bool rangeAfterWait = false;
    QEventLoop mainLoop;
    // The inner timer is queued before Execute blocks, so it fires from the wait's nested loop,
    // with the procedure's frame still on the stack. That is the situation of a user closing the
    // window during a calibration.
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] {
            h.window->close();
            rangeDuringWait = h.frm.ChannelRange(0) != nullptr;
            // Closing does not finish the wait in this test; End() is what makes Execute return,
            // with the same result.
            wait.End(ModalResult::Abort);
        });
        EXPECT_EQ(wait.Execute("Calibration"), ModalResult::Abort);
        rangeAfterWait = h.frm.ChannelRange(0) != nullptr; // the procedure may still use it here
        mainLoop.quit();
    });
    mainLoop.exec();
    EXPECT_TRUE(h.frm.ShutdownDone);
    EXPECT_FALSE(module.Scanner->Connected());
    EXPECT_TRUE(rangeDuringWait);
    EXPECT_TRUE(rangeAfterWait);
    h.window.reset(); // the window goes once the loops unwound
    // Destroying the window frees the channels, not closing it: after close() the shutdown was
    // done and the range was still there.
    EXPECT_EQ(h.frm.ChannelRange(0), nullptr);
    // The freed channels also have to leave the scanner's list, or it would keep pointers to them.
    EXPECT_TRUE(module.Scanner->Members().empty());
    // Both globals point at locals of this test, so they are cleared before those go.
    ScannerModule = nullptr;
    Device = nullptr;
}

TEST_F(MainWindowTest, ATerminationSignalArrivesOnTheLoopOnce)
{
    test::EnsureQApplication();
    // Must exist before the signals are raised: by default either of them ends the process.
    TSignalPipe pipe;
    std::vector<int> received;
    pipe.OnSignal = [&](int signal) { received.push_back(signal); };
    ::raise(SIGTERM);
    ::raise(SIGHUP);
    // Turns the Qt loop until both signals have come through, for at most 5 s. The comparison
    // after it then checks their order.
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), size_t{2}, 5000);
    EXPECT_EQ(received, (std::vector<int>{SIGTERM, SIGHUP}));
}

TEST_F(MainWindowTest, FileFiltersBecomeNameFilters)
{
    // A name that already carries its patterns in brackets is kept, and one without gets them
    // appended. Two semicolons separate the filters, as Qt expects.
    EXPECT_EQ(QtUiServices::NameFilters({{"Config files (*.cfg)", "*.cfg"}, {"All files", "*.*"}}),
              "Config files (*.cfg);;All files (*.*)");
    // Inside one filter Qt separates patterns by spaces, so the semicolon between them is
    // replaced.
    EXPECT_EQ(QtUiServices::NameFilters({{"Touchstone", "*.s1p;*.s2p"}}), "Touchstone (*.s1p *.s2p)");
}

// In the Russian interface every filter name of the program's file dialogs
// reads in Russian; the patterns in brackets stay as they are.
TEST_F(MainWindowTest, FileFilterNamesReadInTheInterfaceLanguage)
{
    TLangModule russian;
    russian.UseEnglish = false;
    TResourceFile table("English");
    russian.LoadTable(table);
    TLangModule* const before = LangModule;
    LangModule = &russian;
    // Puts the pointer back even when the test leaves early. Declared after the Russian module, it
    // runs before that module is destroyed.
    struct Restore {
        TLangModule* before;
        ~Restore() { LangModule = before; }
    } restore{before};

    EXPECT_EQ(QtUiServices::NameFilters({{"Limit files (*.lim)", "*.lim"}, {"All files (*.*)", "*"}}),
              QString("Файлы линий допуска (*.lim);;Все файлы (*.*)"));
    for (const std::string name :
         {"Config files (*.cfg)", "CAL files (*.cal)", "1-Port Touchstone files (*.s1p)",
          "2-Port Touchstone files (*.s2p)", "CSV files (*.csv)", "Segment files (*.seg)", "Limit files (*.lim)",
          "Ripple Limit files (*.rlm)", "Factory Test Files (*.fct)", "All files (*.*)"}) {
        SCOPED_TRACE(name);
        // The pattern passed is a bare star on purpose: if the line still ends in the name's own
        // brackets, those were kept and not rebuilt from the pattern.
        const QString line = QtUiServices::NameFilters({{name, "*"}});
        // Four Cyrillic letters in a row show that the name was translated; a name missing from
        // the table would stay in Latin letters.
        EXPECT_TRUE(line.contains(QRegularExpression("[А-Яа-я]{4}"))) << line.toStdString();
        // Compares from the blank before the bracket on: for "CAL files (*.cal)" the line must end
        // in " (*.cal)".
        EXPECT_TRUE(line.endsWith(QString::fromStdString(name.substr(name.find(" (")))));
    }
}

TEST_F(MainWindowTest, Picture)
{
    Harness h({"EnableService"});
    h.Start();
    h.frm.SetChannelLayout(3);
    h.frm.SetChannelCount(3);
    h.frm.SetActiveChannel(1);
    QApplication::processEvents();
    const QImage image = h.window->grab().toImage();
    if (const char* out = std::getenv("ZL2650_TEST_OUTPUT"))
        image.save(QString(out) + "/main-window-offscreen.png");
    // The frames' inner light lines (25 above the frame colour), the graph
    // area's background and the status cells in their colours.
    const QPoint ch1 = h.window->ChannelWindow(1)->mapTo(h.window.get(), QPoint(1, 20));
    // Channel 1 is active and has the light frame, (241, 237, 225) with the 25 added; channel 0
    // below has the darker one, (155, 152, 145).
    EXPECT_EQ(image.pixelColor(ch1), QColor(216 + 25, 212 + 25, 200 + 25));
    const QPoint ch0 = h.window->ChannelWindow(0)->mapTo(h.window.get(), QPoint(1, 20));
    EXPECT_EQ(image.pixelColor(ch0), QColor(130 + 25, 127 + 25, 120 + 25));
    // The layout for three stays while two channels go, which leaves part of the graph area bare
    // to be sampled.
    h.frm.SetChannelCount(1);
    QApplication::processEvents();
    const QImage alone = h.window->grab().toImage();
    const QPoint area = h.window->GraphArea()->mapTo(h.window.get(), QPoint(h.window->GraphArea()->width() - 5, h.window->GraphArea()->height() - 5));
    EXPECT_EQ(alone.pixelColor(area), QColor(130, 127, 120)); // beside the one channel of its layout
    TBorder* serial = h.window->Cell(TStatusCell::Serial);
    // Three pixels below the top edge, above the text, so the fill is read and not a letter.
    EXPECT_EQ(image.pixelColor(serial->mapTo(h.window.get(), QPoint(serial->width() / 2, 3))), QColor(172, 169, 160));
    TBorder* ready = h.window->Cell(TStatusCell::Ready);
    EXPECT_EQ(image.pixelColor(ready->mapTo(h.window.get(), QPoint(3, 3))), QColor(176, 111, 104));
}

// The segment page brings the active channel's grid into the strip under
// the channels with the keyboard on it; leaving the page takes it away.
TEST_F(MainWindowTest, TheSegmentPageShowsTheGridUnderTheChannels)
{
    Harness h;
    h.Start();
    h.frm.SetChannelLayout(2);
    h.frm.SetChannelCount(2);
    h.frm.SetActiveChannel(1);
    h.window->activateWindow();
    // Noted before the grid opens, to show that the strip takes its height from the channels and
    // gives it back.
    const int graphHeight = h.window->GraphArea()->height();
    QWidget* target = h.window->ChannelWindow(1);
    TSegmentEdit* edit = h.window->SegmentEdit();
    EXPECT_FALSE(h.window->Cellar()->isVisible());

    QTest::keyClick(target, Qt::Key_F2); // Stimulus
    QTest::keyClick(target, Qt::Key_F9); // Segment Table
    ASSERT_EQ(h.TopPage(), h.window->Page("bbSegmEdit"));
    QApplication::processEvents();
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(h.window->Cellar()->height(), TCellar::kDefaultHeight);
    EXPECT_LT(h.window->GraphArea()->height(), graphHeight);
    EXPECT_TRUE(edit->Grid()->hasFocus());
    // The grid edits the active channel's own range, not a copy: it is the same pointer.
    EXPECT_EQ(edit->Table().Range(), h.frm.ChannelRange(1));

    // Add after the current row, then the other channel's table.
    QTest::keyClick(target, Qt::Key_F2);
    EXPECT_EQ(h.frm.ChannelRange(1)->GetSegmentCount(), 2);
    EXPECT_EQ(edit->Grid()->model()->rowCount(), 2);
    EXPECT_TRUE(edit->Grid()->hasFocus());
    // Switching channels with the page open gives the grid the other table. Channel 0 still has
    // its single segment, so the addition went to channel 1 alone.
    h.frm.SetActiveChannel(0);
    EXPECT_EQ(edit->Table().Range(), h.frm.ChannelRange(0));
    EXPECT_EQ(edit->Grid()->model()->rowCount(), 1);

    QTest::keyClick(target, Qt::Key_F1); // back to Stimulus
    QApplication::processEvents();
    EXPECT_FALSE(h.window->Cellar()->isVisible());
    EXPECT_EQ(h.window->GraphArea()->height(), graphHeight);
}

} // namespace
} // namespace zl

namespace zl {
namespace {

// The calibration pages in the middle of a one-port calibration, with the
// kit's name on their title keys.
TEST_F(MainWindowTest, CalibrationPagesPicture)
{
    test::FreshHome home;
    TCalKitsModule kits;
    kits.DataModuleCreate();
    CalKitsModule = &kits;
    TCalibratorModule calibrator;
    CalibratorModule = &calibrator;
    {
        // The inner block destroys the window before the calibrator and kit pointers are cleared,
        // so it never runs without them.
        Harness h;
        h.Start();
        TCalibr& user = calibrator.GetUserCalibration();
        // Open and short of the first port are marked as measured directly, with no sweep; the
        // load is left out to keep the calibration halfway.
        user.SetStandardMeasured(CalStdType::Open, 0, true);
        user.SetStandardMeasured(CalStdType::Short, 0, true);
        calibrator.NotifyChange();
        const char* out = std::getenv("ZL2650_TEST_OUTPUT");
        for (const char* page : {"bbCalibration", "bbRespOpen", "bbF1Cal", "bbEditCalKit"}) {
            h.window->ShowPage(page);
            QApplication::processEvents();
            const QImage image = h.window->SoftKeyBar()->grab().toImage();
            // mid(2) drops the leading "bb" of the page name: bbF1Cal is saved as
            // soft-keys-F1Cal.png.
            if (out)
                image.save(QString(out) + "/soft-keys-" + QString(page).mid(2) + ".png");
        }
        EXPECT_TRUE(h.window->Key("btRespOpen2")->GetChecked());
        EXPECT_TRUE(h.window->Key("btRespShort2")->GetChecked());
        EXPECT_FALSE(h.window->Key("btRespLoad1")->GetChecked());
        // With the load missing there is nothing complete to apply, yet there is something begun
        // that can be cancelled.
        EXPECT_FALSE(h.window->Key("btRespF1Apply")->GetEnabled());
        EXPECT_TRUE(h.window->Key("btRespF1Cancel")->GetEnabled());
        EXPECT_EQ(h.window->Page("bbF1Cal")->TopButton()->GetSubCaption().toStdString(),
                  kits.CurrentKit()->Name);
    }
    CalibratorModule = nullptr;
    CalKitsModule = nullptr;
}

// Cells that only show to warn are filled with the warning colour, not the
// plain cell grey; the two correction cells are switched on by their keys.
TEST_F(MainWindowTest, CellsThatOnlyWarnShowInTheWarningColour)
{
    test::FreshHome home;
    TCalKitsModule kits;
    kits.DataModuleCreate();
    CalKitsModule = &kits;
    TCalibratorModule calibrator;
    CalibratorModule = &calibrator;
    {
        // As in the calibration test, the block ends the harness while the modules it uses are
        // still set.
        Harness h({"EnableService"});
        h.Start();
        // Pairs a cell with the action that brings it up, since some are switched by keys and
        // others set directly.
        struct Case {
            TStatusCell cell;
            std::function<void()> show;
        };
        const Case cases[] = {
            {TStatusCell::CorrectionOff, [&] { h.window->PressKey("btUserCorrection"); }},
            {TStatusCell::SystemCorrectionOff, [&] { h.window->PressKey("btSystemCorrection1"); }},
            {TStatusCell::Overload, [&] { h.window->SetPanelVisible("bOverload", true); }},
            {TStatusCell::EEPROM, [&] { h.window->SetPanelVisible("bEEPROM", true); }},
            {TStatusCell::PowerCalFail, [&] { h.window->SetCellVisible(TStatusCell::PowerCalFail, true); }},
            {TStatusCell::SystemCalFail, [&] { h.window->SetCellVisible(TStatusCell::SystemCalFail, true); }},
        };
        for (const Case& c : cases) {
            const std::string name(StatusCellName(c.cell));
            SCOPED_TRACE(name);
            TBorder* cell = h.window->Cell(c.cell);
            // The cell must be hidden beforehand, so that its appearance is owed to this case's
            // action. Cells of earlier rounds stay on, as nothing hides them in between.
            ASSERT_FALSE(cell->isVisible());
            c.show();
            QApplication::processEvents();
            ASSERT_TRUE(cell->isVisible());
            const QImage image = h.window->grab().toImage();
            // The position is taken after the events ran, as the newly shown cell shifts the bar.
            // Three pixels from the top lies above the text, so the fill is what is read.
            EXPECT_EQ(image.pixelColor(cell->mapTo(h.window.get(), QPoint(cell->width() / 2, 3))),
                      QColor(176, 111, 104));
            EXPECT_EQ(h.window->CellLabel(c.cell)->palette().color(QPalette::WindowText), QColor(Qt::white));
            if (const char* out = std::getenv("ZL2650_TEST_OUTPUT"))
                image.save(QString(out) + "/status-cell-" + QString::fromStdString(name) + ".png");
        }
        EXPECT_EQ(h.window->CellLabel(TStatusCell::CorrectionOff)->text(), "Correction Off");
        EXPECT_EQ(h.window->CellLabel(TStatusCell::SystemCorrectionOff)->text(), "System Correction Off");
        // Switched on again, the correction cells go.
        h.window->PressKey("btUserCorrection");
        // The keys are toggles: the first press in the cases above switched the correction off and
        // showed the cell, this second one switches it on again.
        h.window->PressKey("btSystemCorrection1");
        EXPECT_FALSE(h.window->Cell(TStatusCell::CorrectionOff)->isVisible());
        EXPECT_FALSE(h.window->Cell(TStatusCell::SystemCorrectionOff)->isVisible());
    }
    CalibratorModule = nullptr;
    CalKitsModule = nullptr;
}

} // namespace
} // namespace zl
