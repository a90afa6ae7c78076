#include "ui/PageLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace zl {
namespace {

// A4 at 600 dpi with a printable area offset from the paper's corner.
constexpr PrinterCaps kA4{4800, 6600, 210, 297, 600, 600, 100, 150};
// The same page with half the horizontal resolution.
constexpr PrinterCaps kA4Coarse{2400, 6600, 210, 297, 300, 600, 100, 150};

TEST(PageLayoutTest, PreviewPageAtEachZoom)
{
    const PreviewBox box{800, 600, 820, 17, 96};
    struct Case {
        PrinterCaps caps;
        int zoom;
        PreviewPage page;
    };
    const Case cases[] = {
        // Fixed zooms: the printer's page at the screen's resolution, the
        // height from the paper's proportion; centred, at least 8 in.
        {kA4, 0, {{8, 8, 1536, 2172}, 1552, 2188}},
        {kA4, 1, {{8, 8, 1152, 1629}, 1168, 1645}},
        {kA4, 2, {{16, 8, 768, 1086}, 784, 1102}},
        {kA4, 3, {{112, 8, 576, 814}, 592, 830}},
        {kA4, 4, {{208, 28, 384, 543}, 400, 559}},
        {kA4Coarse, 2, {{16, 8, 768, 1086}, 784, 1102}},
        // Page Width: the box's width less the scroll bar, scrolled vertically only.
        {kA4, kZoomPageWidth, {{8, 8, 783, 1107}, 0, 1123}},
        // Full Page: the client height, no scrolling.
        {kA4, kZoomFullPage, {{194, 8, 412, 584}, 0, 0}},
        // An unknown index shows 100%.
        {kA4, 9, {{16, 8, 768, 1086}, 784, 1102}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LayoutPreviewPage(c.caps, c.zoom, box), c.page) << "zoom " << c.zoom;
}

TEST(PageLayoutTest, FullPageOnANarrowBoxIsLimitedByTheWidth)
{
    const PreviewBox narrow{300, 600, 320, 17, 96};
    EXPECT_EQ(LayoutPreviewPage(kA4, kZoomFullPage, narrow), (PreviewPage{{8, 99, 284, 401}, 0, 0}));
    // Landscape paper on a tall box: the same rule, the other way round.
    const PrinterCaps landscape{6600, 4800, 297, 210, 600, 600, 150, 100};
    EXPECT_EQ(LayoutPreviewPage(landscape, kZoomFullPage, narrow), (PreviewPage{{8, 200, 284, 200}, 0, 0}));
}

TEST(PageLayoutTest, UnusableCapsOrATinyBoxGiveNoPage)
{
    const PreviewBox box{800, 600, 820, 17, 96};
    PrinterCaps noDpi = kA4;
    noDpi.dpiX = 0;
    PrinterCaps noPaper = kA4;
    noPaper.paperWidthMm = 0;
    for (const PrinterCaps& caps : {noDpi, noPaper, PrinterCaps{}})
        for (int zoom = 0; zoom < kZoomCount; ++zoom) {
            const PreviewPage page = LayoutPreviewPage(caps, zoom, box);
            EXPECT_EQ(page.panel.width, 0);
            EXPECT_EQ(page.panel.height, 0);
        }
    const PreviewPage tiny = LayoutPreviewPage(kA4, kZoomFullPage, PreviewBox{10, 10, 10, 17, 96});
    EXPECT_EQ(tiny, (PreviewPage{{8, 8, 0, 0}, 0, 0}));
}

TEST(PageLayoutTest, PrintedPictureFitsTheMarginsAndKeepsItsProportions)
{
    const PageMargins tenMm;
    struct Case {
        int width, height;
        PixelRect place;
    };
    const Case cases[] = {
        {1920, 1080, {236, 236, 4328, 2435}}, // wide: fitted to the width
        {1000, 3000, {236, 236, 2043, 6128}}, // tall: fitted to the height
        {1, 1, {236, 236, 4328, 4328}},
    };
    for (const Case& c : cases) {
        const auto place = PrintPicturePlace(kA4, tenMm, c.width, c.height);
        ASSERT_TRUE(place) << c.width << "x" << c.height;
        EXPECT_EQ(*place, c.place);
        EXPECT_NEAR(static_cast<double>(place->width) / place->height, static_cast<double>(c.width) / c.height, 1e-3);
    }
    // Margins differ per side; the offset is the left and top margin.
    const auto uneven = PrintPicturePlace(kA4, {5, 20, 30, 0}, 1920, 1080);
    ASSERT_TRUE(uneven);
    EXPECT_EQ(*uneven, (PixelRect{118, 709, 4210, 2368}));
}

TEST(PageLayoutTest, NothingIsPrintedWithoutRoomOrPicture)
{
    EXPECT_FALSE(PrintPicturePlace(kA4, {}, 0, 0));
    EXPECT_FALSE(PrintPicturePlace(kA4, {}, 1920, 0));
    EXPECT_FALSE(PrintPicturePlace(kA4, {110, 110, 10, 10}, 1920, 1080)); // the width is used up
    EXPECT_FALSE(PrintPicturePlace(kA4, {10, 10, 2000, 10}, 1920, 1080));
    EXPECT_FALSE(PrintPicturePlace(kA4, {2147483647, 2147483647, 10, 10}, 1920, 1080));
    EXPECT_FALSE(PrintPicturePlace(PrinterCaps{}, {}, 1920, 1080));
}

TEST(PageLayoutTest, PreviewDrawsThePictureInsideTheScaledMargins)
{
    const PageMargins tenMm;
    // The page shown at its full size at 96 dpi, and at half of it.
    EXPECT_EQ(PreviewPicturePlace(kA4, tenMm, 768, 1056, 96, 96, 96, 1920, 1080), (PixelRect{38, 38, 692, 389}));
    EXPECT_EQ(PreviewPicturePlace(kA4, tenMm, 384, 528, 96, 96, 96, 1920, 1080), (PixelRect{19, 19, 346, 195}));
    // A tall picture is fitted to the height.
    EXPECT_EQ(PreviewPicturePlace(kA4, tenMm, 768, 1056, 96, 96, 96, 1000, 3000), (PixelRect{38, 38, 327, 980}));
    EXPECT_FALSE(PreviewPicturePlace(kA4, tenMm, 768, 1056, 96, 96, 96, 0, 0));
    EXPECT_FALSE(PreviewPicturePlace(kA4, {200, 200, 10, 10}, 768, 1056, 96, 96, 96, 1920, 1080));
    EXPECT_FALSE(PreviewPicturePlace(kA4, tenMm, 0, 0, 96, 96, 96, 1920, 1080));
}

TEST(PageLayoutTest, MarginMinimaComeFromTheOffsetOfTheirAxis)
{
    EXPECT_EQ(MinimumMarginMm(kA4, true), 4);  // 100 px at 600 dpi
    EXPECT_EQ(MinimumMarginMm(kA4, false), 6); // 150 px at 600 dpi
    EXPECT_EQ(MinimumMarginMm(kA4Coarse, true), 8);
    EXPECT_EQ(MinimumMarginMm(PrinterCaps{}, true), 0);
}

TEST(PageLayoutTest, MarginTextsAreRaisedToTheMinimumOrUndone)
{
    struct Case {
        const char* text;
        const char* result;
    };
    const Case cases[] = {
        {"25", "25"}, {"0", "4"},    {"-5", "4"},  {" 12 ", "12"}, {"+7", "7"},
        {"abc", "10"}, {"12mm", "10"}, {"", "10"}, {"99999999999", "10"}, {"1.5", "10"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckMarginText(c.text, "10", 4, 150), c.result) << '"' << c.text << '"';
    // A margin past its maximum is lowered to it; a maximum under the minimum yields.
    EXPECT_EQ(CheckMarginText("99999", "10", 4, 150), "150");
    EXPECT_EQ(CheckMarginText("151", "10", 4, 150), "150");
    EXPECT_EQ(CheckMarginText("99999", "10", 4, 2), "4");
}

// Whatever is typed, the margins of an axis leave room for the picture: the
// printable extent (203 mm across, 279 mm down on kA4) less 25 mm.
TEST(PageLayoutTest, MarginsLeaveRoomForThePictureOnEachAxis)
{
    struct Case {
        PrinterCaps caps;
        bool horizontal;
        int opposite;
        int maximum;
    };
    const Case cases[] = {
        {kA4, true, 10, 168},  {kA4, true, 4, 174},  {kA4, false, 10, 244},
        {kA4Coarse, true, 10, 168},
        // An opposite margin below the minimum counts as the minimum; one
        // that takes everything leaves only the minimum.
        {kA4, true, -50, 174}, {kA4, true, 99999, 4},
        // Without a usable page there is nothing to hold the margin to.
        {PrinterCaps{}, true, 10, 2147483647},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MaximumMarginMm(c.caps, c.horizontal, c.opposite), c.maximum)
            << c.horizontal << " beside " << c.opposite;

    // Held in the order of the page setup, each margin against the other's
    // value so far; the page always prints and previews the picture then.
    const PageMargins typed[] = {{99999, 10, 10, 10}, {10, 99999, 99999, 10}, {99999, 99999, 99999, 99999},
                                 {0, -3, 0, 0}, {2147483647, 2147483647, 2147483647, 2147483647}};
    for (const PageMargins& t : typed) {
        const PageMargins m = FitMargins(kA4, t);
        SCOPED_TRACE(testing::Message() << m.left << " " << m.right << " " << m.top << " " << m.bottom);
        EXPECT_GE(m.left, 4);
        EXPECT_GE(m.right, 4);
        EXPECT_GE(m.top, 6);
        EXPECT_GE(m.bottom, 6);
        const auto printed = PrintPicturePlace(kA4, m, 1920, 1080);
        ASSERT_TRUE(printed);
        EXPECT_GE(printed->width, 590); // 25 mm at 600 dpi
        EXPECT_LE(printed->left + printed->width, kA4.pageWidth);
        EXPECT_TRUE(PreviewPicturePlace(kA4, m, 768, 1056, 96, 96, 96, 1920, 1080));
    }
    EXPECT_EQ(FitMargins(kA4, {99999, 10, 10, 10}).left, 168);
    EXPECT_EQ(FitMargins(kA4, {12, 15, 20, 25}).right, 15); // within bounds nothing moves
}

TEST(PageLayoutTest, PreviewKeysScrollWithinTheRanges)
{
    const ScrollState start{50, 100, 800, 1200, 300, 400, 8, 8};
    struct Case {
        PreviewKey key;
        bool ctrl;
        int h, v;
    };
    const Case cases[] = {
        {PreviewKey::PageUp, false, 50, 0},   {PreviewKey::PageUp, true, 50, 0},
        {PreviewKey::PageDown, false, 50, 492}, {PreviewKey::PageDown, true, 50, 800},
        {PreviewKey::End, false, 500, 100},   {PreviewKey::End, true, 500, 800},
        {PreviewKey::Home, false, 0, 100},    {PreviewKey::Home, true, 0, 0},
        {PreviewKey::Left, false, 42, 100},   {PreviewKey::Left, true, 0, 100},
        {PreviewKey::Right, false, 58, 100},  {PreviewKey::Right, true, 342, 100},
        {PreviewKey::Up, false, 50, 92},      {PreviewKey::Up, true, 50, 92},
        {PreviewKey::Down, false, 50, 108},   {PreviewKey::Down, true, 50, 108},
    };
    for (const Case& c : cases) {
        const ScrollState after = ScrollPreview(start, c.key, c.ctrl);
        EXPECT_EQ(after.hPos, c.h) << static_cast<int>(c.key) << " ctrl " << c.ctrl;
        EXPECT_EQ(after.vPos, c.v) << static_cast<int>(c.key) << " ctrl " << c.ctrl;
    }
}

} // namespace
} // namespace zl
