/*
 * Drives the segment table with mouse and key events and checks the stored range, the grid and the
 * editor opened over a cell. The fixture puts the table in a strip and ties it to a range of three
 * segments: an edit changes the range, whose change event calls SetRange, which refreshes the
 * grid. Some tests point the global display settings, language or keypad hook at local objects, so
 * these globals have to be cleared again afterwards.
 */
#include "ui/qt/SegmentEdit.h"

#include "display/LangModule.h"
#include "display/KeypadOpener.h"
#include "display/ViewProperties.h"
#include "display/qt/InplacedEdit.h"
#include "display/qt/QtFontInstaller.h"
#include "model/Range.h"
#include "platform/ResourceFile.h"
#include "tests/support/QtTestApp.h"
#include "ui/qt/Cellar.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace zl {
namespace {

// The grid in a strip of its own over one range whose change event
// refreshes it, as the stimulus refresh does in the main window.
struct SegmentEditTest : testing::Test {
    SegmentEditTest()
    {
        // The current parameters are read first, so that applying them changes the sweep mode and
        // the segments but keeps the rest.
        RangeParam p;
        TSegments s;
        range->GetParams(p, s);
        p.SweepMode = kSweepSegm;
        // Each row begins with start, stop and number of points, which are grid columns 0 to 2.
        // The last segment is a single point at 900, which later limits the one before it.
        range->ApplyParams(false, {{100, 200, 11, 1000, 0.5, -10}, {400, 500, 21, 30, 12.25, 2.5}, {900, 900, 1, 30000, 0, -55}},
                           p);
        // Set after the segments are applied, so the first fill is the explicit SetRange below and
        // later changes arrive through this event.
        range->OnChange = [this](TFObject*) { edit->SetRange(range.get()); };
        cellar.resize(640, TCellar::kDefaultHeight);
        cellar.AddEditor(edit);
        edit->SetRange(range.get());
        cellar.show();
        edit->SetShown(true);
        QApplication::processEvents();
    }
    // Tests leave this pointing at their own local settings, so it is cleared before the next test
    // builds its grid.
    ~SegmentEditTest() override { ViewProperties = nullptr; }

    QTableView& Grid() { return *edit->Grid(); }
    // The point is in viewport coordinates, so the mouse events have to go to the viewport and not
    // to the grid itself.
    QPoint CellCentre(int row, int column) { return Grid().visualRect(Grid().model()->index(row, column)).center(); }
    void Select(int row, int column) { Grid().setCurrentIndex(Grid().model()->index(row, column)); }
    // The placeholder text lets a test compare against "no editor" without following a null
    // pointer.
    QString EditorText() { return edit->Editor() ? edit->Editor()->text() : QString("(none)"); }
    void CloseEditor(bool apply)
    {
        // With no editor open this only handles pending events, so tests may call it at any time.
        if (TInplacedEdit* editor = edit->Editor())
            editor->Close(apply);
        QApplication::processEvents();
    }

