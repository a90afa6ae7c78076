/*
 * Checks the frequency editor by sending real Qt events to it and reading back its text, unit
 * caption, multiplier and callbacks. The text holds digits, point and sign, while the prefix lives
 * apart in the caption and the multiplier; the value is the product of text and multiplier. The
 * fixture puts the editor inside a chart, from which it takes its prefixes, and one test uses a
 * plain parent to show the difference.
 */
#include "charts/qt/FreqEdit.h"
#include "charts/qt/SmithChart.h"
#include "tests/support/QtTestApp.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

namespace zl {
namespace {

struct FreqEditTest : testing::Test {
    void SetUp() override { test::EnsureQApplication(); }
    // Member initialisers run before SetUp, and Qt needs its application object before the first
    // widget, so it is created here too.
    std::unique_ptr<TrvSmithChart> chart = [] {
        test::EnsureQApplication();
        return std::make_unique<TrvSmithChart>();
    }();
    // Follows chart, whose pointer it uses. The chart is its Qt parent and deletes it.
    TscFreqEdit* edit = [this] {
        auto* e = new TscFreqEdit(chart.get());
        e->Set_Unit("Hz");
        e->setText("");
        e->show();
        return e;
    }();
    QString Caption() const { return edit->UnitLabel()->Caption(); }
};

TEST_F(FreqEditTest, TypingRulesForDigitsPointsAndSigns)
{
    QTest::keyClick(edit, Qt::Key_5);
    EXPECT_EQ(edit->text(), "5");
    edit->setText("1.5");
    edit->end(false);
    // The text already has a point, so a second one is refused.
    QTest::keyClick(edit, Qt::Key_Period);
    EXPECT_EQ(edit->text(), "1.5");
    QTest::keyClicks(edit, "2");
    EXPECT_EQ(edit->text(), "1.52");

    edit->setText("12.5");
    // Minus switches the sign at the front wherever the cursor stands. The cursor moves with the
    // digits, 2 to 3 and back, so typing goes on at the same place.
    edit->setCursorPosition(2);
    QTest::keyClick(edit, Qt::Key_Minus);
    EXPECT_EQ(edit->text(), "-12.5");
    EXPECT_EQ(edit->cursorPosition(), 3);
    QTest::keyClick(edit, Qt::Key_Minus);
    EXPECT_EQ(edit->text(), "12.5");
    EXPECT_EQ(edit->cursorPosition(), 2);
    // Letters never enter the text.
    QTest::keyClicks(edit, "abc");
    EXPECT_EQ(edit->text(), "12.5");
}

TEST_F(FreqEditTest, PrefixKeysChangeTheCaptionAndMultiplier)
{
    edit->setText("12.5");
    // A prefix letter changes the unit and not the digits, so the value jumps from 12.5 to 12500.
    // Space goes back to the bare unit, and a letter that is no prefix leaves both alone.
    QTest::keyClicks(edit, "k");
    EXPECT_EQ(Caption(), "kHz");
    EXPECT_EQ(edit->Multiplier, 1000);
    EXPECT_EQ(edit->text(), "12.5");
    double v = 0;
    ASSERT_TRUE(edit->Get_Value(v));
    EXPECT_EQ(v, 12500);
    QTest::keyClick(edit, Qt::Key_Space);
    EXPECT_EQ(Caption(), "Hz");
    EXPECT_EQ(edit->Multiplier, 1);
    QTest::keyClicks(edit, "x");
    EXPECT_EQ(Caption(), "Hz");
    EXPECT_EQ(edit->Multiplier, 1);

    chart->SetLocale(sclRussian);
    // The caption is the prefix in the chart's language followed by this unit, so both are set
    // before the key is typed.
    edit->Set_Unit("Гц");
    QTest::keyClicks(edit, "M");
    EXPECT_EQ(Caption(), QString::fromUtf8("МГц"));
    // The caption sits behind the digits.
    EXPECT_GT(edit->UnitLabel()->x(), edit->fontMetrics().horizontalAdvance("12.5"));
}

TEST_F(FreqEditTest, ValuesShowWithTheirPrefixOnlyInsideAChart)
{
    edit->Precision = 4;
    // Four significant digits and the fitting prefix: 1.5e6 becomes 1.500 with M, and reading it
    // gives 1.500 * 1e6 again.
    edit->Set_Value(1.5e6);
    EXPECT_EQ(edit->text(), "1.500");
    EXPECT_EQ(Caption(), "MHz");
    double v = 0;
    ASSERT_TRUE(edit->Get_Value(v));
    EXPECT_EQ(v, 1.5e6);
    edit->Set_Value(std::nan(""));
    EXPECT_EQ(edit->text(), "1.500");
    edit->setText("");
    // The 7 is there to show that a failed read leaves the caller's variable untouched.
    v = 7;
    EXPECT_FALSE(edit->Get_Value(v));
    EXPECT_EQ(v, 7);

    // Declared before the editor, so the editor goes first and takes itself off its parent, which
    // then does not try to delete it.
    QWidget plain;
    TscFreqEdit loose(&plain);
    loose.setText("3");
    loose.Set_Value(1.5e6);
    EXPECT_EQ(loose.text(), "3");
}

TEST_F(FreqEditTest, EnterAndEscapeRaiseTheirEventsOnce)
{
    int confirms = 0, escapes = 0;
    edit->OnConfirm = [&](TscFreqEdit* sender) {
        EXPECT_EQ(sender, edit);
        ++confirms;
    };
    edit->OnEscape = [&](TscFreqEdit*) { ++escapes; };
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(confirms, 1);
    EXPECT_EQ(escapes, 1);
    edit->OnConfirm = nullptr;
    // Built by hand because the test needs the event afterwards. Enter must count as handled even
    // without a callback; an ignored key press would travel on to the parent widget.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(edit, &enter);
    EXPECT_TRUE(enter.isAccepted());
}

TEST_F(FreqEditTest, NothingCanBePasted)
{
    edit->setText("1");
    edit->end(false);
    // The pasted texts are digits, which the typing rules would accept, so an unchanged text shows
    // that the way in is closed and not that the characters were filtered.
    QApplication::clipboard()->setText("999");
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
    QTest::mouseClick(edit, Qt::MiddleButton);
    EXPECT_EQ(edit->text(), "1");

    QMimeData mime;
    mime.setText("777");
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &drop);
    EXPECT_EQ(edit->text(), "1");
    EXPECT_FALSE(edit->acceptDrops());

    QInputMethodEvent im;
    im.setCommitString("42");
    QApplication::sendEvent(edit, &im);
    EXPECT_EQ(edit->text(), "1");

    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(edit, &menuEvent);
    // The menu has to be open without blocking, or sendEvent would not return while it is still
    // the active popup.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    int pastes = 0;
    for (QAction* a : menu->actions())
        if (a->text().contains("Paste")) {
            ++pastes;
            EXPECT_FALSE(a->isEnabled());
        }
    // Makes sure that the loop really found a paste entry to check.
    EXPECT_EQ(pastes, 1);
    menu->close();
}

} // namespace
} // namespace zl
