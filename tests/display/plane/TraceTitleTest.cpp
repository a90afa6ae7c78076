/*
 * Checks the texts around a plot that belong to one trace: tag group, title line, number beside
 * the curve and reference arrows. Title data goes in, and besides drawing, the title and arrow
 * functions record the rectangles of their texts and arrows in a shared structure. The tests
 * compare these rectangles with the recorded drawing, since each title part starts where the
 * previous one ended plus one blank. Positions assume the fixture's font, 7 pixels per character
 * and 13 high.
 */
#include "display/plane/TraceTitle.h"
#include "tests/display/plane/PainterFixture.h"

namespace zl {
namespace {

struct TraceTitleTest : test::PainterFixture {
    // Output of the drawing calls. The test framework builds a new fixture for each test, so no
    // rectangle carries over from another one.
    TTraceHotTexts hot;

    TTitleLine Title() const
    {
        TTitleLine title;
        // Trace numbers count from zero: 1 is shown as "Tr2" and takes the second title line.
        title.Number = 1;
        title.ShowCaption = true;
        title.MeasMode = "S21";
        title.FormatName = "Log Mag";
        title.ScaleDiv = 10;
        title.RefValue = -20;
        title.ResponseUnit = "dB";
        title.Tags = "Del Smo D/M";
        title.MemoryCount = 1;
        return title;
    }

