/*
 * Drives the limit and ripple grids with keys and clicks and checks what reaches the lines of a
 * trace. A cell opens an in-place editor, a pick list or, through a global hook, a keypad, and the
 * value entered goes to the trace's line. The change comes back through the channel's change
 * event, which hands the trace to both grids again, so tests run the pending events before they
 * read cells. Tests that swap the global settings, keypad hook or language put them back before
 * their locals go. The last test draws pictures for a look by eye and runs only when an output
 * folder is set.
 */
#include "ui/qt/LimitEdit.h"

#include "display/FontInstaller.h"
#include "display/KeypadOpener.h"
#include "display/LangModule.h"
#include "display/ViewProperties.h"
#include "display/qt/InplacedEdit.h"
#include "display/qt/QtCanvas.h"
#include "display/qt/QtFontInstaller.h"
#include "platform/ResourceFile.h"
#include "tests/display/plane/PlaneChannel.h"
#include "tests/support/QtTestApp.h"
#include "traces/LimitLine.h"
#include "traces/Marker.h"
#include "traces/MarkerList.h"
#include "traces/RippleLine.h"
#include "ui/qt/Cellar.h"
#include "ui/qt/SegmentEdit.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace zl {
namespace {

// Both grids in a strip over one channel (100..200 MHz, Log Mag) whose change
// event rebuilds them, as the response refresh does in the main window.
struct LimitEditTest : testing::Test {
    LimitEditTest()
    {
        c.Sweep(100.0, 200.0, 101);
        // The handler closes the loop from data to view. Without it a changed segment would reach
        // the line but not the cells.
        c.channel->OnChannelChange = [this](TFObject*) {
            limit->SetMeasurement(&Trace());
            ripple->SetMeasurement(&Trace());
        };
        cellar.resize(640, 150);
        cellar.AddEditor(limit);
        cellar.AddEditor(ripple);
        // The first fill is done by hand, as the grids otherwise get their trace only from a
        // change event.
        limit->SetMeasurement(&Trace());
        ripple->SetMeasurement(&Trace());
        cellar.show();
        limit->SetShown(true);
        QApplication::processEvents();
    }

    TMeasurement& Trace() { return c.Trace(0); }
    TLimitLine& Line() { return *Trace().LimitLine(); }
    QTableView& Grid() { return *limit->Grid(); }
    // The result is in viewport coordinates, so clicks at this point have to be sent to the
    // viewport and not to the grid.
    QPoint CellCentre(int row, int column) { return Grid().visualRect(Grid().model()->index(row, column)).center(); }
    void Select(int row, int column) { Grid().setCurrentIndex(Grid().model()->index(row, column)); }
    QString Cell(int row, int column) { return Grid().model()->index(row, column).data().toString(); }
    // Gives a marker text when no editor is open, so a test can expect "no editor" in the same way
    // as a text.
    QString EditorText() { return limit->Editor() ? limit->Editor()->text() : QString("(none)"); }
    // Passing false drops what was typed. Nothing is closed when no editor is open, but the
    // pending events are run in either case.
    void CloseEditor(bool apply)
    {
        if (TInplacedEdit* editor = limit->Editor())
            editor->Close(apply);
        QApplication::processEvents();
    }

