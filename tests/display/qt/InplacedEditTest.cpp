/*
 * Drives the in-place editor and the in-place list box through real Qt key, mouse and focus events
 * and checks what reaches the model. Opening either takes the focus from a button in an active
 * test window; a confirming key, a pick, Escape or a loss of focus ends it and the focus goes back
 * or moves on. A fake setting stands for the model and records the values the editor applies.
 * Closing hides the widget at once but deletes it later, so tests hold it by QPointer and run the
 * deferred deletion themselves before expecting it to be gone.
 */
#include "display/LangModule.h"
#include "display/qt/InplacedEdit.h"
#include "display/qt/InplacedListBox.h"
#include "display/qt/InplacedTurn.h"
#include "display/qt/KavGlyphs.h"
#include "display/qt/LbSpeedButton.h"
#include "platform/Errors.h"
#include "tests/support/QtPrint.h"
#include "tests/support/QtTestApp.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace zl {
namespace {

// A setting of the model: held within 0..1e12, stepped by whole units.
struct FakeSetting {
    // The editors open with the text "10" unless a test changes this first.
    double value = 10;
    // Values as the editor sent them, before the clamp, in order. The size therefore also tells
    // how many times the editor applied.
    std::vector<double> applied;

    // The callbacks keep the address of this object, so it must stay in place and outlive the
    // editor's use of them. Assigning a fresh FakeSetting to the same variable is fine, since the
    // address does not change.
    TInplacedEdit::TNumberEditing Editing(bool withSteps = true)
    {
        TInplacedEdit::TNumberEditing editing;
        editing.OnGetValue = [this] { return value; };
        editing.OnSetValue = [this](double v) {
            applied.push_back(v);
            value = std::clamp(v, 0.0, 1e12);
        };
        // Leaving OnIncrement empty is what tells the editor that the value has no steps. A count
        // of 0 asks for rounding to a whole unit, so 12.57 becomes 13; any other count is added,
        // so 12.57 with -10 becomes 2.57.
        if (withSteps)
            editing.OnIncrement = [](double& v, int n) { v = n == 0 ? std::round(v) : v + n; };
        // Without suffixes the value is shown in plain digits, which keeps the expected texts
        // simple; a test that needs "k" and the like turns them on itself.
        editing.UseSuffixes = false;
        return editing;
    }
};

// An active window with a key that holds the focus before the editor opens
// and an area the editor opens on.
struct InplacedEditTest : testing::Test {
    // LangModule is a global pointer, here set to a member of the fixture. It must be put back in
    // TearDown, or it would point into a destroyed fixture during the next test. gtest calls
    // TearDown even if the assertion below fails.
    void SetUp() override
    {
        test::EnsureQApplication();
        saved = LangModule;
        LangModule = &english;
        window = std::make_unique<QWidget>();
        window->resize(300, 200);
        before = new QPushButton("before", window.get());
        before->setGeometry(0, 0, 80, 20);
        area = new QWidget(window.get());
        area->setGeometry(0, 40, 300, 160);
        window->show();
        window->activateWindow();
        // hasFocus() is true only in the active window, so the focus checks would fail at random
        // if a test began before the window system had activated this one.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        before->setFocus();
    }
    void TearDown() override { LangModule = saved; }

