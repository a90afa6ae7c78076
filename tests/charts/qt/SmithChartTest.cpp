/*
 * Runs the complete chart widget with mouse, wheel and key events and checks that they reach the
 * core and the markers. The fixture shows and draws a chart of fixed size first, because hit
 * positions come from the drawn layout. Two editors are covered: the in-place one works with
 * offsets from the reference marker, the attached one with absolute frequencies.
 */
#include "charts/qt/FreqEdit.h"
#include "charts/qt/SmithChart.h"
#include "tests/charts/SeriesRlcSource.h"
#include "tests/support/QtTestApp.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace zl {
namespace {

struct SmithChartTest : testing::Test {
    SmithChartTest()
    {
        // Must come before the first widget, which is why the chart is made in the body and not in
        // an initialiser.
        test::EnsureQApplication();
        chart = std::make_unique<TrvSmithChart>();
        chart->resize(520, 420);
        chart->show();
        chart->DrawOffScr();
    }
    std::unique_ptr<TrvSmithChart> chart;
    test::SeriesRlcSource source;

    // The middle of the read-out line of the n-th marker (from 1).
    QPoint Line(int n) const
    {
        // Measures with the in-place editor's font to find the line height. Column 30 is right of
        // column 20, where the lines begin to react.
        const QFontMetrics m(chart->InplaceFreqEdit()->font());
        return {30, chart->Core().OffScrRect().Top + chart->Core().HeaderHeight() + n * m.height() + m.height() / 2};
    }
};

TEST(SmithChartConstruction, ANewControlPutsTheUnitCircleAtThePlotCornerAndFitsOnceResized)
{
    test::EnsureQApplication();
    TrvSmithChart chart;
    // 100 pixels per unit, the unit circle's top-left corner on the plot area's (30, 26).
    EXPECT_EQ(chart.Core().PixelsPerUnit(), 100.0);
    // The corner of the unit circle's square is at (-1, 1), so X0 = -1 - 30 / 100 and Y0 = 1 + 26
    // / 100.
    EXPECT_DOUBLE_EQ(chart.Core().X0(), -1.3);
    EXPECT_DOUBLE_EQ(chart.Core().Y0(), 1.26);

    // A resize fits the disc into the plot area, 249 x 165 pixels at 300 x 222.
    chart.resize(300, 222);
    chart.show();
    // Lets Qt deliver the pending resize and show events before the view is read.
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(chart.Core().PixelsPerUnit(), 165 / 2.0);
    // The 165 pixels of height fix 82.5 pixels per unit. The width then holds 249 / 82.5 = 3.02
    // units, and half of the 1.02 left over goes to the left of the disc, giving about -1.873.
    EXPECT_DOUBLE_EQ(chart.Core().X0(), -1 - 30 / 82.5 - (249 / 82.5 - 2) / 2);
    EXPECT_DOUBLE_EQ(chart.Core().Y0(), 26 / 82.5 + 1);
}

TEST_F(SmithChartTest, AddMarkerIsOnlyUsableWhileLinkedAndMenuFollowsTheLanguage)
{
    QMenu menu;
    QAction* add = menu.addAction("x");
    // The chart finds its entry by this data value and not by the text, so it can translate it and
    // leaves the entry with 42 alone.
    add->setData(kTxtAddMarker);
    QAction* other = menu.addAction("keep me");
    other->setData(42);
    chart->SetMarkerMenu(&menu);
    EXPECT_FALSE(add->isEnabled());
    chart->LinkSmithChartData(&source);
    EXPECT_TRUE(add->isEnabled());
    add->trigger();
    EXPECT_EQ(chart->GetMarkerCount(), 1);
    chart->SetLocale(sclRussian);
    EXPECT_EQ(add->text(), QString::fromUtf8("Добавить маркер"));
    EXPECT_EQ(other->text(), "keep me");
    chart->UnlinkSmithChartData();
    EXPECT_FALSE(add->isEnabled());
    // Qt ignores a trigger on a disabled action. The chart is linked again before counting,
    // because the count is 0 while unlinked.
    add->trigger();
    chart->LinkSmithChartData(&source);
    EXPECT_EQ(chart->GetMarkerCount(), 1);
}

TEST_F(SmithChartTest, OneWheelNotchZoomsByOneStep)
{
    const QPointF at(200, 200);
    // Qt reports 120 for a notch. Turning up divides the scale by 1.1, which enlarges the chart,
    // and turning down undoes it.
    QWheelEvent up(at, chart->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(chart.get(), &up);
    EXPECT_DOUBLE_EQ(chart->Core().Scale(), 1 / 1.1);
    QWheelEvent down(at, chart->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(chart.get(), &down);
    EXPECT_DOUBLE_EQ(chart->Core().Scale(), 1);
    // Half notches of a fine wheel: one step for two of them.
    QWheelEvent half(at, chart->mapToGlobal(at), QPoint(), QPoint(0, 60), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    // The first 60 is kept but changes nothing; the second completes 120 and gives one step.
    QApplication::sendEvent(chart.get(), &half);
    EXPECT_DOUBLE_EQ(chart->Core().Scale(), 1);
    QApplication::sendEvent(chart.get(), &half);
    EXPECT_DOUBLE_EQ(chart->Core().Scale(), 1 / 1.1);
}

TEST_F(SmithChartTest, InPlaceEditorTypesAFrequencyFromTheReference)
{
    chart->LinkSmithChartData(&source);
    TscMarker* ref = chart->AddRefMarker();
    ref->SetFreq(100e6);
    TscMarker* m = chart->AddMarker();
    m->SetFreq(120e6);
    chart->Core().UpdateChart();
    TscFreqEdit* editor = chart->InplaceFreqEdit();

    // The reference has the first line, so the marker is on the second.
    QTest::mouseDClick(chart.get(), Qt::LeftButton, Qt::NoModifier, Line(2));
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->text(), "20.00"); // as the line shows it, from the reference
    EXPECT_EQ(editor->UnitLabel()->Caption(), "MHz");
    // Replaces the digits but keeps the M prefix: 5 MHz is added to the reference's 100 MHz.
    editor->setText("5");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(m->Freq(), 105e6);
    EXPECT_FALSE(editor->isVisible());

    QTest::mouseDClick(chart.get(), Qt::LeftButton, Qt::NoModifier, Line(2));
    ASSERT_TRUE(editor->isVisible());
    editor->setText("9");
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(m->Freq(), 105e6);

    // Left of column 20 nothing is hit.
    QTest::mouseDClick(chart.get(), Qt::LeftButton, Qt::NoModifier, QPoint(10, Line(2).y()));
    // Nothing opens here although the height is that of the marker's line.
    EXPECT_FALSE(editor->isVisible());
}

TEST_F(SmithChartTest, DraggingTheTriangleMovesTheMarker)
{
    chart->LinkSmithChartData(&source);
    TscMarker* m = chart->AddMarker();
    const TSmithChartCore& core = chart->Core();
    const QPoint grip(core.SliderLeft(), core.SliderY() + 4);
    QTest::mousePress(chart.get(), Qt::LeftButton, Qt::NoModifier, grip);
    EXPECT_TRUE(core.Dragging());
    // Built by hand to carry the held left button, as a drag does. The position 100 pixels past
    // the slider's end must give the stop frequency.
    QMouseEvent move(QEvent::MouseMove, QPointF(core.SliderRight() + 100, grip.y()),
                     chart->mapToGlobal(QPointF(core.SliderRight() + 100, grip.y())), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(chart.get(), &move);
    EXPECT_EQ(m->Freq(), source.stop);
    QTest::mouseRelease(chart.get(), Qt::LeftButton, Qt::NoModifier, QPoint(core.SliderRight(), grip.y()));
    EXPECT_FALSE(core.Dragging());
}

TEST_F(SmithChartTest, AttachedFreqEditShowsAndTakesAbsoluteFrequencies)
{
    auto* edit = new TscFreqEdit(chart.get());
    edit->setGeometry(0, 0, 200, 22);
    edit->show();
    // The 22 pixels of the attached editor are taken from the top of the picture, which leaves 420
    // - 22 = 398 rows.
    chart->SetFreqEdit(edit);
    chart->DrawOffScr();
    EXPECT_EQ(chart->Core().OffScrRect().Top, 22);
    EXPECT_EQ(chart->Picture().height(), 420 - 22);

    chart->LinkSmithChartData(&source);
    TscMarker* ref = chart->AddRefMarker();
    ref->SetFreq(100e6);
    edit->Precision = 4;
    TscMarker* m = chart->AddMarker();
    // Adding a marker shows its frequency, the 1 MHz start, at once. The reference at 100 MHz
    // plays no part here: it is neither subtracted for display nor added to the typed 42.
    EXPECT_EQ(edit->text(), "1.000");
    EXPECT_EQ(edit->UnitLabel()->Caption(), "MHz");
    edit->setText("42");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(m->Freq(), 42e6);
    edit->setText("7");
    QTest::keyClick(edit, Qt::Key_Escape);
    // Escape drops the 7 and shows the marker's frequency again with four digits.
    EXPECT_EQ(edit->text(), "42.00");
}

} // namespace
} // namespace zl
