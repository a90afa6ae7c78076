#include "display/qt/KavButton.h"
#include "display/qt/KavButtonBar.h"
#include "display/qt/KavPaint.h"
#include "display/qt/KavSpeedButton.h"
#include "display/qt/QtColor.h"
#include "model/ColorRoutines.h"
#include "tests/display/qt/SoftKeyColumn.h"
#include "tests/support/QtPrint.h"
#include "tests/support/QtTestApp.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace zl {
namespace {

struct KavPaintTest : testing::Test {
    void SetUp() override
    {
        test::EnsureQApplication();
        holder = std::make_unique<QWidget>();
        QPalette p = holder->palette();
        p.setColor(QPalette::Window, ToQColor(kBackground));
        holder->setPalette(p);
    }
    static constexpr TColor kBackground = 0x102030; // RGB 48, 32, 16
    std::unique_ptr<QWidget> holder; // the parent whose brush shows around the keys

    // A main-window key: 115 x 50, modern style.
    TKavSpeedButton* MakeKey(const QString& caption, const QString& value)
    {
        auto* key = new TKavSpeedButton(holder.get());
        key->resize(115, 50);
        key->SetStyle(TKavButtonStyle::bsModern);
        key->SetCaption(caption);
        key->SetSubCaption(value);
        return key;
    }
};

QImage Render(QWidget* widget) { return widget->grab().toImage().convertToFormat(QImage::Format_RGB32); }
TColor PixelAt(const QImage& image, int x, int y) { return FromQColor(image.pixelColor(x, y)); }
constexpr TColor Rgb(int r, int g, int b) { return static_cast<TColor>(r + 256 * g + 65536 * b); }

struct Probe {
    const char* what;
    int x, y;
    TColor color;
};

void ExpectProbes(const QImage& image, std::initializer_list<Probe> probes)
{
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << p.what << " at " << p.x << "," << p.y);
        EXPECT_EQ(PixelAt(image, p.x, p.y), p.color);
    }
}

TEST_F(KavPaintTest, ModernKeyGradientFrameAndValueBox)
{
    // Face 216, 212, 200: gradient 111 % = 239, 235, 222 down to 90 % = 194, 190, 180 at y = 50 div 3.
    TKavSpeedButton* key = MakeKey("Start", "1");
    const QImage image = Render(key);
    ASSERT_EQ(image.size(), QSize(115, 50));
    ExpectProbes(image, {
                            {"corner shows the parent", 0, 0, kBackground},
                            {"rounded frame 40 %", 0, 25, Rgb(86, 84, 80)},
                            {"rounded frame 40 % at the top", 57, 0, Rgb(86, 84, 80)},
                            {"lit frame 125 %", 1, 25, Rgb(255, 255, 250)},
                            {"lit frame 125 % at the top", 57, 1, Rgb(255, 255, 250)},
                            {"shaded frame 70 %", 113, 25, Rgb(151, 148, 140)},
                            {"shaded frame 70 % at the bottom", 57, 48, Rgb(151, 148, 140)},
                            // y = 2 is painted last by band 4: 239 + 4 x (194 - 239) / 31 = 233.2
                            {"upper gradient", 3, 2, Rgb(233, 229, 216)},
                            {"gradient turns at a third", 3, 16, Rgb(194, 190, 180)},
                            // band 30 of the lower gradient: 194 + 30 x (239 - 194) / 31 = 237.5
                            {"lower gradient", 3, 47, Rgb(237, 233, 220)},
                        });

    // Value box: 10 pixels in from either side (no marks), filled 110 %,
    // dark (75 %) at top and left, light (130 %) at bottom and right.
    const QRect box = key->ValueRect();
    ASSERT_FALSE(box.isEmpty());
    EXPECT_EQ(box.x(), 10);
    EXPECT_EQ(box.width(), 95);
    EXPECT_EQ(box.height(), QFontMetrics(key->font()).height() + 2);
    EXPECT_GT(box.y(), 25 - box.height());
    EXPECT_LT(box.y() + box.height(), 48);
    const int l = box.x(), t = box.y(), r = box.x() + box.width(), b = box.y() + box.height();
    ExpectProbes(image, {
                            {"box fill", l + 2, t + 2, Rgb(237, 233, 220)},
                            {"box top", l + 5, t, Rgb(162, 159, 150)},
                            {"box left", l, t + 3, Rgb(162, 159, 150)},
                            {"box bottom", l + 5, b - 1, Rgb(255, 255, 255)},
                            {"box right", r - 1, t + 3, Rgb(255, 255, 255)},
                        });
}