    // The rectangle is in the coordinates of area, not of the window. The editor becomes a child
    // of area, and the fixture's QPointer only watches it and never deletes it.
    TInplacedEdit* OpenValueEditor(TInplacedEdit::TNumberEditing editing)
    {
        editor = TInplacedEdit::ForValueKey(area, QRect(10, 10, 97, 17), std::move(editing));
        return editor;
    }
    // Lets deferred deletions run.
    static void Settle() { QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // Both states count as closed: hidden while the deletion is still pending, and null once it
    // has run.
    bool Closed() const { return !editor || editor->isHidden(); }

    TLangModule english;
    TLangModule* saved = nullptr;
    std::unique_ptr<QWidget> window;
    QPushButton* before = nullptr;
    QWidget* area = nullptr;
    QPointer<TInplacedEdit> editor;
    FakeSetting setting;
};

// Sends one half of a keystroke with the auto-repeat mark under the caller's control, which
// QTest::keyClick does not offer. A held key needs it.
void SendKey(QWidget* target, QEvent::Type type, int key, bool autoRepeat)
{
    QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(target, &event);
}

// Typing as a keyboard does, Cyrillic letters included.
void Type(QWidget* target, const QString& text)
{
    // The editor may close on one of these keys. Since it is deleted later and not on the spot,
    // the release that follows still goes to a living widget.
    for (QChar c : text) {
        // Qt's key codes for Latin letters are the upper-case ASCII codes, so "m" is sent as Key_M
        // with the text "m". A Cyrillic letter has no such code here and the editor can know it by
        // its text alone.
        const int key = c.unicode() < 128 ? int(c.toUpper().unicode()) : int(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &release);
    }
}

TEST_F(InplacedEditTest, OpensOverTheValueWithTheFocusAndTheValueSelected)
{
    OpenValueEditor(setting.Editing());
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_EQ(editor->PreviousFocus(), before);
    EXPECT_EQ(editor->text(), "10");
    EXPECT_EQ(editor->selectedText(), "10");
    // With a step callback the edit leaves 11 pixels for the scroll button.
    EXPECT_EQ(editor->geometry(), QRect(10, 10, 86, 17));
    ASSERT_NE(editor->ScrollButton(), nullptr);
    EXPECT_EQ(editor->ScrollButton()->geometry(), QRect(96, 11, 11, 16));
    EXPECT_EQ(editor->palette().color(QPalette::Base), QColor(255, 255, 255));
    EXPECT_EQ(editor->palette().color(QPalette::Text), QColor(0, 0, 0));
}

TEST_F(InplacedEditTest, TypingStopsAtFifteenCharactersButShownValuesStayWhole)
{
    // Long enough that the text with its suffix passes the typing limit. A value cut to 15
    // characters would lose the "k" and be applied a thousand times too small.
    setting.value = -1234.567890123;
    TInplacedEdit::TNumberEditing editing = setting.Editing();
    editing.UseSuffixes = true;
    OpenValueEditor(std::move(editing));
    EXPECT_EQ(editor->text(), "-1.234567890123k"); // 16 characters
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_EQ(setting.applied.size(), 1u);
    EXPECT_DOUBLE_EQ(setting.applied[0], -1234.567890123);

    OpenValueEditor(setting.Editing());
    // The first digit replaces the selected text, so all 15 places are free; digits 16 to 20 are
    // ignored.
    QTest::keyClicks(editor, "12345678901234567890");
    EXPECT_EQ(editor->text(), "123456789012345");
}

TEST_F(InplacedEditTest, APrefixLetterAppliesAtOnceAndCloses)
{
    struct Case {
        const char* typed;
        bool bigValue;
        std::vector<double> applied;
    };
    // The value is multiplied by the letter's factor: "25m" gives 25 * 0.001. The meaning of "*"
    // depends on BigValue, 1e6 with it and 1e-6 without. A comma counts as the decimal point and
    // the Cyrillic letter as "k", so "2,5к" gives 2500.
    const Case cases[] = {
        {"25m", false, {0.025}},
        {"25/", true, {25000}},
        {"3*", true, {3e6}},
        {"3*", false, {3e-6}},
        {"1.5k", false, {1500}},
        {"2,5к", false, {2500}},
        {"-4G", false, {-4e9}},
        {"12x3k", false, {123000}}, // letters that mean nothing are dropped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Puts the value back to 10 and empties the record, so each case sees only its own calls.
        // The previous editor has been deleted by then.
        setting = FakeSetting();
        TInplacedEdit::TNumberEditing editing = setting.Editing();
        editing.BigValue = c.bigValue;
        OpenValueEditor(std::move(editing));
        Type(editor, QString::fromUtf8(c.typed));
        EXPECT_EQ(setting.applied, c.applied);
        // No Enter was sent: the letter itself ended the entry, and the focus is already back
        // although the deletion is still to come.
        EXPECT_TRUE(Closed());
        EXPECT_TRUE(before->hasFocus());
        Settle();
        EXPECT_TRUE(editor.isNull());
    }
}

TEST_F(InplacedEditTest, ABarePrefixAppliesNothing)
{
    OpenValueEditor(setting.Editing());
    QTest::keyClick(editor, Qt::Key_Backspace); // the selected "10" goes
    QTest::keyClicks(editor, "k");
    EXPECT_TRUE(setting.applied.empty());
    EXPECT_TRUE(Closed());

    // Typed through a paste, the letter alone does not decode either.
    OpenValueEditor(setting.Editing());
    // setText goes past the key handling, so the letter stays in the field and is judged only when
    // Enter is pressed.
    editor->setText("k");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(setting.applied.empty());
    EXPECT_TRUE(Closed());
}

// Counts the Enter presses that reach a widget.
struct EnterPresses : QObject {
    int count = 0;
    // Only presses are counted, so one keyClick adds one and not two. Returning false lets the
    // button handle the event as usual.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return)
            ++count;
        return false;
    }
};

// People confirm a letter's entry with Enter, as any other. That Enter,
// pressed next where the focus went back, ends the entry and reaches nothing
// (on a value key it would open the editor again). After any other key or a
// click, and from the second Enter on, Enter is Enter again.
TEST_F(InplacedEditTest, TheEnterRightAfterALetterEndsItsEntry)
{
    // The between step gets the fixture as an argument because these lambdas capture nothing. The
    // count expected is 1 when the first Enter is swallowed and 2 when something came between.
    const struct Case {
        const char* what;
        std::function<void(InplacedEditTest&)> between;
        int reaching; // of the two Enters pressed then
    } cases[] = {
        {"Enter at once", [](InplacedEditTest&) {}, 1},
        {"Down first", [](InplacedEditTest& t) { QTest::keyClick(t.before, Qt::Key_Down); }, 2},
        {"a click first", [](InplacedEditTest& t) { QTest::mouseClick(t.area, Qt::LeftButton); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EnterPresses enters;
        before->installEventFilter(&enters);
        setting = FakeSetting();
        OpenValueEditor(setting.Editing());
        Type(editor, "5k");
        // The rest has a meaning only if the letter has just closed an editor and the focus is
        // back on the button, hence the assertions that stop the test.
        ASSERT_EQ(setting.applied, (std::vector<double>{5000}));
        ASSERT_TRUE(before->hasFocus());
        c.between(*this);
        QTest::keyClick(before, Qt::Key_Return);
        QTest::keyClick(before, Qt::Key_Return);
        EXPECT_EQ(enters.count, c.reaching);
        before->removeEventFilter(&enters);
        Settle();
    }
}

TEST_F(InplacedEditTest, EnterAppliesEscapeDoesNotSignAndPointRules)
{
    OpenValueEditor(setting.Editing());
    QTest::keyClicks(editor, "12");
    // A minus toggles the sign of the whole number wherever the cursor stands, here at the end of
    // the text.
    QTest::keyClicks(editor, "-");
    EXPECT_EQ(editor->text(), "-12");
    QTest::keyClicks(editor, "-");
    EXPECT_EQ(editor->text(), "12");
    // The comma goes in as a point, and the second point is dropped because the number already has
    // one: "12" becomes "12.", "12.5" and then "12.57".
    QTest::keyClicks(editor, ",5.7");
    EXPECT_EQ(editor->text(), "12.57");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(setting.applied, (std::vector<double>{12.57}));
    EXPECT_TRUE(Closed());
    EXPECT_TRUE(before->hasFocus());

    OpenValueEditor(setting.Editing());
    QTest::keyClicks(editor, "5");
    QTest::keyClick(editor, Qt::Key_Escape);
    // Still the one value from the first half, so Escape threw the typed 5 away.
    EXPECT_EQ(setting.applied.size(), 1u);
    EXPECT_TRUE(Closed());
}

TEST_F(InplacedEditTest, StepKeysApplyEachStep)
{
    OpenValueEditor(setting.Editing());
    QTest::keyClick(editor, Qt::Key_Up);
    QTest::keyClick(editor, Qt::Key_PageUp);
    QTest::keyClick(editor, Qt::Key_Down);
    // Up and Down move by 1, the page keys by 10: 10 + 1 = 11, 11 + 10 = 21, 21 - 1 = 20. Each
    // press is applied by itself, without Enter.
    EXPECT_EQ(setting.applied, (std::vector<double>{11, 21, 20}));
    EXPECT_EQ(editor->text(), "20");
    EXPECT_EQ(editor->cursorPosition(), 2);
    QTest::keyClick(editor, Qt::Key_PageDown);
    QTest::keyClick(editor, Qt::Key_PageDown);
    // From 20 two page steps lead to 0, and the last step asks for -1. The setter clamps that to 0
    // and the field shows what the model holds, not what was asked for.
    QTest::keyClick(editor, Qt::Key_Down); // the model holds it at 0
    EXPECT_EQ(editor->text(), "0");
}

TEST_F(InplacedEditTest, DelayedIncrementAppliesOnceOnTheKeyRelease)
{
    TInplacedEdit::TNumberEditing editing = setting.Editing();
    editing.DelayedIncrement = true;
    OpenValueEditor(std::move(editing));
    // Holding Up: a press, then repeated release/press pairs marked as auto-repeat.
    SendKey(editor, QEvent::KeyPress, Qt::Key_Up, false);
    // With the first press this makes three steps, 10 to 13. The releases in between carry the
    // auto-repeat mark and must not count as letting go, or each repeat would be applied after
    // all.
    for (int i = 0; i < 2; ++i) {
        SendKey(editor, QEvent::KeyRelease, Qt::Key_Up, true);
        SendKey(editor, QEvent::KeyPress, Qt::Key_Up, true);
    }
    EXPECT_EQ(editor->text(), "13");
    EXPECT_TRUE(setting.applied.empty());
    // The first release without the mark is the real one. It applies the sum of the steps once and
    // leaves the editor open.
    SendKey(editor, QEvent::KeyRelease, Qt::Key_Up, false);
    EXPECT_EQ(setting.applied, (std::vector<double>{13}));
    EXPECT_EQ(editor->text(), "13");
    EXPECT_FALSE(Closed());
}

TEST_F(InplacedEditTest, WithoutAStepCallbackThereIsNoScrollButtonAndNoStepping)
{
    OpenValueEditor(setting.Editing(false));
    EXPECT_EQ(editor->ScrollButton(), nullptr);
    // No room is set aside for a button, so the edit fills the whole 97 pixels it was given.
    EXPECT_EQ(editor->geometry(), QRect(10, 10, 97, 17));
    QTest::keyClick(editor, Qt::Key_Up);
    QTest::keyClick(editor, Qt::Key_PageDown);
    EXPECT_EQ(editor->text(), "10");
    EXPECT_TRUE(setting.applied.empty());
    EXPECT_FALSE(Closed());
}

TEST_F(InplacedEditTest, ScrollButtonStepsAndRepeats)
{
    OpenValueEditor(setting.Editing());
    TLbSpeedButton* button = editor->ScrollButton();
    ASSERT_NE(button, nullptr);

    // The button is 16 pixels high. At y = 12 the pointer is in the lower half, which steps down,
    // and at y = 2 in the upper half, which steps up; the glyph shows the direction.
    QTest::mouseMove(button, QPoint(5, 12)); // the lower half
    EXPECT_EQ(editor->StepDirection(), -1);
    EXPECT_EQ(button->GetGlyph(), KavGlyph(TKavGlyph::DownOnlyTriangles));
    QTest::mouseMove(button, QPoint(5, 2));
    EXPECT_EQ(editor->StepDirection(), 1);
    EXPECT_EQ(button->GetGlyph(), KavGlyph(TKavGlyph::UpOnlyTriangles));

    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 2));
    EXPECT_TRUE(editor->Tracking());
    EXPECT_EQ(setting.applied, (std::vector<double>{11})); // one step on the press
    ASSERT_TRUE(editor->RepeatTimer()->isActive());
    EXPECT_EQ(editor->RepeatTimer()->interval(), 1000);
    // The handler is called directly, so the test need not wait for the timer. The first pause is
    // 1000 ms, and by the sixteenth repeat it has dropped to 100 ms.
    for (int tick = 0; tick < 16; ++tick)
        editor->ResponseToRepeatTimer();
    EXPECT_EQ(editor->RepeatTimer()->interval(), 100);
    // 15 single steps, then one of ten from the 16th repeat.
    EXPECT_EQ(editor->text(), "36");
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 2));
    EXPECT_FALSE(editor->Tracking());
    EXPECT_FALSE(editor->RepeatTimer()->isActive());
    // One from the press and sixteen from the repeats. The release added none, since each step had
    // been applied already.
    EXPECT_EQ(setting.applied.size(), 17u);
    EXPECT_FALSE(Closed());
}