    // Members are built in the order they are declared, so this one has to stay above the strip
    // and the grids: it creates the application object that widgets need.
    const bool appReady = [] {
        test::EnsureQApplication();
        return true;
    }();
    test::PlaneChannel c;
    TCellar cellar;
    TLimitEdit* limit = new TLimitEdit(TLimitTableKind::Limit, &cellar);
    TLimitEdit* ripple = new TLimitEdit(TLimitTableKind::Ripple, &cellar);
};

TEST_F(LimitEditTest, AnEmptyTableShowsABlankRowWhoseEditorAppendsASegment)
{
    EXPECT_EQ(Grid().objectName(), "sgLimit");
    EXPECT_EQ(ripple->Grid()->objectName(), "sgRipple");
    ASSERT_EQ(Grid().model()->rowCount(), 1);
    EXPECT_EQ(Grid().model()->columnCount(), 5);
    EXPECT_EQ(ripple->Grid()->model()->columnCount(), 4);
    EXPECT_EQ(Grid().model()->headerData(2, Qt::Horizontal).toString(), "Begin Response");
    EXPECT_EQ(ripple->Grid()->model()->headerData(2, Qt::Horizontal).toString(), "Ripple Limit");
    EXPECT_EQ(Cell(0, 0), "");

    // The current cell is moved away first, because a click on the cell that is already current
    // would open its editor.
    Select(0, 1);
    QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {}, CellCentre(0, 0));
    EXPECT_EQ(Line().SegmentCount(), 0); // a first click only selects
    QTest::mouseDClick(Grid().viewport(), Qt::LeftButton, {}, CellCentre(0, 0));
    ASSERT_EQ(Line().SegmentCount(), 1);
    // The new segment begins at 100, the start of the channel's sweep.
    EXPECT_EQ(Line().GetBegArgument(0), 100.0);
    EXPECT_EQ(Cell(0, 4), "Off");
    EXPECT_NE(limit->Editor(), nullptr);
    EXPECT_EQ(Grid().model()->headerData(0, Qt::Vertical).toString(), "1");
    CloseEditor(false);
}

TEST_F(LimitEditTest, EnterDoubleClickSecondClickAndATypedCharacterOpenTheEditor)
{
    // Two segments are needed because some of the cases below click in the second row.
    Line().InsertSegment(0);
    Line().InsertSegment(0);
    QApplication::processEvents();
    // The actions are plain function pointers, whose lambdas cannot capture, so the fixture is
    // passed in.
    struct Way {
        const char* name;
        void (*act)(LimitEditTest&);
        QString text; // what the editor holds; "(none)" when none opened
    };
    const Way ways[] = {
        {"one click on another cell only selects",
         [](LimitEditTest& t) {
             t.Select(0, 1);
             QTest::mouseClick(t.Grid().viewport(), Qt::LeftButton, {}, t.CellCentre(1, 0));
         },
         "(none)"},
        {"a second click on the same cell",
         [](LimitEditTest& t) {
             QTest::mouseClick(t.Grid().viewport(), Qt::LeftButton, {}, t.CellCentre(1, 1));
             QTest::mouseClick(t.Grid().viewport(), Qt::LeftButton, {}, t.CellCentre(1, 1));
         },
         "100"},
        {"Enter", [](LimitEditTest& t) { QTest::keyClick(&t.Grid(), Qt::Key_Return); }, "100"},
        {"a digit", [](LimitEditTest& t) { QTest::keyClick(&t.Grid(), Qt::Key_5); }, "5"},
        {"a minus", [](LimitEditTest& t) { QTest::keyClick(&t.Grid(), Qt::Key_Minus); }, "-"},
        {"a comma, as a point", [](LimitEditTest& t) { QTest::keyClicks(&t.Grid(), ","); }, "."},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // Each case starts from the same cell with the focus on the grid, whatever the one before
        // has clicked.
        Select(0, 0);
        Grid().setFocus();
        way.act(*this);
        QApplication::processEvents();
        // Only the start of the text is compared, so "100" also matches an editor that holds more
        // digits or a unit after it.
        EXPECT_EQ(EditorText().left(way.text.size()), way.text);
        // The typed text is dropped, so the next case finds the table unchanged.
        CloseEditor(false);
    }
}

TEST_F(LimitEditTest, ATypedBeginAboveTheEndMovesBothAndTheGridShowsIt)
{
    Line().InsertSegment(0);
    Line().SetEndArgument(0, 150);
    Select(0, 0);
    Grid().setFocus();
    // All three digits are sent to the grid. The first opens the editor and the others have to end
    // up in it too, or the value would be 1 and not 170.
    QTest::keyClicks(&Grid(), "170");
    ASSERT_NE(limit->Editor(), nullptr);
    QTest::keyClick(limit->Editor(), Qt::Key_Return);
    QApplication::processEvents();
    // With the end at 150, a begin of 170 would turn the segment round, so the end is taken along
    // to 170.
    EXPECT_EQ(Line().GetBegArgument(0), 170);
    EXPECT_EQ(Line().GetEndArgument(0), 170);
    EXPECT_EQ(Cell(0, 0), Cell(0, 1));
    EXPECT_TRUE(Cell(0, 1).contains("170"));
}

