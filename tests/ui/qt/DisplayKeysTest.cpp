// The Display and System pages in the real window: typed and stepped
// sizes, the toggles with their keys and menu items, the colour keys over
// scripted dialogs, Set Defaults, the window following the soft-key font,
// full screen, and the system keys after a recall.
#include "ui/qt/MainWindow.h"

#include "display/LangModule.h"
#include "display/ViewProperties.h"
#include "display/qt/Border.h"
#include "display/qt/KavButton.h"
#include "display/qt/KavButtonBar.h"
#include "display/qt/KavEditButton.h"
#include "display/qt/KavSpeedButton.h"
#include "model/ColorRoutines.h"
#include "platform/FakeUiServices.h"
#include "platform/ManualLoop.h"
#include "tests/support/QtPrint.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnv.h"
#include "tests/ui/qt/ShownMainWindow.h"
#include "traces/MeasMode.h"
#include "traces/MeasureList.h"
#include "traces/RangeView.h"
#include "traces/TraceFormat.h"
#include "ui/MainFrm.h"
#include "ui/qt/LimitEdit.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>

namespace zl {
namespace {

// Stands for an entry that is no number: a typed one must leave the stored size alone, and a
// stepped one must stay what it is.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The fixture runs a main frame and a shown window on a manual loop, with scripted answers in
// place of dialogs. Tests reach the settings in three ways: through a handler by name, by pressing
// a key in the window, or through a menu item. They then compare the settings object with what the
// keys and menu items show.
class DisplayKeysTest : public testing::Test {
protected:
    // The order matters: the application object has to exist before any widget, and the two global
    // pointers and the frame's services are set before the window is made, so that it starts with
    // this test's language, settings and dialogs.
    DisplayKeysTest()
    {
        test::EnsureQApplication();
        LangModule = &lang;
        ViewProperties = &view;
        frm.Ui = &ui;
        window = test::ShowMainWindow(frm, loop);
    }
    // The window goes first, while both globals still point at live objects. The members are
    // destroyed after this body has run, so clearing the globals keeps a later test from finding
    // pointers to dead ones.
    ~DisplayKeysTest() override
    {
        window.reset();
        ViewProperties = nullptr;
        LangModule = nullptr;
    }

    const TKeyHandlers& Handlers() { return frm.KeyHandlers(); }
    // Finds the handler by the key's name plus a suffix, so "btFontSize" calls
    // "btFontSizeSetValue". The value arrives as a number without an editor having parsed it,
    // which is how NaN, infinity and 1e300 can be passed in.
    void Set(const std::string& key, double value) { Handlers().SetValue(key + "SetValue")(value); }
    // Calls the handler with a sender that has an empty name, so the tag alone tells it which key
    // was meant. The sender lives on the stack and is good only for the length of the call.
    void Click(const std::string& handler, int tag)
    {
        const TKeySender sender{"", tag};
        Handlers().Click(handler)(&sender);
    }
    // The events are run before returning, so a check that follows the press also sees the work
    // the press has queued, such as a new layout.
    void Press(const std::string& key)
    {
        window->PressKey(key);
        QApplication::processEvents();
    }
    // The search for menus is recursive, so items of submenus are found too. The result is null
    // when no action has the name, and callers use it unchecked, so the name must exist.
    QAction* MenuItem(const char* name) const
    {
        for (QMenu* menu : window->findChild<QMenuBar*>("MenuBar")->findChildren<QMenu*>())
            for (QAction* action : menu->actions())
                if (action->objectName() == name)
                    return action;
        return nullptr;
    }
    QString Sub(const char* key) const { return window->Key(key)->GetSubCaption(); }
    bool Checked(const char* key) const { return window->Key(key)->GetChecked(); }