TEST_F(InplacedEditTest, ScrollButtonWithDelayedIncrementAppliesOnRelease)
{
    TInplacedEdit::TNumberEditing editing = setting.Editing();
    editing.DelayedIncrement = true;
    OpenValueEditor(std::move(editing));
    TLbSpeedButton* button = editor->ScrollButton();
    // Pressed before the mouse moved over it: the pressed half counts.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 13));
    editor->ResponseToRepeatTimer();
    // One step down from the press and one from the repeat, 10 - 2 = 8. Only the text has changed
    // so far; the release below applies it in one call.
    EXPECT_EQ(editor->text(), "8");
    EXPECT_TRUE(setting.applied.empty());
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 13));
    EXPECT_EQ(setting.applied, (std::vector<double>{8}));
}

TEST_F(InplacedEditTest, LeavingAppliesWhateverTakesTheFocus)
{
    OpenValueEditor(setting.Editing());
    QTest::keyClicks(editor, "7");
    before->setFocus(); // a click elsewhere
    EXPECT_EQ(setting.applied, (std::vector<double>{7}));
    EXPECT_TRUE(Closed());

    OpenValueEditor(setting.Editing());
    QTest::keyClicks(editor, "8");
    // The size has to differ from the present one, as Qt sends no resize event for an unchanged
    // size. The area is visible, so the event arrives before resize() returns.
    area->resize(290, 160); // the parent's resize applies and closes
    EXPECT_EQ(setting.applied, (std::vector<double>{7, 8}));
    EXPECT_TRUE(Closed());
    EXPECT_TRUE(before->hasFocus());
    Settle();
    EXPECT_TRUE(editor.isNull());
    // Another resize would add a third value if the deleted editor's watch on its parent were
    // still in force.
    area->resize(280, 160); // a closed editor watches no more
    EXPECT_EQ(setting.applied.size(), 2u);
}