TEST_F(KavPaintTest, SelectedPressedAndMarkedKeys)
{
    TKavSpeedButton* key = MakeKey("Lin Freq", "");
    key->SetSelected(true); // 60 % of the face: 129, 127, 120, a dark face
    QImage image = Render(key);
    EXPECT_EQ(PixelAt(image, 3, 16), Rgb(116, 114, 108)); // 90 % of the selected face
    EXPECT_TRUE(key->ValueRect().isEmpty());

    key->SetSelected(false);
    key->SetRadioItem(true);
    key->SetChecked(true); // bullet on a bright face: dark, 8 x 8 at x 4, y 21
    image = Render(key);
    EXPECT_EQ(PixelAt(image, 7, 24), Rgb(73, 73, 70));

    TKavSpeedButton* dark = MakeKey("Hold", "");
    dark->SetColor(Rgb(130, 127, 120));
    dark->SetChecked(true); // a check mark on a dark face: bright, 7 x 14 at x 4, y 18
    image = Render(dark);
    EXPECT_EQ(PixelAt(image, 4, 27), Rgb(225, 225, 223));

    // A key that opens a page: an embossed triangle, tip at 115 - 2 - 3, fill 108 %.
    TKavSpeedButton* link = MakeKey("Sweep Type", "");
    TKavButtonBar page;
    link->SetLink(&page);
    image = Render(link);
    EXPECT_EQ(PixelAt(image, 107, 25), Rgb(233, 228, 216));

    // Pressed, the lit and shaded frame lines change places (the press
    // also selects the key: face 129, 127, 120).
    QTest::mousePress(dark, Qt::LeftButton);
    image = Render(dark);
    EXPECT_EQ(PixelAt(image, 1, 25), Rgb(90, 88, 84));      // 70 %
    EXPECT_EQ(PixelAt(image, 113, 25), Rgb(161, 158, 150)); // 125 %
    QTest::mouseRelease(dark, Qt::LeftButton);
}

TEST_F(KavPaintTest, TextColourFollowsTheFace)
{
    // The darkest and the brightest pixel of the caption area.
    auto extremes = [](const QImage& image, QRect area) {
        int darkest = 255, brightest = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                const int level = (c.red() + c.green() + c.blue()) / 3;
                darkest = std::min(darkest, level);
                brightest = std::max(brightest, level);
            }
        return std::pair{darkest, brightest};
    };
    const QRect captionArea(10, 5, 95, 40);
    TKavSpeedButton* bright = MakeKey("Center", "");
    EXPECT_LT(extremes(Render(bright), captionArea).first, 40); // black text

    bright->SetEnabled(false);
    const auto [disabledDark, disabledBright] = extremes(Render(bright), captionArea);
    EXPECT_GE(disabledDark, 110); // grey text, nothing near black
    EXPECT_LT(disabledDark, 160);

    TKavSpeedButton* dark = MakeKey("Center", "");
    dark->SetColor(Rgb(130, 127, 120));
    EXPECT_GT(extremes(Render(dark), captionArea).second, 230); // white text
}

TEST_F(KavPaintTest, SeparatorBandsAndTheirSuppression)
{
    TKavSpeedButton* key = MakeKey("Display", "");
    key->SetBreak(TBreakType::btTop);
    // Rows 2 and 3 of a 4-pixel band in 112, 128, 192 show at the top:
    // its shaded line (70 %), then its rounded frame (40 %).
    QImage image = Render(key);
    ExpectProbes(image, {
                            {"band shaded line", 57, 0, Rgb(78, 89, 134)},
                            {"band frame", 57, 1, Rgb(44, 51, 76)},
                            {"face moved 2 down", 57, 2, Rgb(86, 84, 80)},
                            {"no band at the bottom", 57, 49, Rgb(86, 84, 80)},
                        });
    key->SetBreakHide(TBreakType::btTop);
    image = Render(key);
    EXPECT_EQ(PixelAt(image, 57, 0), Rgb(86, 84, 80));

    key->SetBreak(TBreakType::btBottom);
    key->SetBreakHide(TBreakType::btNone);
    // Rows 0 and 1 of the band show at the bottom: its rounded frame (40 %),
    // then its lit line (125 %).
    image = Render(key);
    ExpectProbes(image, {
                            {"face from the top", 57, 0, Rgb(86, 84, 80)},
                            {"face ends 2 higher", 57, 47, Rgb(86, 84, 80)},
                            {"band frame", 57, 48, Rgb(44, 51, 76)},
                            {"band lit line", 57, 49, Rgb(140, 160, 240)},
                        });
}