TEST_F(LimitEditTest, TheTypeColumnOpensAPickListThatSetsTheType)
{
    Line().InsertSegment(0);
    Select(0, 4);
    Grid().setFocus();
    QTest::keyClick(&Grid(), Qt::Key_Return);
    TInplacedListBox* list = limit->PickList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3);
    // The list pads its items with spaces, while the cell shows the bare word.
    EXPECT_EQ(list->item(2)->text(), " Max ");
    // A new segment is of type Off, so the list opens on its first row.
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(limit->Editor(), nullptr);
    list->setCurrentRow(2);
    QTest::keyClick(list, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(Line().GetLimitType(0), kLimitMax);
    EXPECT_EQ(Cell(0, 4), "Max");

    ripple->SetShown(true);
    Trace().RippleLine()->InsertSegment(0);
    // The ripple table has one column fewer, which puts its type at index 3 and not 4, and it
    // offers two choices instead of three.
    const TLimitCellEditing type = ripple->Table().Editing(0, 3);
    ASSERT_TRUE(type.IsPickList());
    EXPECT_EQ(type.Items, (std::vector<std::string>{" Off ", " On  "}));
}

TEST_F(LimitEditTest, StimulusCellsAreBigValuesWhileTheTransformIsOn)
{
    Line().InsertSegment(0);
    EXPECT_FALSE(limit->Table().Editing(0, 0).BigValue);
    Trace().SetEnableTransform(true);
    QApplication::processEvents();
    EXPECT_TRUE(limit->Table().Editing(0, 0).BigValue);
    EXPECT_TRUE(limit->Table().Editing(0, 1).BigValue);
    // The response column keeps its ordinary values: only the begin and end of the stimulus change
    // with the transform.
    EXPECT_FALSE(limit->Table().Editing(0, 2).BigValue);
}

TEST_F(LimitEditTest, AnEditorWhoseSegmentWentAwayLeavesAndWritesNothing)
{
    Line().InsertSegment(0);
    Line().InsertSegment(0);
    Select(1, 2);
    Grid().setFocus();
    QTest::keyClick(&Grid(), Qt::Key_Return);
    ASSERT_NE(limit->Editor(), nullptr);
    // Keeps the setter of a row that is about to go. Called after the table is empty, it must
    // write nothing and must not append a segment either.
    TOnSetValue stale = limit->Table().Editing(1, 2).OnSetValue;
    Line().Clear(); // a bus client replaced the table
    QApplication::processEvents();
    EXPECT_EQ(limit->Editor(), nullptr);
    stale(5.0);
    EXPECT_EQ(Line().SegmentCount(), 0);
}

TEST_F(LimitEditTest, TheKeypadOptionStillOpensTheInPlaceEditor)
{
    TViewProperties properties;
    properties.SetUseDigitalPanel(true);
    // The settings asked for here are a local object, so the global pointer goes back to the
    // channel's own before the test ends. No keypad hook is set in this test, and the option alone
    // must not stop the editor from opening.
    ViewProperties = &properties;
    Line().InsertSegment(0);
    Select(0, 2);
    Grid().setFocus();
    QTest::keyClick(&Grid(), Qt::Key_Return);
    EXPECT_NE(limit->Editor(), nullptr);
    CloseEditor(false);
    ViewProperties = &c.view;
}