TEST_F(InplacedEditTest, ARefusedValueStillClosesTheEditor)
{
    TInplacedEdit::TNumberEditing editing = setting.Editing();
    // The exception must end inside the editor. If it came out of the key handler, it would pass
    // through Qt's event delivery and reach this test as a failure.
    editing.OnSetValue = [](double) { throw AbortError(222, "Data out of range"); };
    OpenValueEditor(std::move(editing));
    QTest::keyClicks(editor, "99");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(Closed());
    EXPECT_TRUE(before->hasFocus());
}

TEST_F(InplacedEditTest, TextEditorWithLabelGrowsInItsDirection)
{
    std::vector<std::string> log;
    // The parent, area, owns the editor. The callbacks write into the local log, which shows the
    // order of the calls as well as their number.
    editor = new TInplacedEdit(
        area, QRect(200, 20, 30, 17), 0x0F0F0F, "Ch1", "Title:", TExpDirection::edRight,
        [&](const std::string& text) { log.push_back("set " + text); },
        [&](TInplacedEdit*) { log.push_back("enter"); }, [&](TInplacedEdit*) { log.push_back("exit"); });
    EXPECT_EQ(editor->palette().color(QPalette::Text), QColor(255, 255, 255)); // on a dark background
    auto* label = area->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Title:");
    // QRect::right() is the last column inside, x + width - 1, so adding 1 gives the first column
    // after the label, where the edit starts.
    EXPECT_EQ(label->geometry().right() + 1, editor->x());

    // The fixed edge for edRight: 200 + 30 = 230 at the start. The edit gets wider by moving its
    // left side, and the label has to move along with it.
    const int right = editor->x() + editor->width();
    QTest::keyClicks(editor, "A much longer channel title");
    EXPECT_GT(editor->width(), 30);
    EXPECT_EQ(editor->x() + editor->width(), right);   // grows to the left
    EXPECT_EQ(label->geometry().right() + 1, editor->x()); // the label follows

    QTest::keyClick(editor, Qt::Key_Return);
    // The exit callback runs before the text is handed over, so an exit handler can't count on the
    // new text being set.
    EXPECT_EQ(log, (std::vector<std::string>{"enter", "exit", "set A much longer channel title"}));

    // Growing to the right is held inside the parent.
    log.clear();
    // With edLeft the left edge stays and the right one moves. It starts at 250 in an area 300
    // wide, so at most 50 pixels are open to it. The enter and exit callbacks may be left out.
    editor = new TInplacedEdit(area, QRect(250, 20, 30, 17), 0xFFFFFF, "", "", TExpDirection::edLeft,
                               [&](const std::string& text) { log.push_back(text); });
    QTest::keyClicks(editor, "Another quite long title");
    EXPECT_EQ(editor->x() + editor->width(), area->width());
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_TRUE(log.empty());
}

