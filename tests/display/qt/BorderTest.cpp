/*
 * Checks the look and behaviour of the bevelled panel widget by rendering it off screen and
 * reading single pixels back. A test sets up a panel on the stack, draws it into an image through
 * Render, and compares colours as TColor values, so that what was set and what was drawn are in
 * one format. The expected shades are plain sums of the fill colour and a light or dark step,
 * which lets a failure be worked out by hand. One test covers the children's layout and the mouse
 * callbacks, and the last writes a picture to a folder for a person to look at.
 */
#include "display/qt/Border.h"
#include "display/qt/QtColor.h"
#include "display/qt/QtFontInstaller.h"
#include "tests/support/QtPrint.h"
#include "tests/support/QtTestApp.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdlib>

namespace zl {
namespace {

// A widget can't be constructed before a QApplication exists, so the fixture asks for one ahead of
// each test body.
struct BorderTest : testing::Test {
    void SetUp() override { test::EnsureQApplication(); }
};

// Packs red into the lowest byte and blue into the third: Rgb(176, 111, 104) is 176 + 256 * 111 +
// 65536 * 104 = 0x686FB0. The parts must lie within 0..255, since a larger one would carry into
// the next byte.
constexpr TColor Rgb(int r, int g, int b) { return static_cast<TColor>(r + 256 * g + 65536 * b); }

// The widget need not be shown, because grab() paints it and its children on demand. The fixed
// 32-bit format makes the pixels opaque and independent of the screen's own format.
QImage Render(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TColor PixelAt(const QImage& image, int x, int y) { return FromQColor(image.pixelColor(x, y)); }

// A status cell as the main window shows it.
void MakeStatusCell(TBorder& cell)
{
    // The fill is the base of every bevel shade, so the expected colours in the tests that use
    // this cell are offsets from (172, 169, 160).
    cell.SetColor(Rgb(172, 169, 160));
    cell.SetBorderDirection(TBorderDirection::bdDown);
    cell.resize(20, 12);
}

TEST_F(BorderTest, SunkCellShades)
{
    TBorder cell;
    MakeStatusCell(cell);
    const QImage image = Render(cell);
    // The probes below use fixed coordinates up to (19, 11), so an image of another size would
    // make them meaningless; the test stops here in that case.
    ASSERT_EQ(image.size(), QSize(20, 12));
    struct Probe {
        const char* where;
        int x, y;
        TColor color;
    };
    // For a sunk cell the stronger step lies on the inner line. On the left and top, 172 - 50 =
    // 122 outside and 172 - 100 = 72 inside; on the right and bottom, 172 + 25 = 197 outside and
    // 172 + 50 = 222 inside.
    const Probe probes[] = {
        {"outer left", 0, 6, Rgb(122, 119, 110)},     {"inner left", 1, 6, Rgb(72, 69, 60)},
        {"outer top", 10, 0, Rgb(122, 119, 110)},     {"inner top", 10, 1, Rgb(72, 69, 60)},
        {"outer right", 19, 6, Rgb(197, 194, 185)},   {"inner right", 18, 6, Rgb(222, 219, 210)},
        {"outer bottom", 10, 11, Rgb(197, 194, 185)}, {"inner bottom", 10, 10, Rgb(222, 219, 210)},
        {"fill", 10, 6, Rgb(172, 169, 160)},          {"fill by the bevel", 2, 2, Rgb(172, 169, 160)},
        // Corners: the light run ends on the top line, the bottom line starts at x = 1.
        {"top right corner", 19, 0, Rgb(197, 194, 185)}, {"bottom left corner", 0, 11, Rgb(122, 119, 110)},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.where);
        EXPECT_EQ(PixelAt(image, p.x, p.y), p.color);
    }
}

TEST_F(BorderTest, RaisedDefaultPanelAndCappedShades)
{
    // Defaults: button face fill (212, 208, 200), raised, light 25, dark 50, depth 1.
    TBorder panel;
    panel.resize(16, 10);
    // Raised turns the order round: the stronger step is on the outermost line. Each channel is
    // capped by itself, so 212 + 50 and 208 + 50 both become 255 while 200 + 50 stays 250, and the
    // light line gets a slight tint.
    QImage image = Render(panel);
    EXPECT_EQ(PixelAt(image, 0, 5), Rgb(255, 255, 250)); // outermost light: +50, capped
    EXPECT_EQ(PixelAt(image, 1, 5), Rgb(237, 233, 225)); // inner light: +25
    EXPECT_EQ(PixelAt(image, 15, 5), Rgb(112, 108, 100)); // outermost dark: -100
    EXPECT_EQ(PixelAt(image, 14, 5), Rgb(162, 158, 150)); // inner dark: -50
    EXPECT_EQ(PixelAt(image, 8, 5), Rgb(212, 208, 200));

    // Deeper bevel: three lines per side, each a step further.
    panel.SetColor(Rgb(100, 100, 100));
    // A width of 2 draws three lines, one more than the number set, as the default of 1 draws two.
    // With light 10 the top lines are 100 + 30, + 20 and + 10 going inwards; with dark 40 the
    // bottom ones are 100 - 120, - 80 and - 40.
    panel.SetBorderWidthNew(2);
    panel.SetBorderLight(10);
    panel.SetBorderDark(40);
    image = Render(panel);
    EXPECT_EQ(PixelAt(image, 8, 0), Rgb(130, 130, 130));
    EXPECT_EQ(PixelAt(image, 8, 1), Rgb(120, 120, 120));
    EXPECT_EQ(PixelAt(image, 8, 2), Rgb(110, 110, 110));
    EXPECT_EQ(PixelAt(image, 8, 9), Rgb(0, 0, 0)); // 100 - 3 * 40, floored
    EXPECT_EQ(PixelAt(image, 8, 8), Rgb(20, 20, 20));
    EXPECT_EQ(PixelAt(image, 8, 7), Rgb(60, 60, 60));
    EXPECT_EQ(PixelAt(image, 8, 5), Rgb(100, 100, 100));
}

TEST_F(BorderTest, WarningSwitchesFillAndTextButNotTheBevel)
{
    TBorder cell;
    MakeStatusCell(cell);
    cell.SetWarningColor(Rgb(176, 111, 104));
    cell.SetWarningFontColor(Rgb(0, 0, 0));
    cell.SetFontColor(Rgb(0, 0, 255)); // takes effect at the next change of Warning
    auto* label = new QLabel("Overload", &cell);
    // Kept to show at the end that the label took on the blue only through the warning switch, and
    // did not have it from the start.
    const QColor before = label->palette().color(QPalette::WindowText);

    cell.SetWarning(true);
    QImage image = Render(cell);
    EXPECT_EQ(PixelAt(image, 10, 6), Rgb(176, 111, 104));
    // The bevel still has the shades derived from the normal fill: 172 - 50 on the left and 172 +
    // 25 on the right, not offsets from the warning colour.
    EXPECT_EQ(PixelAt(image, 0, 6), Rgb(122, 119, 110));
    EXPECT_EQ(PixelAt(image, 19, 6), Rgb(197, 194, 185));
    EXPECT_EQ(FromQColor(label->palette().color(QPalette::WindowText)), Rgb(0, 0, 0));

    cell.SetWarning(false);
    image = Render(cell);
    EXPECT_EQ(PixelAt(image, 10, 6), Rgb(172, 169, 160));
    EXPECT_EQ(FromQColor(label->palette().color(QPalette::WindowText)), Rgb(0, 0, 255));
    EXPECT_NE(before, label->palette().color(QPalette::WindowText));
}

TEST_F(BorderTest, FlatPanelWithFrame)
{
    TBorder panel;
    panel.SetColor(Rgb(50, 60, 70));
    // Width 0 is the exception to the one-more-line rule: no bevel is drawn, so the pixels right
    // inside the one-pixel black frame already have the fill colour.
    panel.SetBorderWidthNew(0);
    panel.SetBorderFrameShow(true);
    panel.resize(9, 7);
    const QImage image = Render(panel);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            bool edge = x == 0 || y == 0 || x == 8 || y == 6;
            EXPECT_EQ(PixelAt(image, x, y), edge ? Rgb(0, 0, 0) : Rgb(50, 60, 70));
        }
}

TEST_F(BorderTest, ChildrenKeepTwoPixelsFreeAndMouseEventsReachTheHandlers)
{
    TBorder panel;
    auto* layout = new QVBoxLayout(&panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel("Ready");
    layout->addWidget(label);
    panel.resize(60, 20);
    panel.show();
    QApplication::processEvents();
    // The layout's own margins are zero, so the gap comes from the panel: two pixels on each side
    // leave 60 - 4 = 56 by 20 - 4 = 16 for the label.
    EXPECT_EQ(label->geometry(), QRect(2, 2, 56, 16));

    std::vector<std::string> seen;
    panel.OnMouseEnter = [&](TBorder* sender) { seen.push_back(sender == &panel ? "enter" : "?"); };
    panel.OnMouseLeave = [&](TBorder* sender) { seen.push_back(sender == &panel ? "leave" : "?"); };
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    // sendEvent delivers before it returns, so the order in the list is the order of the two
    // calls, without an event loop.
    QApplication::sendEvent(&panel, &enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&panel, &leave);
    EXPECT_EQ(seen, (std::vector<std::string>{"enter", "leave"}));
}

// A status bar to look at: plain cells, a warning cell and a framed table editor.
TEST_F(BorderTest, RendersAStatusBarForInspection)
{
    const char* folder = std::getenv("ZL2650_TEST_OUTPUT");
    if (!folder)
        GTEST_SKIP() << "ZL2650_TEST_OUTPUT is not set";
    // The font has to be installed before the QFont below looks it up by family name, and it is
    // removed again at the end so that other tests don't see it.
    QtFontInstaller fonts;
    fonts.InstallFont("KavelTahoma", "Kavel Tahoma");
    QWidget window;
    window.setFont(QFont("Kavel Tahoma", 9));
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, ToQColor(Rgb(172, 169, 160)));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    auto* column = new QVBoxLayout(&window);
    auto* bar = new QHBoxLayout;
    column->addLayout(bar);
    for (const char* text : {"12:00:00", "Ready", "Continuous", "36.25 °C", "Overload", "Cor Off"}) {
        auto* cell = new TBorder;
        cell->SetColor(Rgb(172, 169, 160));
        cell->SetBorderDirection(TBorderDirection::bdDown);
        cell->SetWarningColor(Rgb(176, 111, 104));
        cell->SetWarningFontColor(kSystemColorFlag | 8);
        auto* inner = new QHBoxLayout(cell);
        inner->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel(text);
        label->setAlignment(Qt::AlignCenter);
        inner->addWidget(label);
        cell->setMinimumSize(90, 24);
        // The string_view makes this compare the characters; two const char pointers would be
        // compared by address.
        if (std::string_view(text) == "Overload")
            cell->SetWarning(true);
        bar->addWidget(cell);
    }
    auto* outer = new TBorder;
    outer->SetBorderLight(30);
    outer->SetBorderDark(70);
    outer->SetColor(Rgb(120, 130, 150));
    outer->setMinimumSize(560, 90);
    auto* outerLayout = new QVBoxLayout(outer);
    outerLayout->setContentsMargins(6, 6, 6, 6);
    auto* inner = new TBorder;
    inner->SetBorderLight(30);
    inner->SetBorderDark(70);
    inner->SetColor(Rgb(120, 130, 150));
    inner->SetBorderDirection(TBorderDirection::bdDown);
    outerLayout->addWidget(inner);
    column->addWidget(outer);
    window.resize(600, 140);
    window.show();
    QApplication::processEvents();
    const QImage image = Render(window);
    // Saving is the only thing checked here. QImage::save does not create folders, so the one
    // named by the variable must exist already.
    EXPECT_TRUE(image.save(QString(folder) + "/border-status-bar.png"));
    fonts.RemoveFont("KavelTahoma", "Kavel Tahoma");
}

} // namespace
} // namespace zl