    // Declared first, so it is set up before the main frame is built and is still there while the
    // frame is destroyed.
    test::FreshHome home;
    ManualClock clock;
    ManualLoop loop{clock};
    TLangModule lang;
    TViewProperties view;
    FakeUiServices ui;
    TMainFrm frm{loop};
    std::unique_ptr<TMainWindow> window;
};

TEST_F(DisplayKeysTest, TypedSizesAreTruncatedOrRoundedAndTheStepRunsToTen)
{
    // A font size is cut to a whole number: 9.9 gives 9, where rounding would give 10.
    Set("btFontSize", 9.9);
    EXPECT_EQ(view.GetFontSize(), 9);
    EXPECT_EQ(Sub("btFontSize"), "9");
    Set("btButtonFont", 1e300); // saturates, then the setter's limit
    EXPECT_EQ(view.GetButtonFontSize(), 24);
    // The 24 is left from the line before, which shows that NaN keeps the old size instead of
    // putting in a default.
    Set("btButtonFont", kNaN);
    EXPECT_EQ(view.GetButtonFontSize(), 24);
    EXPECT_EQ(Sub("btButtonFont"), "24");

    // Widths, unlike fonts, are rounded, with halves going up: 2.5 becomes 3 and 3.5 becomes 4,
    // while 1.49 becomes 1. The result is then held within 1 to 4, so 7 and infinity end at 4 and
    // -5 at 1.
    const struct {
        const char* key;
        double typed;
        double stored;
    } widths[] = {
        {"btDataWidth", 2.5, 3}, {"btDataWidth", 7, 4},    {"btDataWidth", kInf, 4},
        {"btMemoryWidth", 1.49, 1}, {"btGridWidth", 3.5, 4}, {"btGridWidth", -5, 1},
    };
    for (const auto& w : widths) {
        SCOPED_TRACE(std::string(w.key) + " " + std::to_string(w.typed));
        Set(w.key, w.typed);
        // The value is read back through the key's own get handler, so both halves of the pair
        // that serves the key are checked.
        EXPECT_EQ(Handlers().GetValue(std::string(w.key) + "GetValue")(), w.stored);
    }
    // The last data width typed was infinity, so its caption shows the upper limit and not the raw
    // entry.
    EXPECT_EQ(Sub("btDataWidth"), "4");
    EXPECT_EQ(Sub("btMemoryWidth"), "1");

    // The step handler changes the number it is given by reference and holds it within 1 to 10: 9
    // + 1 is 10, 10 + 1 stays 10, 3 + 10 stops at 10 and 5 - 10 stops at 1. The limit of 4 on
    // typed widths does not apply here, so 4 + 1 gives 5.
    const TOnIncrement step = Handlers().Increment("btWidthIncrement");
    const struct {
        double value;
        int n;
        double after;
    } steps[] = {{4, 1, 5}, {9, 1, 10}, {10, 1, 10}, {1, -1, 1}, {3, 10, 10}, {5, -10, 1}};
    for (const auto& s : steps) {
        double value = s.value;
        step(value, s.n);
        EXPECT_EQ(value, s.after) << s.value << " " << s.n;
    }
    double nan = kNaN;
    step(nan, 1);
    // NaN compares unequal even to itself, so this case cannot be a row of the table above.
    EXPECT_TRUE(std::isnan(nan));
}

TEST_F(DisplayKeysTest, TogglesFollowTheSettingsOnKeysAndMenuItems)
{
    // Each row ties a key to its menu item and to the getter of its setting, so one loop can check
    // that all three agree.
    const struct {
        const char* key;
        const char* menu;
        bool (TViewProperties::*get)() const;
    } toggles[] = {
        {"btInverseColor", "miInvertColor", &TViewProperties::GetInverseColor},
        {"btKeyboard", "miKeyboard", &TViewProperties::GetUseDigitalPanel},
    };
    for (const auto& t : toggles) {
        SCOPED_TRACE(t.key);
        // Both settings are expected to start off. The second press brings each one back to off,
        // which the menu check after the loop relies on.
        for (bool on : {true, false}) {
            Press(t.key);
            EXPECT_EQ((view.*t.get)(), on);
            EXPECT_EQ(Checked(t.key), on);
            EXPECT_EQ(MenuItem(t.menu)->isChecked(), on);
        }
    }
    // The menu item presses the key.
    MenuItem("miInvertColor")->trigger();
    EXPECT_TRUE(view.GetInverseColor());

    // This toggle runs the other way round: the setting says that the bar is hidden, while the key
    // and the menu item are checked when it shows. A press therefore sets the flag and clears both
    // checks.
    QMenuBar* bar = window->findChild<QMenuBar*>("MenuBar");
    EXPECT_TRUE(Checked("btMenuBar"));
    EXPECT_TRUE(bar->isVisible());
    Press("btMenuBar");
    EXPECT_TRUE(view.GetHideMenuBar());
    EXPECT_FALSE(Checked("btMenuBar"));
    EXPECT_FALSE(MenuItem("miMenuBar")->isChecked());
    EXPECT_FALSE(bar->isVisible());
    Press("btMenuBar");
    EXPECT_TRUE(bar->isVisible());
}

TEST_F(DisplayKeysTest, ColourKeysOpenWithTheShownColourAndStoreTheChoice)
{
    // The second trace is the active one: its colour slot is 1.
    frm.ActiveChannel()->Measurements().AddMeasurement(kMeasS21, kFormatLogMag);
    // With the inversion on, the colour shown differs from the one stored, so the checks can tell
    // which of the two the dialog opens with and which one a choice replaces.
    view.SetInverseColor(true);
    int changes = 0;
    // The window's own change handler is kept and called from the counting one, so the window
    // still refreshes while the events are counted.
    const auto refresh = view.OnChange;
    view.OnChange = [&](TFObject* sender) {
        ++changes;
        refresh(sender);
    };
    const TColor chosen = MakeColor(10, 200, 30);
    // The tag picks the colour to edit. In each row both functions read the same colour, once
    // before and once after the dialog. The last number is how many change events one accepted
    // choice raises: one for each colour except the background, which raises none here.
    const struct {
        int tag;
        TColor (*shown)(const TViewProperties&);
        TColor (*stored)(const TViewProperties&);
        int events;
    } cases[] = {
        {0, [](const TViewProperties& v) { return v.GetMainColor(1); }, [](const TViewProperties& v) { return v.GetMainColor(1); }, 1},
        {1, [](const TViewProperties& v) { return v.GetAuxColor(1); }, [](const TViewProperties& v) { return v.GetAuxColor(1); }, 1},
        {2, [](const TViewProperties& v) { return v.GetBackgroundColor(); }, [](const TViewProperties& v) { return v.GetBackgroundColor(); }, 0},
        {3, [](const TViewProperties& v) { return v.GetGridColor(); }, [](const TViewProperties& v) { return v.GetGridColor(); }, 1},
        {4, [](const TViewProperties& v) { return v.GetXAxisColor(); }, [](const TViewProperties& v) { return v.GetXAxisColor(); }, 1},
        {5, [](const TViewProperties& v) { return v.GetFontColor(); }, [](const TViewProperties& v) { return v.GetFontColor(); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        const TColor before = c.shown(view);
        // Cancelled: nothing changes.
        ui.colorAnswers = {std::nullopt};
        Click("btColorClick", c.tag);
        EXPECT_EQ(c.stored(view), before);
        // The log is emptied after the cancelled round, so the size check below counts the second
        // dialog alone.
        ui.colorInitials.clear();
        ui.colorAnswers = {chosen};
        changes = 0;
        Click("btColorClick", c.tag);
        ASSERT_EQ(ui.colorInitials.size(), 1u);
        EXPECT_EQ(ui.colorInitials[0], before);
        // Stored as chosen, so shown inverted while the inversion is on.
        EXPECT_EQ(c.stored(view), InvertColor(chosen));
        EXPECT_EQ(changes, c.events);
    }
    // The colour keys write to the active trace's slot, so the first trace must not have taken the
    // chosen colour.
    EXPECT_NE(view.GetMainColor(0), InvertColor(chosen));
}

TEST_F(DisplayKeysTest, SetDefaultsBringsTheSettingsAndTheWindowBack)
{
    view.SetFontSize(20);
    view.SetInverseColor(true);
    window->move(3, 4);
    window->resize(600, 500);
    auto* splitter = window->findChild<QSplitter*>("CellarSplitter");
    ASSERT_NE(splitter, nullptr);
    window->Cellar()->show();
    QApplication::processEvents();
    // The sizes are given from the top down, so the strip gets 60 pixels and the part above it the
    // rest. The events run before this let the splitter lay out the strip just shown.
    splitter->setSizes({splitter->height() - 60, 60});
    QApplication::processEvents();
    Press("btDisplayDefaults");
    QApplication::processEvents();
    // Index 1 is the strip. With value() a missing pane reads as 0 and fails the check, where a
    // plain index would be out of range.
    EXPECT_EQ(splitter->sizes().value(1), TCellar::kDefaultHeight);
    EXPECT_EQ(view.GetFontSize(), 8);
    EXPECT_FALSE(view.GetInverseColor());
    EXPECT_EQ(window->size(), QSize(TMainWindow::kClientWidth, TMainWindow::kClientHeight));
    const QPoint centre = window->screen()->availableGeometry().center();
    // The Manhattan length adds the distances along both axes. A centre in whole pixels can be off
    // by one on each axis when a size is odd, so a sum of 2 still counts as centred.
    EXPECT_LE((window->frameGeometry().center() - centre).manhattanLength(), 2);
}

// The strip keeps its height while hidden, as a panel does: it first shows
// at the default height, comes back at the height it was dragged to, and
// Set Defaults gives it the default height whether it shows or not.
TEST_F(DisplayKeysTest, TheStripKeepsItsHeightAndSetDefaultsResetsItShownOrHidden)
{
    TCellar* strip = window->Cellar();
    auto* splitter = window->findChild<QSplitter*>("CellarSplitter");
    ASSERT_NE(splitter, nullptr);
    QWidget* table = window->LimitEdit();
    // Opens the strip through the table that lives in it and returns the height only after the
    // layout has run.
    const auto show = [&] {
        strip->ShowEditor(table);
        QApplication::processEvents();
        return strip->height();
    };
    const auto hide = [&] {
        strip->HideEditor(table);
        QApplication::processEvents();
    };
    // Sets the sizes as a drag of the handle would. It is called here only while the strip shows.
    // The assertion inside leaves just this lambda when it fails, and the test goes on.
    const auto drag = [&](int height) {
        splitter->setSizes({splitter->height() - height, height});
        QApplication::processEvents();
        ASSERT_EQ(strip->height(), height);
    };
    EXPECT_EQ(show(), TCellar::kDefaultHeight); // as at start-up
    drag(120);
    hide();
    EXPECT_EQ(show(), 120);

    // The shown pass comes first because it leaves the strip open, as the drag at the start of the
    // next pass needs.
    for (const bool shownAtDefaults : {true, false}) {
        SCOPED_TRACE(shownAtDefaults ? "shown" : "hidden");
        // Each pass starts from 110 again, so the default height reached in the first pass cannot
        // make the second one succeed.
        drag(110);
        if (!shownAtDefaults)
            hide();
        Press("btDisplayDefaults");
        // A hidden strip has no height on screen to read, so in that case it is opened again and
        // its height taken then.
        if (shownAtDefaults)
            EXPECT_EQ(strip->height(), TCellar::kDefaultHeight);
        else
            EXPECT_EQ(show(), TCellar::kDefaultHeight);
    }
}

TEST_F(DisplayKeysTest, TheWindowGrowsWithTheSoftKeyFont)
{
    // The expected sizes are worked out from the metrics of a font in use in the window, so the
    // test holds for whatever font the platform supplies. It must be called after the font has
    // changed.
    const auto measure = [&] {
        const QFontMetrics metrics = window->CellLabel(TStatusCell::DataTime)->fontMetrics();
        return std::pair{metrics.height(), metrics.horizontalAdvance("HHHHHHHHHHHHHHH")};
    };
    // Taken before the change. The formula below would also hold for a font that never grew, and
    // comparing with this width rules that out.
    const int smallWidth = window->SoftKeyBar()->width();
    view.SetButtonFontSize(24);
    QApplication::processEvents();
    const auto [h, fifteen] = measure();
    EXPECT_EQ(window->CellLabel(TStatusCell::Ready)->font().pointSize(), 24);
    EXPECT_EQ(window->findChild<QWidget*>("BottomBar")->height(), h + 8);
    EXPECT_EQ(window->Cell(TStatusCell::Progress)->width(), h + 8);
    EXPECT_EQ(window->SoftKeyBar()->width(), fifteen + 16);
    EXPECT_GT(window->SoftKeyBar()->width(), smallWidth);
    TKavButtonBar* page = window->Page("bbDisplay");
    EXPECT_EQ(page->font().pointSize(), 24);
    // For a font 30 pixels high this makes a key 84 pixels high, against 38 for the bottom bar.
    EXPECT_EQ(page->TopButton()->height(), 2 * h + 24);
    EXPECT_EQ(page->GetButton(0)->height(), 2 * h + 24);
    EXPECT_EQ(page->width(), window->SoftKeyBar()->width());
    EXPECT_EQ(window->findChild<QMenuBar*>("MenuBar")->font().pointSize(), 24);
    // The picture is saved only when the variable names a folder, and no check depends on it.
    if (const char* out = std::getenv("ZL2650_TEST_OUTPUT")) {
        window->ShowPage("bbDisplay");
        QApplication::processEvents();
        window->grab().save(QString(out) + "/display-keys-font-24.png");
    }
}

// The largest soft-key font on a screen the window at that font would
// overrun, the window made smaller and put in the screen's corner: the
// window grows but stays within the screen's work area, every key of the
// Display page comes into sight through the page's navigation keys and lies
// on the screen there, and Set Defaults, pressed by its function key, gives
// the window its size and place at the start.
TEST_F(DisplayKeysTest, AtTheLargestFontEveryKeyIsOnTheScreenAndSetDefaultsBringsTheWindowBack)
{
    const QRect work = window->screen()->availableGeometry();
    // Set Defaults is pressed before anything is recorded, so the size and place kept here are
    // ones the same key can give back at the end.
    Press("btDisplayDefaults");
    const QSize startSize = window->size();
    const QPoint startPlace = window->pos();
    ASSERT_EQ(startSize, QSize(TMainWindow::kClientWidth, TMainWindow::kClientHeight));
    window->resize(600, 500);
    // QRect::right() is the last pixel inside, hence the + 1. In a work area of 800 pixels from 0,
    // right() is 799 and a frame 616 wide goes to 184, with its last pixel at 799. move() places
    // the frame and not the client area, so the frame's size is used.
    window->move(work.right() + 1 - window->frameGeometry().width(), work.bottom() + 1 - window->frameGeometry().height());
    QApplication::processEvents();
    ASSERT_TRUE(work.contains(window->frameGeometry()));
    window->ShowPage("bbFont");
    Set("btButtonFont", 24);
    QApplication::processEvents();
    // The soft-key column and the graph area's usual 500 pixels beside it
    // are wider than this screen.
    ASSERT_GT(window->SoftKeyBar()->width() + 500, work.width());
    EXPECT_GT(window->width(), 600);
    EXPECT_TRUE(work.contains(window->frameGeometry())) << "window at " << window->frameGeometry().x() << ","
                                                        << window->frameGeometry().y() << " size "
                                                        << window->frameGeometry().width() << "x"
                                                        << window->frameGeometry().height();

    TKavButtonBar* page = window->Page("bbDisplay");
    window->ShowPage("bbDisplay");
    QApplication::processEvents();
    // The same key can be in sight on two screens of the page, so a set is used to count it once.
    // The navigation keys are left out of it.
    std::set<TKavSpeedButton*> seen;
    int defaultsPosition = 0;
    // The number of buttons bounds the loop, so it ends even if a Down key is shown on every
    // screen.
    for (int screens = 0; screens < page->GetButtonCount(); ++screens) {
        int down = 0;
        // Positions count from 1, the same numbers that PressSoftKey takes, and a null key marks
        // the end of the screen.
        for (int pos = 1; TKavSpeedButton* key = page->GetButtonAtPos(pos); ++pos) {
            const QRect onScreen(key->mapToGlobal(QPoint(0, 0)), key->size());
            EXPECT_TRUE(key->isVisible());
            EXPECT_TRUE(work.contains(onScreen)) << key->GetCaption().toStdString();
            if (key == page->DownButton())
                down = pos;
            else if (key != page->UpButton())
                seen.insert(key);
            // A position belongs to the screen it was read on. The press after the loop uses it on
            // the last screen reached, so Set Defaults has to be in sight there.
            if (key == window->Key("btDisplayDefaults"))
                defaultsPosition = pos;
        }
        // Zero means that this screen has no Down key, so it is the last one.
        if (!down)
            break;
        window->PressSoftKey(down);
        QApplication::processEvents();
    }
    EXPECT_EQ(seen.size(), page->Buttons().size());
    ASSERT_GT(defaultsPosition, 0);

    window->PressSoftKey(defaultsPosition);
    QApplication::processEvents();
    EXPECT_EQ(view.GetButtonFontSize(), 8);
    EXPECT_EQ(window->size(), startSize);
    EXPECT_EQ(window->pos(), startPlace);
}

// Font sizes typed into their key from the Display page and entered: the
// pages grow with them (the Main Menu's chosen key, Display, scrolls out of
// its page at 24) and the keyboard still drives the page shown, Escape going
// back to the Display page.
TEST_F(DisplayKeysTest, TheKeyboardStaysWithTheKeysWhenATypedFontResizesThem)
{
    // The test sends its last key to whatever widget has the focus, and a window that is not
    // active may have none.
    window->activateWindow();
    window->ShowPage("bbMain");
    window->PressSoftKey(9); // Display
    // The keys grow in the first round and shrink in the second. Each round starts on the Display
    // page, where the Escape of the round before has to have led.
    for (const int size : {24, 8}) {
        SCOPED_TRACE(size);
        ASSERT_TRUE(window->Page("bbDisplay")->GetTopmost());
        window->PressSoftKey(4); // Font Size
        window->PressSoftKey(2); // Soft Button
        auto* key = qobject_cast<TKavEditButton*>(window->Key("btButtonFont"));
        ASSERT_NE(key->Editor(), nullptr);
        QTest::keyClicks(key->Editor(), QString::number(size));
        QTest::keyClick(key->Editor(), Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_EQ(view.GetButtonFontSize(), size);
        // Escape goes to the widget that really holds the focus once the editor has closed, as it
        // would from a keyboard. Sending it straight to the window would hide a focus lost during
        // the resize.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_TRUE(window->Page("bbDisplay")->GetTopmost());
    }
}

// The limit grid open in the strip, the soft-key font typed: both table
// grids take it at once, with rows and columns sized from it.
TEST_F(DisplayKeysTest, LimitAndRippleGridsFollowTheSoftKeyFontAtOnce)
{
    window->ShowPage("bbLimitEdit");
    QApplication::processEvents();
    ASSERT_TRUE(window->LimitEdit()->isVisible());
    // Kept to prove that the grid was not at 12 points already, in which case the checks below
    // would show nothing.
    const int before = window->LimitEdit()->Grid()->font().pointSize();
    // The fraction is dropped, so the grids are expected at 12 points and not 13.
    Set("btButtonFont", 12.7);
    QApplication::processEvents();
    ASSERT_NE(before, 12);
    for (TLimitEdit* edit : {window->LimitEdit(), window->RippleEdit()}) {
        SCOPED_TRACE(edit->objectName().toStdString());
        const QTableView& grid = *edit->Grid();
        const QFontMetrics metrics(grid.font());
        EXPECT_EQ(grid.font().pointSize(), 12);
        EXPECT_EQ(grid.rowHeight(0), metrics.height() + 6);
        EXPECT_EQ(grid.horizontalHeader()->height(), metrics.height() + 6);
        EXPECT_EQ(grid.verticalHeader()->width(), metrics.horizontalAdvance("HHH") + 6);
        EXPECT_EQ(grid.columnWidth(1), metrics.horizontalAdvance("HHHHHHHHHHHHHH") + 6);
        // The type column has a different index in the two tables, so the table itself is asked
        // for it.
        EXPECT_EQ(grid.columnWidth(edit->Table().TypeColumn()), metrics.horizontalAdvance("HHHHH") + 6);
    }
    if (const char* out = std::getenv("ZL2650_TEST_OUTPUT"))
        window->grab().save(QString(out) + "/display-keys-limit-grid-font-12.png");
}

TEST_F(DisplayKeysTest, FullScreenCoversTheScreenAndFitsTheWindowBackIntoIt)
{
    const QRect screen = window->screen()->geometry();
    Press("btFullScreen");
    QApplication::processEvents();
    EXPECT_TRUE(view.GetFullScreen());
    EXPECT_TRUE(Checked("btFullScreen"));
    EXPECT_TRUE(MenuItem("miFullScreen")->isChecked());
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    // Qt hides a window when its flags change, so it has to be shown again after the frame is
    // taken off and after it is put back.
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->geometry(), screen);

    Press("btFullScreen");
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window->isVisible());
    // A window larger than the work area is fitted into it; a smaller one stays.
    const QRect work = window->screen()->availableGeometry();
    // Made 300 pixels wider and 200 higher than the work area. The frame update on the next line
    // is what fits it back.
    window->setGeometry(work.x(), work.y(), work.width() + 300, work.height() + 200);
    frm.UpdateDisplayButtons();
    EXPECT_LE(window->frameGeometry().width(), work.width());
    EXPECT_LE(window->frameGeometry().height(), work.height());
    window->setGeometry(10, 20, 780, 560);
    frm.UpdateDisplayButtons();
    EXPECT_EQ(window->geometry(), QRect(10, 20, 780, 560));
}

TEST_F(DisplayKeysTest, SystemKeysFollowARecalledState)
{
    // The state to be saved is built here. Layouts count from 0 while their keys count from 1, so
    // 5 is the layout of btChannelLayout6.
    frm.SetChannelLayout(5);
    frm.SetChannelCount(3);
    frm.SetActiveChannel(2);
    frm.SetTouchstoneType(0);
    Click("btTouchFormatClick", 1);
    frm.PrintInverted = false;
    frm.PrintTime = true;
    frm.SaveState("setup");

    // The layout, the Touchstone type and format and both print flags now move away from what was
    // saved, so the keys can be right at the end only if the recall refreshes them.
    frm.SetChannelLayout(0);
    Click("btTouchTypeSxPClick", 1);
    // Confirms that the caption really moved to two ports, so that its return to one port is the
    // work of the recall.
    EXPECT_EQ(Sub("btTouchType"), "2-Port (s2p)");
    Click("btTouchFormatClick", 2);
    frm.PrintInverted = true;
    frm.PrintTime = false;
    frm.RecallState("setup");
    QApplication::processEvents();

    EXPECT_TRUE(Checked("btTouchTypeS1P"));
    EXPECT_FALSE(Checked("btTouchTypeS2P"));
    EXPECT_EQ(Sub("btTouchType"), "1-Port (s1p)");
    EXPECT_TRUE(Checked("btTouchFormatMA"));
    EXPECT_TRUE(Checked("btChannelLayout6"));
    // On these pages the tag is the number itself, so the key with tag 3 stands for three
    // channels.
    EXPECT_TRUE(window->Page("bbChannelCount")->GetButtonByTag(3)->GetChecked());
    EXPECT_TRUE(window->Page("bbActiveChannel")->GetButtonByTag(2)->GetChecked());
    EXPECT_TRUE(window->Page("bbPrintColor")->GetButtonByTag(frm.PrintColor)->GetChecked());
    EXPECT_FALSE(Checked("btPrintInverted"));
    EXPECT_TRUE(Checked("btPrintTime"));
    EXPECT_TRUE(window->ChannelWindow(2)->isVisible());
}

} // namespace
} // namespace zl