TEST_F(InplacedEditTest, PlotAndTableEditorsPlaceTheirScrollButtons)
{
    editor = TInplacedEdit::ForPlot(area, QRect(40, 30, 60, 15), 0x0F0F0F, "Ref:", TExpDirection::edNone,
                                    setting.Editing());
    ASSERT_NE(editor->ScrollButton(), nullptr);
    // On a plot the button is put outside the given rectangle, at 40 + 60 = 100, as a square of
    // the edit's height.
    EXPECT_EQ(editor->ScrollButton()->geometry(), QRect(100, 30, 15, 15));
    QTest::keyClick(editor, Qt::Key_Escape);

    editor = TInplacedEdit::ForPlot(area, QRect(40, 30, 60, 15), 0x0F0F0F, "", TExpDirection::edNone,
                                    setting.Editing(false));
    EXPECT_EQ(editor->ScrollButton(), nullptr);
    QTest::keyClick(editor, Qt::Key_Escape);

    editor = TInplacedEdit::ForTableCell(area, QRect(0, 50, 80, 18), setting.Editing(false));
    // In a table the button takes its 13 pixels from the cell itself, 80 - 13 = 67, and it is
    // there even though this setting has no step callback.
    EXPECT_EQ(editor->geometry(), QRect(0, 50, 67, 18));
    ASSERT_NE(editor->ScrollButton(), nullptr); // always there in a table
    EXPECT_EQ(editor->ScrollButton()->geometry(), QRect(67, 50, 13, 18));
    EXPECT_EQ(editor->palette().color(QPalette::Base), QColor(255, 251, 240));
}