    const bool appReady = [] {
        test::EnsureQApplication(); // before any widget
        return true;
    }();
    // Declared before the strip and so destroyed after it: the widgets go while the range still
    // exists.
    FOwned<TRange> range = CreateOwned<TRange>(nullptr);
    TCellar cellar;
    TSegmentEdit* edit = new TSegmentEdit(&cellar);
};

TEST_F(SegmentEditTest, RowsAndColumnsTakeTheirSizeFromTheSoftKeyFont)
{
    TViewProperties properties;
    ViewProperties = &properties;
    for (int points : {8, 14}) {
        SCOPED_TRACE(points);
        properties.SetButtonFontSize(points);
        // The same range is set again because this is the refresh that has to bring the new font
        // size into the grid.
        edit->SetRange(range.get());
        QApplication::processEvents();
        const QFontMetrics metrics(Grid().font());
        EXPECT_EQ(Grid().font().pointSize(), points);
        EXPECT_EQ(Grid().font().family(), QString::fromStdString(properties.GetButtonFontName()));
        // Sizes come from the font plus 6 pixels: a font 17 high gives rows and a header of 23.
        // The row header is three H's wide and a value column ten, each plus 6.
        EXPECT_EQ(Grid().rowHeight(2), metrics.height() + 6);
        EXPECT_EQ(Grid().horizontalHeader()->height(), metrics.height() + 6);
        EXPECT_EQ(Grid().verticalHeader()->width(), metrics.horizontalAdvance("HHH") + 6);
        EXPECT_EQ(Grid().columnWidth(1), metrics.horizontalAdvance("HHHHHHHHHH") + 6);
    }
}

TEST_F(SegmentEditTest, EnterDoubleClickSecondClickAndADigitOpenTheEditor)
{
    // The order counts, since all cases share one grid. The first needs the starting cell still
    // current, so that a single click there already acts as the second click.
    const struct Case {
        const char* name;
        std::function<void(SegmentEditTest&)> act;
        QString text; // in the editor afterwards
    } cases[] = {
        // The remembered cell starts on the first segment's first value.
        {"first click on the starting cell", [](SegmentEditTest& t) {
             QTest::mouseClick(t.Grid().viewport(), Qt::LeftButton, {}, t.CellCentre(0, 0));
         }, "100"},
        {"Enter", [](SegmentEditTest& t) {
             t.Select(1, 2);
             QTest::keyClick(&t.Grid(), Qt::Key_Return);
         }, "21"},
        {"double click", [](SegmentEditTest& t) {
             QTest::mouseClick(t.Grid().viewport(), Qt::LeftButton, {}, t.CellCentre(1, 0));
             QTest::mouseDClick(t.Grid().viewport(), Qt::LeftButton, {}, t.CellCentre(1, 0));
         }, "400"},
        {"second click", [](SegmentEditTest& t) {
             // The case before left the current cell in row 1, so this click moves it to row 2 and
             // must not open the editor yet.
             QTest::mouseClick(t.Grid().viewport(), Qt::LeftButton, {}, t.CellCentre(2, 1));
             EXPECT_EQ(t.EditorText(), "(none)") << "a first click only selects";
             QTest::mouseClick(t.Grid().viewport(), Qt::LeftButton, {}, t.CellCentre(2, 1));
         }, "900"},
        {"digit", [](SegmentEditTest& t) {
             t.Select(0, 1);
             // The typed digit replaces the old value: the cell held 200 and the editor must show
             // "5", not "2005".
             QTest::keyClick(&t.Grid(), Qt::Key_5, Qt::NoModifier);
         }, "5"},
        {"minus", [](SegmentEditTest& t) {
             t.Select(0, 1);
             // Both characters are sent to the grid. The minus opens the editor, and the 3 has to
             // end up in it as well.
             QTest::keyClicks(&t.Grid(), "-3");
         }, "-3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Closes what the case before left open, so the text found below comes from this case's
        // own action.
        CloseEditor(false);
        c.act(*this);
        QApplication::processEvents();
        EXPECT_EQ(EditorText(), c.text);
        if (edit->Editor()) {
            EXPECT_TRUE(edit->Editor()->hasFocus());
            EXPECT_EQ(edit->Editor()->geometry().topLeft(),
                      Grid().visualRect(Grid().currentIndex()).topLeft());
        }
    }
    CloseEditor(false);
}

TEST_F(SegmentEditTest, ATypedValueReachesTheSegmentAndTheGridShowsWhatWasKept)
{
    Select(1, 1);
    // The first digit opens the editor, which is why the Return below can be sent straight to it.
    QTest::keyClicks(&Grid(), "2000");
    QTest::keyClick(edit->Editor(), Qt::Key_Return);
    QApplication::processEvents();
    // Segment 1 runs from 400 to 500 and the next starts at 900, so a stop of 2000 is cut to 900.
    // The grid has to show the stored 900, not the typed number.
    EXPECT_EQ(range->GetSegmentStop(1), 900); // held below the next segment
    EXPECT_EQ(Grid().model()->index(1, 1).data().toString(), "900 MHz");
    EXPECT_EQ(edit->CurrentSegment(), 1);
    EXPECT_EQ(edit->CurrentColumn(), 1);

    // Text that is no number changes nothing.
    QTest::keyClick(&Grid(), Qt::Key_Return);
    // setText puts the letters in directly, without going through key presses, so it is the
    // closing Return that must reject them.
    edit->Editor()->setText("abc");
    QTest::keyClick(edit->Editor(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(range->GetSegmentStop(1), 900);
}

TEST_F(SegmentEditTest, ARefreshKeepsTheCurrentCellWithinTheTable)
{
    Select(2, 2);
    // Switching the power list on adds a fourth column. The change event refreshes the grid within
    // the call, so the current cell can be checked at once.
    range->SetSegmentListPower(true);
    EXPECT_EQ(Grid().currentIndex().row(), 2);
    EXPECT_EQ(Grid().currentIndex().column(), 2);
    EXPECT_EQ(Grid().model()->columnCount(), 4);
    Select(2, 3);
    range->SetSegmentListPower(false);
    // The current cell was row 2, column 3. With the power column and the last segment both gone,
    // it has to move to row 1, column 2, the last cell left.
    range->DeleteSegment(2);
    EXPECT_EQ(Grid().currentIndex().row(), 1);
    EXPECT_EQ(Grid().currentIndex().column(), 2);
}

TEST_F(SegmentEditTest, AnEditorWhoseSegmentWentAwayLeavesAndWritesNothing)
{
    Select(2, 2);
    QTest::keyClick(&Grid(), Qt::Key_Return);
    ASSERT_NE(edit->Editor(), nullptr);
    range->DeleteSegment(2); // a client or a recall changing the table
    QApplication::processEvents();
    // The editor stood on row 2, which no longer exists with two segments left, so it has to close
    // without storing its text.
    EXPECT_EQ(edit->Editor(), nullptr);
    EXPECT_EQ(range->GetSegmentCount(), 2);
    EXPECT_EQ(Grid().model()->rowCount(), 2);
}

TEST_F(SegmentEditTest, TheKeypadOptionStillOpensTheInPlaceEditor)
{
    TViewProperties properties;
    // The option alone is not enough: with no keypad hook installed, the double click has to fall
    // back to the editor in the cell.
    properties.SetUseDigitalPanel(true);
    ViewProperties = &properties;
    QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {}, CellCentre(0, 2));
    QTest::mouseDClick(Grid().viewport(), Qt::LeftButton, {}, CellCentre(0, 2));
    QApplication::processEvents();
    EXPECT_EQ(EditorText(), "11");
    CloseEditor(false);
}

TEST_F(SegmentEditTest, WithTheKeypadInstalledTheCellIsTypedOnIt)
{
    TViewProperties properties;
    properties.SetUseDigitalPanel(true);
    ViewProperties = &properties;
    std::vector<TRect> cells;
    // Acts as the keypad: it reads the cell's 11 points, writes 15 through the callbacks and
    // returns true to say the edit was taken, so no editor may open in the cell.
    KeypadOpener = [&](const TRect& cell, const TValueEditing& editing) {
        cells.push_back(cell);
        EXPECT_EQ(editing.OnGetValue(), 11.0);
        editing.OnSetValue(15.0);
        return true;
    };
    Select(0, 2);
    QTest::keyClick(&Grid(), Qt::Key_Return);
    QApplication::processEvents();
    // The hook refers to the local `cells`, so it is removed before the test ends.
    KeypadOpener = nullptr;
    ASSERT_EQ(cells.size(), 1u);
    const QRect cell = Grid().visualRect(Grid().model()->index(0, 2));
    const QPoint origin = Grid().viewport()->mapToGlobal(cell.topLeft());
    // The hook receives screen coordinates as left, top, right and bottom. A cell 80 by 23 at 300,
    // 200 on the screen gives 300, 200, 380, 223.
    EXPECT_EQ(cells[0], (TRect{origin.x(), origin.y(), origin.x() + cell.width(), origin.y() + cell.height()}));
    EXPECT_EQ(edit->Editor(), nullptr);
    EXPECT_EQ(range->GetSegmentPoints(0), 15);
}

TEST_F(SegmentEditTest, TheStripShowsOneEditorAndGoesWithIt)
{
    auto* other = new QWidget;
    // Adding an editor must not bring it forward; only ShowEditor swaps the one on show.
    cellar.AddEditor(other);
    EXPECT_EQ(cellar.CurrentEditor(), edit);
    cellar.ShowEditor(other);
    EXPECT_TRUE(other->isVisible());
    EXPECT_FALSE(edit->isVisible());
    cellar.HideEditor(edit); // not on show: the strip stays
    EXPECT_TRUE(cellar.isVisible());
    // This one is on show, so hiding it takes the whole strip away.
    cellar.HideEditor(other);
    EXPECT_FALSE(cellar.isVisible());
}

// Three segments with every list on, both frequency modes and languages,
// for a look by eye.
TEST_F(SegmentEditTest, RendersTheGridForInspection)
{
    const char* folder = std::getenv("ZL2650_TEST_OUTPUT");
    if (!folder)
        GTEST_SKIP() << "ZL2650_TEST_OUTPUT is not set";
    QtFontInstaller fonts;
    fonts.InstallFont("KavelTahoma", "Kavel Tahoma");
    TLangModule russian;
    russian.UseEnglish = false;
    TResourceFile translations("English");
    russian.LoadTable(translations);
    range->SetSegmentListIFBW(true);
    range->SetSegmentListPower(true);
    range->SetSegmentListDelay(true);
    cellar.resize(720, TCellar::kDefaultHeight);
    for (bool english : {true, false}) {
        // No language module at all gives the English texts.
        LangModule = english ? nullptr : &russian;
        // Tall enough for two grabs of the strip with 8 pixels between them: the first is drawn at
        // 0, the one with centre priority at the strip's height plus 8.
        QImage out(720, 2 * TCellar::kDefaultHeight + 8, QImage::Format_RGB32);
        out.fill(QColor(60, 60, 60));
        QPainter painter(&out);
        for (bool center : {false, true}) {
            range->SetSegmentCenterPriority(center);
            Select(1, 1);
            QApplication::processEvents();
            painter.drawImage(0, center ? TCellar::kDefaultHeight + 8 : 0, cellar.grab().toImage());
        }
        // Painting is finished before the image is saved.
        painter.end();
        EXPECT_TRUE(out.save(QString(folder) + (english ? "/segment-table-english.png" : "/segment-table-russian.png")));
    }
    // The module is a local object, so the global must not keep pointing at it.
    LangModule = nullptr;
    fonts.RemoveFont("KavelTahoma", "Kavel Tahoma");
}

} // namespace
} // namespace zl