TEST_F(LimitEditTest, WithTheKeypadInstalledTheCellIsTypedOnIt)
{
    TViewProperties properties;
    properties.SetUseDigitalPanel(true);
    ViewProperties = &properties;
    Line().InsertSegment(0);
    Line().SetEndArgument(0, 150);
    std::vector<TRect> cells;
    // Plays a keypad that enters 170 at once. It returns true to say that it has dealt with the
    // cell, so no in-place editor may open beside it.
    KeypadOpener = [&](const TRect& cell, const TValueEditing& editing) {
        cells.push_back(cell);
        editing.OnSetValue(170.0);
        return true;
    };
    Select(0, 0);
    Grid().setFocus();
    QTest::keyClick(&Grid(), Qt::Key_Return);
    QApplication::processEvents();
    // The hook refers to locals of this test. It is cleared before the first assertion, since a
    // failing one leaves the function at once.
    KeypadOpener = nullptr;
    ViewProperties = &c.view;
    ASSERT_EQ(cells.size(), 1u);
    const QRect cell = Grid().visualRect(Grid().model()->index(0, 0));
    const QPoint origin = Grid().viewport()->mapToGlobal(cell.topLeft());
    // The keypad gets the cell in screen coordinates, with right and bottom one past the last
    // pixel: a cell at 100 that is 80 wide ends at 180.
    EXPECT_EQ(cells[0], (TRect{origin.x(), origin.y(), origin.x() + cell.width(), origin.y() + cell.height()}));
    EXPECT_EQ(limit->Editor(), nullptr);
    EXPECT_EQ(Line().GetBegArgument(0), 170);
    EXPECT_TRUE(Cell(0, 0).contains("170"));
}

TEST_F(LimitEditTest, RowsAndColumnsTakeTheirSizeFromTheSoftKeyFont)
{
    for (int points : {8, 14}) {
        SCOPED_TRACE(points);
        c.view.SetButtonFontSize(points);
        // The channel's settings hold the new size, and handing the trace over again makes the
        // grid take it.
        limit->SetMeasurement(&Trace());
        QApplication::processEvents();
        const QFontMetrics metrics(Grid().font());
        EXPECT_EQ(Grid().font().pointSize(), points);
        EXPECT_EQ(Grid().rowHeight(0), metrics.height() + 6);
        EXPECT_EQ(Grid().verticalHeader()->width(), metrics.horizontalAdvance("HHH") + 6);
        EXPECT_EQ(Grid().columnWidth(1), metrics.horizontalAdvance("HHHHHHHHHHHHHH") + 6);
        EXPECT_EQ(Grid().columnWidth(4), metrics.horizontalAdvance("HHHHH") + 6);
    }
}

// ---- Renders for a look by eye ---------------------------------------------------------

QImage Render(test::PlaneChannel& c, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    {
        // The inner block ends the canvas, and with it the painting, before the image is returned.
        TQtCanvas canvas(image);
        c.plane.PaintBoxPaint(canvas, {0, 0, width, height});
    }
    return image;
}

// Appends one segment at the end of the list. The end is set before the begin, because a begin
// above the current end would move the end as well.
void AddLimit(TMeasurement& trace, double beg, double end, double begValue, double endValue, uint8_t type)
{
    TLimitLine& line = *trace.LimitLine();
    const int i = line.SegmentCount();
    line.InsertSegment(i);
    line.SetEndArgument(i, end);
    line.SetBegArgument(i, beg);
    line.SetBegValue(i, begValue);
    line.SetEndValue(i, endValue);
    line.SetLimitType(i, type);
}

// A bandpass-like response around 435 MHz: 0 dB inside, falling outside.
std::pair<TComplex, TComplex> Passband(double f)
{
    // The edges lie 25 MHz from the centre: at 460 MHz x is 1 and s21 about 0.71, or -3 dB, and at
    // 485 MHz x is 2 and s21 about 0.12, or -18 dB. The sine adds up to 2 percent of waviness.
    const double x = (f - 435.0) / 25.0;
    const double s21 = 1.0 / std::sqrt(1.0 + std::pow(x, 6)) * (1.0 + 0.02 * std::sin(f / 3.0));
    // Takes the reflection as what is not transmitted. The waviness can lift s21 above 1, and the
    // floor then keeps the root real, with s11 at 0.01.
    const double s11 = std::sqrt(std::max(1e-4, 1.0 - s21 * s21));
    return {std::polar(s11, -f / 40.0), TComplex(s21, 0.0)};
}