// Opening an editor or a list ends the one open before (an editor applies),
// also in a window that is not the active one, where no focus event comes:
// keys still reach it there (a desktop without a window manager sends them
// to the window under the pointer).
TEST_F(InplacedEditTest, OpeningOneEndsTheOneOpenBeforeWhateverTheFocusSays)
{
    enum class Kind { Editor, List };
    struct Case {
        const char* name;
        bool windowActive;
        Kind first;
        Kind second;
    };
    const Case cases[] = {
        {"active, editor then editor", true, Kind::Editor, Kind::Editor},
        {"inactive, editor then editor", false, Kind::Editor, Kind::Editor},
        {"inactive, editor then list", false, Kind::Editor, Kind::List},
        {"inactive, list then editor", false, Kind::List, Kind::Editor},
        {"inactive, list then list", false, Kind::List, Kind::List},
    };
    QWidget elsewhere; // the window that has the focus instead
    elsewhere.setGeometry(400, 0, 100, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.windowActive) {
            window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        } else {
            elsewhere.show();
            elsewhere.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
        }
        // Gives every round the same starting point, so that the last check can tell where the
        // focus must return to. In an inactive window this only records the focus widget.
        before->setFocus();
        FakeSetting first;
        FakeSetting second;
        std::vector<int> picked;
        // Leaves something pending in what it opens: a typed 7 in an editor, or row 1 marked in a
        // list. Whether that is applied or dropped when the next one opens is then visible in the
        // records.
        auto open = [&](Kind kind, FakeSetting& setting, int top) -> QWidget* {
            if (kind == Kind::Editor) {
                auto* e = TInplacedEdit::ForValueKey(area, QRect(10, top, 97, 17), setting.Editing());
                QTest::keyClicks(e, "7");
                return e;
            }
            auto* list = new TInplacedListBox(area, 150, top, 0xFFFFFF, 0, [&](int i) { picked.push_back(i); });
            list->AddString("Off");
            list->AddString("On");
            list->setCurrentRow(1);
            return list;
        };
        // Held by QPointer, since the first may be hidden or already deleted by the time the
        // second is open.
        QPointer<QWidget> one = open(c.first, first, 10);
        QPointer<QWidget> two = open(c.second, second, 60);
        EXPECT_TRUE(one.isNull() || one->isHidden());
        // InplacedTurn keeps track of the one that is open, so it must name the second now and
        // nothing at all after the second has closed.
        EXPECT_EQ(InplacedTurn::Current(), two.data());
        // The earlier editor applied what it held; the earlier list picked nothing.
        EXPECT_EQ(first.applied, c.first == Kind::Editor ? std::vector<double>{7} : std::vector<double>{});
        ASSERT_FALSE(two.isNull());
        EXPECT_TRUE(two->isVisible());
        // Sent straight to the widget, which works whether or not its window is active.
        QTest::keyClick(two, Qt::Key_Return);
        EXPECT_EQ(second.applied, c.second == Kind::Editor ? std::vector<double>{7} : std::vector<double>{});
        EXPECT_EQ(picked, c.second == Kind::List ? std::vector<int>{1} : std::vector<int>{});
        Settle();
        EXPECT_TRUE(one.isNull());
        EXPECT_TRUE(two.isNull());
        EXPECT_EQ(InplacedTurn::Current(), nullptr);
        // The focus went back to the key that had it, active window or not.
        EXPECT_EQ(window->focusWidget(), before);
    }
}