    std::string Line() const
    {
        // Joins the texts in drawing order, so one string comparison covers content, order and
        // absence of parts.
        std::string line;
        for (const TCanvasOp& op : Texts())
            line += (line.empty() ? "" : "|") + op.Text;
        return line;
    }
};

TEST(TagGroupTest, CollectsTheTagsThatHoldInOrder)
{
    struct Case {
        const char* name;
        TTraceTags tags;
        const char* group;
    };
    TTraceTags all;
    all.Gating = all.Delay = all.Smoothing = all.PhaseOffset = true;
    all.Conversion = "Zr";
    all.Calibration = "F1";
    all.Embedding = all.Deembedding = all.ZConversion = true;
    all.DataMath = "D/M";
    TTraceTags smoothing;
    smoothing.Smoothing = true;
    TTraceTags gating;
    gating.Gating = true;
    const Case cases[] = {
        {"none", {}, ""},
        {"gating", gating, "Gat"},
        {"smoothing alone has no leading blank", smoothing, "Smo"},
        {"everything", all, "Gat Del Smo PhO Zr F1 Emb Dmb Z0 D/M"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ComposeTagGroup(c.tags), c.group);
    }
}

TEST(TitleTextsTest, ScaleAndReferenceKeepOneToFourDecimals)
{
    EXPECT_EQ(ScaleText(10, "dB"), "10.0 dB/");
    EXPECT_EQ(ScaleText(0.25, "dB"), "0.25 dB/");
    // 0.00125 needs five decimals and is rounded to four.
    EXPECT_EQ(ScaleText(0.00125, "U"), "0.0013 U/");
    EXPECT_EQ(RefText(-20, "dB"), "-20.0 dB");
    // The blank before the unit stays even when the unit is empty.
    EXPECT_EQ(RefText(1, ""), "1.0 ");
}

TEST_F(TraceTitleTest, TitleLineReadsLeftToRightWithItsHotTexts)
{
    DrawTitleLine(painter, Title(), hot);
    EXPECT_EQ(Line(), "Tr2|S21|Log Mag|10.0 dB/|-20.0 dB|[Del Smo D/M]|Mem [1]");
    const int32_t y = 2 * 14 + 1; // under the caption and trace 1's line
    const auto texts = Texts();
    EXPECT_EQ(texts[0].Points[0], (TPoint{100, y}));
    // "Tr2" takes 21 pixels and the blank 7, so the parameter text runs from 128 to 149. The later
    // parts chain on from its right edge in the same way.
    EXPECT_EQ(hot.ParamHot.Rect, (TRect{100 + 21 + 7, y, 100 + 21 + 7 + 21, y + 13}));
    EXPECT_EQ(hot.FormatHot.Rect.Left, hot.ParamHot.Rect.Right + 7);
    EXPECT_EQ(hot.ScaleHot.Rect.Left, hot.FormatHot.Rect.Right + 7);
    EXPECT_EQ(hot.RefHot.Rect.Left, hot.ScaleHot.Rect.Right + 7);
    EXPECT_EQ(texts[5].Points[0].X, hot.RefHot.Rect.Right + 7);
    // The tags with their brackets are 13 characters, from 338 to 429. The title rectangle adds
    // one blank and ends at 436; it is a full line of 14 high, one more than the text.
    EXPECT_EQ(hot.TitleRect, (TRect{100, y, texts[5].Points[0].X + 13 * 7 + 7, y + 14}));
    EXPECT_EQ(texts[6].Points[0].X, 700 - 7 * 7); // right-aligned at the grid's edge
    // An inactive trace writes in its colour on the background.
    for (const TCanvasOp& op : texts) {
        EXPECT_EQ(op.Font.Color, view.GetMainColor(1));
        EXPECT_EQ(op.Brush.Color, view.GetBackgroundColor());
    }
}

TEST_F(TraceTitleTest, ActiveTraceShowsItsNameAsAFilledBox)
{
    TTitleLine title = Title();
    title.Active = true;
    DrawTitleLine(painter, title, hot);
    const auto texts = Texts();
    // The active name swaps text and background colours. The parameter text after it must return
    // to the trace's own colour.
    EXPECT_EQ(texts[0].Font.Color, view.GetBackgroundColor());
    EXPECT_EQ(texts[0].Brush.Color, view.GetMainColor(1));
    EXPECT_EQ(texts[1].Font.Color, view.GetMainColor(1));

    canvas.Clear();
    DrawCurveNumber(painter, 1, true, 300);
    const auto number = Texts();
    ASSERT_EQ(number.size(), 1u);
    EXPECT_EQ(number[0].Text, "2");
    // Placed 8 pixels right of the plot and centred on the given y by half the line height.
    EXPECT_EQ(number[0].Points[0], (TPoint{700 + 8, 300 - 7}));
    EXPECT_EQ(number[0].Brush.Color, view.GetMainColor(1));
}

TEST_F(TraceTitleTest, NoTagsNoBracketsAndNoRoomNoMemoryTag)
{
    TTitleLine title = Title();
    title.Tags.clear();
    // The plot now ends at 366. The 49-pixel memory tag would have to start at 317, inside the
    // reference text that ends at 331, so it is left out.
    painter.PlotRect.Right = 100 + 38 * 7; // 28 pixels after the reference text
    DrawTitleLine(painter, title, hot);
    EXPECT_EQ(Line(), "Tr2|S21|Log Mag|10.0 dB/|-20.0 dB");
    // Without tags the title rectangle ends one blank after the reference text.
    EXPECT_EQ(hot.TitleRect.Right, hot.RefHot.Rect.Right + 7);
}

TEST_F(TraceTitleTest, ReferenceArrowsPointAtTheReferenceDivision)
{
    DrawReferenceArrows(painter, 5, 10, hot);
    // yr = 5 * 600 / 10 + 50; half the letter height is 6.
    EXPECT_EQ(hot.RefArrowLeftHot.Rect, (TRect{98 - 6, 344, 98, 356}));
    EXPECT_EQ(hot.RefArrowRightHot.Rect, (TRect{701, 344, 707, 356}));
    const auto lines = Lines();
    // Three lines per arrow, the left arrow first, so index 3 begins the right one. Both lines
    // checked here start at the tip.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0].Points, (std::vector<TPoint>{{98, 350}, {92, 356}}));
    EXPECT_EQ(lines[3].Points, (std::vector<TPoint>{{701, 350}, {707, 356}}));
}

} // namespace
} // namespace zl