TEST_F(LimitEditTest, RendersLinesSignsAndTheGridForInspection)
{
    const char* folder = std::getenv("ZL2650_TEST_OUTPUT");
    if (!folder)
        GTEST_SKIP() << "ZL2650_TEST_OUTPUT is not set";
    QtFontInstaller fonts;
    fonts.InstallFont(kPlotFontResource, kPlotFontFace);
    fonts.InstallFont("KavelTahoma", "Kavel Tahoma");
    auto save = [&](const QImage& image, const char* name) {
        EXPECT_TRUE(image.save(QString(folder) + "/" + name)) << name;
    };

    test::PlaneChannel p;
    p.Range().SetStartFrequency(300);
    p.Range().SetStopFrequency(600);
    p.Range().SetPoints(401);
    p.Traces().AddMeasurement(kMeasS21, kFormatLogMag);
    p.Fill(Passband);
    TMeasurement& s21 = p.Trace(1);
    // 0 dB on the top line, 10 dB per division.
    s21.SetRefPosition(0);
    s21.SetScaleDiv(10);
    p.Trace(0).SetRefPosition(0);
    // Rejection below -30 dB outside, a sloped skirt, the passband above -1 dB.
    AddLimit(s21, 300, 370, -30, -30, kLimitMax);
    AddLimit(s21, 370, 400, -30, -3, kLimitMax);
    AddLimit(s21, 410, 460, -1, -1, kLimitMin);
    AddLimit(s21, 500, 600, -25, -25, kLimitMax);
    // At 370 MHz the response is near -25 dB while the limit there is -30 dB, so this mask fails.
    s21.SetLimitTest(true);
    s21.SetShowLimit(true);
    s21.SetShowFailSign(true);
    save(Render(p, 900, 560), "limit-lines-fail.png");

    // A looser mask the filter meets.
    s21.LimitLine()->Clear();
    AddLimit(s21, 300, 340, -30, -30, kLimitMax);
    // In this mask the response is about -0.2 dB at 420 and 450 MHz and near -35 dB at 340 and 530
    // MHz, so it keeps to all three limits.
    AddLimit(s21, 420, 450, -3, -3, kLimitMin);
    AddLimit(s21, 530, 600, -30, -30, kLimitMax);
    save(Render(p, 900, 560), "limit-lines-pass.png");

    s21.SetLimitTest(false);
    TRippleLine& ripple = *s21.RippleLine();
    ripple.InsertSegment(0);
    ripple.SetRippleEndArgument(0, 455);
    ripple.SetRippleBegArgument(0, 415);
    ripple.SetRippleLimit(0, 0.2);
    ripple.SetRippleType(0, kRippleOn);
    // The scale goes from 10 dB to 0.1 dB per division, since a band of 0.2 dB could not be seen
    // before. At 415 and 455 MHz the response is already about 1 dB down, far more than the band
    // allows.
    s21.SetScaleDiv(0.1);
    s21.SetRefPosition(5);
    s21.SetRefValue(0);
    s21.SetRippleTest(true);
    s21.SetShowRippleLimit(true);
    s21.SetShowRippleFailSign(true);
    save(Render(p, 900, 560), "ripple-band.png");

    // Smith: no lines, but the failing points marked on the chart.
    TMeasurement& s11 = p.Trace(0);
    AddLimit(s11, 400, 470, -10, -10, kLimitMax);
    s11.SetLimitTest(true);
    s11.SetTraceFormat(kFormatSmithLin);
    p.Traces().SetActiveMeasurement(0);
    save(Render(p, 700, 560), "limit-smith-marks.png");

    // The grid with a few rows, English and Russian.
    TLangModule russian;
    russian.UseEnglish = false;
    TResourceFile translations("English");
    russian.LoadTable(translations);
    TCellar strip;
    strip.resize(640, 150);
    auto* grid = new TLimitEdit(TLimitTableKind::Limit, &strip);
    strip.AddEditor(grid);
    strip.show();
    grid->SetShown(true);
    for (bool english : {true, false}) {
        // With no language module the texts are the English ones, so English needs no table.
        LangModule = english ? nullptr : &russian;
        grid->SetMeasurement(&s21);
        QApplication::processEvents();
        save(strip.grab().toImage(), english ? "limit-grid-english.png" : "limit-grid-russian.png");
    }
    // The Russian module is local to this test, so the global pointer must be cleared before it
    // goes.
    LangModule = nullptr;
    fonts.RemoveFont("KavelTahoma", "Kavel Tahoma");
    fonts.RemoveFont(kPlotFontResource, kPlotFontFace);
}

} // namespace
} // namespace zl