TEST_F(KavPaintTest, CaptionsAreCutByCharacterUnlessWrapped)
{
    for (const QString& caption : {QString("Statistic Start Frequency"), QString("Выходная мощность генератора")}) {
        SCOPED_TRACE(caption.toStdString());
        TKavPaintParams p;
        p.Width = 115;
        p.Height = 50;
        p.Caption = caption;
        p.Font = QApplication::font();
        const QFontMetrics metrics(p.Font);
        const TKavTextLayout cut = KavLayoutTexts(p);
        ASSERT_LT(cut.Caption.size(), caption.size());
        EXPECT_TRUE(caption.startsWith(cut.Caption));
        EXPECT_LE(metrics.horizontalAdvance(cut.Caption), cut.CaptionBox.width());
        EXPECT_GT(metrics.horizontalAdvance(caption.left(cut.Caption.size() + 1)), cut.CaptionBox.width());

        p.WordWrap = true;
        const TKavTextLayout wrapped = KavLayoutTexts(p);
        EXPECT_EQ(wrapped.Caption, caption);
        EXPECT_GT(wrapped.CaptionBox.height(), metrics.height());
        EXPECT_EQ(cut.CaptionBox.width(), 115 - 2 * 6);
        EXPECT_EQ(wrapped.CaptionBox.width(), 115 - 2 * 10); // word wrap narrows like a mark
    }
}

TEST_F(KavPaintTest, TitleKeyFollowsTheFocus)
{
    test::SoftKeyColumn column({{"bbMain", "Main Menu", nullptr, {{"Stimulus"}}},
                                {"bbStimulus", "Stimulus", "bbMain", {{"Start"}}}},
                               300);
    ASSERT_TRUE(column.ShowActive());
    TKavButtonBar* page = column.Page("bbStimulus");
    page->SetTopmost(true);
    ASSERT_TRUE(page->TopButton()->hasFocus());
    // Focus colour 96, 112, 160 at 90 %; the back triangle at the left.
    QImage image = Render(page->TopButton());
    EXPECT_EQ(PixelAt(image, 110, 16), Rgb(86, 100, 144));
    EXPECT_EQ(PixelAt(image, 8, 25), Rgb(103, 120, 172)); // 108 % inside the triangle

    column.Page("bbMain")->SetTopmost(true);
    image = Render(page->TopButton());
    EXPECT_EQ(PixelAt(image, 110, 16), Rgb(117, 114, 108)); // 90 % of 130, 127, 120
}

TEST(DrawTransparent, KeysOutTheBottomLeftColourOfOpaqueBitmapsOnly)
{
    test::EnsureQApplication();
    // Black outline on a white box: the bottom-left pixel is black.
    auto picture = [](QImage::Format format) {
        QImage image(4, 4, format);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(Qt::black);
        painter.drawRect(0, 0, 3, 3);
        return image;
    };
    const struct {
        const char* what;
        QImage::Format format;
        TColor outline;
    } cases[] = {
        {"opaque bitmap: black is its transparent colour", QImage::Format_RGB32, Rgb(255, 0, 0)},
        {"picture with alpha: its opaque black stays", QImage::Format_ARGB32, Rgb(0, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QImage target(4, 4, QImage::Format_RGB32);
        target.fill(Qt::red);
        {
            QPainter painter(&target);
            DrawTransparent(painter, 0, 0, picture(c.format));
        }
        EXPECT_EQ(PixelAt(target, 0, 3), c.outline);
        EXPECT_EQ(PixelAt(target, 1, 1), Rgb(255, 255, 255));
    }
}

} // namespace
} // namespace zl