// In a window that is not the active one the focus moves without a
// focus-out; the editor and the list end all the same.
TEST_F(InplacedEditTest, AFocusMoveInAWindowThatIsNotActiveEndsEditorAndList)
{
    QWidget elsewhere;
    elsewhere.setGeometry(400, 0, 100, 100);
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    auto* other = new QPushButton("other", window.get());
    other->setGeometry(100, 0, 80, 20);
    // A child added to a window that is already visible stays hidden until it is shown, and a
    // hidden widget can't take the focus at once.
    other->show();

    OpenValueEditor(setting.Editing());
    QTest::keyClicks(editor, "7");
    other->setFocus(); // another page's key takes the focus
    EXPECT_EQ(setting.applied, (std::vector<double>{7}));
    EXPECT_TRUE(Closed());

    std::vector<int> picked;
    QPointer<TInplacedListBox> list = new TInplacedListBox(area, 20, 10, 0xFFFFFF, 0, [&](int i) { picked.push_back(i); });
    list->AddString("Off");
    before->setFocus();
    EXPECT_TRUE(list->isHidden());
    // An editor applies when the focus leaves, but a list drops its mark: picking needs Enter or a
    // click.
    EXPECT_TRUE(picked.empty());
    Settle();
    EXPECT_TRUE(editor.isNull());
    EXPECT_TRUE(list.isNull());
}

// Has the same window, button and deletion helper as the editor tests; the separate name only
// groups the list tests.
struct InplacedListBoxTest : InplacedEditTest {};

