#include "ui/ShrinkKeepingLines.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace zl {
namespace {

constexpr uint32_t kWhite = 0xffffffff;
constexpr uint32_t kGreyLine = 0xff7f7f7f;   // the grid on paper
constexpr uint32_t kDarkPlot = 0xff0f0f0f;   // a plot's ground on screen
constexpr uint32_t kGreenLine = 0xff7fff7f;  // a light line on it

// A stripe of the picture: rows top..bottom - 1 on one ground, crossed by
// 1-pixel lines every kSpacing pixels each way.
struct Stripe {
    int top;
    int bottom;
    uint32_t ground;
    uint32_t line;
};

constexpr int kSpacing = 9;
constexpr int kFirstLine = 4;

// The stripes' lines solid, or dotted (every other pixel).
TBitmap Lined(int width, int height, const std::vector<Stripe>& stripes, bool dotted)
{
    TBitmap picture(width, height);
    for (const Stripe& s : stripes)
        for (int y = s.top; y < s.bottom; ++y)
            for (int x = 0; x < width; ++x) {
                const bool onColumn = (x - kFirstLine) % kSpacing == 0 && x >= kFirstLine;
                const bool onRow = (y - s.top - kFirstLine) % kSpacing == 0 && y - s.top >= kFirstLine;
                const bool drawn = !dotted || (onColumn ? y % 2 == 0 : x % 2 == 0);
                picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                    (onColumn || onRow) && drawn ? s.line : s.ground;
            }
    return picture;
}

// The lines of rows top..bottom - 1: where a run of columns (or rows) starts
// in which two fifths or more of the pixels have the line's colour.
struct Lines {
    std::vector<int> columns;
    std::vector<int> rows;
};

std::vector<int> RunStarts(const std::vector<bool>& marked)
{
    std::vector<int> starts;
    for (size_t i = 0; i < marked.size(); ++i)
        if (marked[i] && (i == 0 || !marked[i - 1]))
            starts.push_back(static_cast<int>(i));
    return starts;
}

Lines FindLines(const TBitmap& p, int top, int bottom, uint32_t line)
{
    std::vector<bool> columns(static_cast<size_t>(p.width));
    std::vector<bool> rows(static_cast<size_t>(p.height));
    for (int x = 0; x < p.width; ++x) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            n += p.Pixel(x, y) == line;
        columns[static_cast<size_t>(x)] = 5 * n >= 2 * (bottom - top);
    }
    for (int y = top; y < bottom; ++y) {
        int n = 0;
        for (int x = 0; x < p.width; ++x)
            n += p.Pixel(x, y) == line;
        rows[static_cast<size_t>(y)] = 5 * n >= 2 * p.width;
    }
    return {RunStarts(columns), RunStarts(rows)};
}

// Each line of the source, scaled, has its line in the result within a pixel.
void ExpectLinesAt(const std::vector<int>& found, const std::vector<int>& source, double scale)
{
    ASSERT_EQ(found.size(), source.size());
    for (size_t i = 0; i < found.size(); ++i)
        EXPECT_NEAR(found[i], source[i] * scale, 1.0) << "line " << i << " from " << source[i];
}

TEST(ShrinkKeepingLinesTest, EveryLineShowsInItsPlaceInItsOwnColour)
{
    constexpr int kWidth = 700;
    constexpr int kHeight = 500;
    const std::vector<Stripe> paper{{0, kHeight, kWhite, kGreyLine}};
    const std::vector<Stripe> screen{{0, kHeight, kDarkPlot, kGreenLine}};
    // A date line's white band over a dark plot: each keeps its lines.
    const std::vector<Stripe> banded{{0, 120, kWhite, kDarkPlot}, {120, kHeight, kDarkPlot, kGreenLine}};
    struct Case {
        const char* name;
        const std::vector<Stripe>* stripes;
        bool dotted;
        int width;
        int height;
    };
    const Case cases[] = {
        {"paper, a page at 100 %", &paper, false, 479, 342},
        {"paper, a page at 50 %", &paper, false, 239, 171},
        {"paper, dotted", &paper, true, 479, 342},
        {"paper, dotted at 50 %", &paper, true, 239, 171},
        {"screen colours", &screen, false, 479, 342},
        {"screen colours at 50 %", &screen, false, 239, 171},
        {"a band above the plot", &banded, false, 479, 342},
        {"a band above the plot at 50 %", &banded, false, 239, 171},
        {"the same size", &paper, false, kWidth, kHeight},
        {"larger", &screen, false, 1000, 714},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TBitmap source = Lined(kWidth, kHeight, *c.stripes, c.dotted);
        const TBitmap shrunk = ShrinkKeepingLines(source, c.width, c.height);
        ASSERT_EQ(shrunk.width, c.width);
        ASSERT_EQ(shrunk.height, c.height);
        const double sx = static_cast<double>(c.width) / kWidth;
        const double sy = static_cast<double>(c.height) / kHeight;
        std::set<uint32_t> colours;
        for (const Stripe& s : *c.stripes) {
            SCOPED_TRACE(s.top);
            colours.insert({s.ground, s.line});
            // The stripe's rows in the result, less the edge rows its blocks share.
            const int top = static_cast<int>(s.top * sy) + 1;
            const int bottom = static_cast<int>(s.bottom * sy) - 1;
            const Lines before = FindLines(source, s.top, s.bottom, s.line);
            const Lines after = FindLines(shrunk, top, bottom, s.line);
            ASSERT_GT(before.columns.size(), 20u);
            ExpectLinesAt(after.columns, before.columns, sx);
            std::vector<int> rowsInside;
            for (int y : before.rows)
                if (y * sy >= top && y * sy + 1 < bottom)
                    rowsInside.push_back(y);
            ASSERT_GT(rowsInside.size(), 5u);
            ExpectLinesAt(after.rows, rowsInside, sy);
        }
        // No blend of two colours: every pixel is one the source has.
        for (uint32_t pixel : shrunk.pixels)
            ASSERT_TRUE(colours.contains(pixel)) << std::hex << pixel;
        if (c.width == kWidth && c.height == kHeight) {
            EXPECT_EQ(shrunk.pixels, source.pixels);
        }
    }
}

TEST(ShrinkKeepingLinesTest, AnEmptyPictureGivesWhiteAndNoSizeNothing)
{
    EXPECT_EQ(ShrinkKeepingLines(TBitmap(), 10, 10).pixels, std::vector<uint32_t>(100, kWhite));
    EXPECT_TRUE(ShrinkKeepingLines(Lined(30, 30, {{0, 30, kWhite, kGreyLine}}, false), 0, 5).Empty());
}

} // namespace
} // namespace zl