TEST_F(InplacedListBoxTest, GrowsWithItsItemsAndReportsThePick)
{
    std::vector<int> picked;
    QPointer<TInplacedListBox> list =
        new TInplacedListBox(area, 20, 10, 0x0F0F0F, 0x00FFFF, [&](int index) { picked.push_back(index); });
    EXPECT_TRUE(list->hasFocus());
    // An empty list takes no space. It has its height from the number of rows, n * h + 2, so one
    // item gives h + 2 and three give 3 * h + 2, and its width from the widest text so far.
    EXPECT_EQ(list->size(), QSize(0, 0));
    const int h = list->ItemHeight();
    EXPECT_EQ(h, list->fontMetrics().height());
    list->AddString("S11");
    EXPECT_EQ(list->height(), h + 2);
    EXPECT_GE(list->width(), list->fontMetrics().horizontalAdvance("S11") + 4);
    list->AddString("S21 Transmission");
    list->AddString("A");
    EXPECT_EQ(list->height(), 3 * h + 2);
    EXPECT_GE(list->width(), list->fontMetrics().horizontalAdvance("S21 Transmission") + 4);

    list->setCurrentRow(1);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(picked, (std::vector<int>{1}));
    EXPECT_TRUE(before->hasFocus());
    EXPECT_TRUE(list->isHidden());
    Settle();
    EXPECT_TRUE(list.isNull());

    list = new TInplacedListBox(area, 20, 10, 0x0F0F0F, 0x00FFFF, [&](int index) { picked.push_back(index); });
    list->AddString("Lin");
    list->AddString("Log");
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_EQ(picked.size(), 1u);
    EXPECT_TRUE(list->isHidden());

    list = new TInplacedListBox(area, 20, 10, 0x0F0F0F, 0x00FFFF, [&](int index) { picked.push_back(index); });
    list->AddString("Lin");
    list->AddString("Log");
    const QRect second = list->visualItemRect(list->item(1));
    // The click goes to the viewport, which is the widget that receives the mouse in a Qt item
    // view, and visualItemRect gives its result in the viewport's coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    // The first 1 came from Enter on row 1 and the second from this click; the Escape between them
    // added nothing.
    EXPECT_EQ(picked, (std::vector<int>{1, 1}));
    EXPECT_TRUE(list->isHidden());

    list = new TInplacedListBox(area, 20, 10, 0x0F0F0F, 0x00FFFF, [&](int index) { picked.push_back(index); });
    before->setFocus(); // losing the focus ends it without a pick
    EXPECT_TRUE(list->isHidden());
    EXPECT_EQ(picked.size(), 2u);
}

// Every item shows whole: the list's inside is as wide as Qt's own list
// needs for the widest text (its item margins), in the fonts of the plot
// and of the tables; short items such as " Min " and " Max " were cut to
// "M..." by a list sized to the text alone.
TEST_F(InplacedListBoxTest, EveryItemShowsWhole)
{
    const std::vector<std::vector<QString>> lists = {
        {" Off ", " Min ", " Max "},
        {" Off ", " On  "},
        {QString::fromUtf8(" Откл "), QString::fromUtf8(" Мин "), QString::fromUtf8(" Макс ")},
        {" 51 ", " 101 ", " 201 ", " 401 ", " 801 ", " 1601 ", " 10001 "},
    };
    // Text width and item margins don't grow alike, so a width that suits one font size may cut
    // items in another.
    for (const int pixels : {11, 13, 16}) {
        QFont font = area->font();
        font.setPixelSize(pixels);
        for (const std::vector<QString>& items : lists) {
            SCOPED_TRACE(items.front().toStdString() + " at " + std::to_string(pixels) + " px");
            auto* list = new TInplacedListBox(area, 20, 10, 0xFFFFFF, 0, {});
            // Set before the items go in, because the list takes its size from the font's measures
            // as they are added.
            list->setFont(font);
            QListWidget plain; // Qt's own measure of what an item needs
            plain.setFont(font);
            int widest = 0;
            for (const QString& item : items) {
                list->AddString(item);
                plain.addItem(item);
                widest = std::max(widest, list->fontMetrics().horizontalAdvance(item));
            }
            EXPECT_GE(list->width(), widest + 4);
            // sizeHintForColumn includes the margins Qt puts around an item's text. The viewport
            // is compared, not the whole list, because the frame takes some of the outer width.
            EXPECT_GE(list->viewport()->width(), plain.sizeHintForColumn(0));
            // With every item's rectangle inside the viewport, none is cut at the side and none
            // has to be scrolled to.
            for (int i = 0; i < list->count(); ++i)
                EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(list->item(i))));
            QTest::keyClick(list, Qt::Key_Escape);
            Settle();
        }
    }
}

} // namespace
} // namespace zl
