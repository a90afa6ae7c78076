/*
 * Checks the texts that describe a channel's sweep and where they are drawn. ComposeAnnotations
 * first turns a TRange, and optionally a time domain description, into numbered text slots;
 * DrawStatusLine then lays those slots out around the plot and records a rectangle for each
 * clickable one. The fixture keeps both arrays between calls, so a test composes after changing
 * the range and draws after composing. An empty rectangle means that a text is not shown or not
 * clickable.
 */
#include "display/LangModule.h"
#include "display/plane/ChannelAnnotations.h"
#include "model/MeasureUnits.h"
#include "model/Range.h"
#include "platform/NumberText.h"
#include "tests/display/plane/PainterFixture.h"

namespace zl {
namespace {

struct ChannelAnnotationsTest : test::PainterFixture {
    FOwned<TRange> range = CreateOwned<TRange>(nullptr);
    TAnnotationTexts texts;
    TChannelHotTexts hot;

    void Compose(const TTimeAnnotation* time = nullptr) { ComposeAnnotations(texts, "Filter", *range, time); }

    // Draws the status line into a grid from x = 16 to `right`.
    void DrawWithRight(int32_t right, bool caption = false, bool transform = false)
    {
        // Clearing first means that a text search finds what this call drew, not leftovers from a
        // wider or narrower pass.
        canvas.Clear();
        painter.PlotRect = {16, 40, right, 600};
        // The 700 is the bottom edge of the status line: its texts start one line height above it.
        DrawStatusLine(painter, texts, hot, *range, {caption, transform, 700});
    }

    // How many middle texts the line shows: sweep type, points, IF
    // bandwidth, power, then the averaging progress.
    int MiddleShown() const
    {
        // Slots 3 to 6 have rectangles that are empty when dropped. The averaging progress has
        // none, so it is found by its text, and this count is right only while the range reads 3
        // of 10.
        int shown = 0;
        for (int i = 3; i <= 6; ++i)
            shown += hot[i].Rect.IsEmpty() ? 0 : 1;
        return shown + (canvas.FindText("3/10") ? 1 : 0);
    }
};

TEST_F(ChannelAnnotationsTest, LinearSweepTexts)
{
    Compose();
    EXPECT_EQ(texts[20], "Filter");
    EXPECT_EQ(texts[5], "Start");
    EXPECT_EQ(texts[6], "Stop");
    EXPECT_EQ(texts[7], "300 kHz");
    EXPECT_EQ(texts[8], "1.3 GHz");
    EXPECT_EQ(texts[9], "Lin");
    EXPECT_EQ(texts[21], "201");
    EXPECT_EQ(texts[22], "10 kHz");
    EXPECT_EQ(texts[23], "-10 dBm");

    range->SetStartFrequency(100);
    range->SetStopFrequency(200);
    // The centre of 100 to 200 is already 150, so the sweep stays the same; setting it is what
    // turns the labels to centre and span.
    range->SetCenterFrequency(150);
    Compose();
    EXPECT_EQ(texts[5], "Center");
    EXPECT_EQ(texts[6], "Span");
    EXPECT_EQ(texts[7], "150 MHz");
    EXPECT_EQ(texts[8], "100 MHz");
}

TEST_F(ChannelAnnotationsTest, SegmentAndPowerSweepTexts)
{
    range->SetSweepType(kSweepSegm);
    // With power and bandwidth taken from the segment list there is no single value to show, so
    // both slots become empty.
    range->SetSegmentListPower(true);
    range->SetSegmentListIFBW(true);
    Compose();
    EXPECT_EQ(texts[9], "Seg");
    EXPECT_EQ(texts[7], "300 kHz");
    EXPECT_EQ(texts[21], FormatInt(range->GetSegmentTotalPoints()));
    EXPECT_EQ(texts[22], "");
    EXPECT_EQ(texts[23], "");

    range->SetSweepType(kSweepPow);
    range->SetStartPower(-20);
    range->SetStopPower(0);
    Compose();
    EXPECT_EQ(texts[9], "Pow");
    EXPECT_EQ(texts[7], "-20 dBm");
    EXPECT_EQ(texts[8], "0 dBm");
    EXPECT_EQ(texts[23], "650.15 MHz");
    EXPECT_EQ(texts[21], "201");
    // Moving the centre keeps the span: -20 to 0 dBm spans 20 dB, and that figure now stands in
    // the right slot.
    range->SetCenterPower(-15);
    Compose();
    EXPECT_EQ(texts[5], "Center");
    EXPECT_EQ(texts[7], "-15 dBm");
    EXPECT_EQ(texts[8], "20 dBm");
}

TEST_F(ChannelAnnotationsTest, TimeDomainAndPortTexts)
{
    // The first field selects centre and span labels, then come the left and right values, the
    // unit system (0 seconds, 1 metres, 2 feet) and the transform type (0 bandpass, 1 lowpass
    // impulse, 2 lowpass step).
    TTimeAnnotation time{false, 10, 25.5, 0, 1};
    Compose(&time);
    EXPECT_EQ(texts[0], "Start");
    EXPECT_EQ(texts[1], "Stop");
    EXPECT_EQ(texts[2], "10 ns");
    EXPECT_EQ(texts[3], "25.5 ns");
    EXPECT_EQ(texts[4], "Lowpass Impulse");
    time = {true, 1.5, 0.25, 1, 2};
    Compose(&time);
    EXPECT_EQ(texts[0], "Center");
    EXPECT_EQ(texts[2], "1.5 m");
    EXPECT_EQ(texts[3], "25 cm");
    EXPECT_EQ(texts[4], "Lowpass Step");
    time = {false, 0.5, 2, 2, 0};
    Compose(&time);
    EXPECT_EQ(texts[2], "6 in");
    EXPECT_EQ(texts[3], "2 ft");
    EXPECT_EQ(texts[4], "Bandpass");
    time.MetricSystem = 7;
    // The value is changed together with the unit so that a rewritten slot would show.
    time.LeftValue = 99;
    Compose(&time);
    EXPECT_EQ(texts[2], "6 in"); // an unknown unit keeps the last text

    range->SetFOMState(true);
    range->SetFOMAdjust(true);
    range->SetFOMAdjPort(1);
    range->SetFOMAdjValue(1, 0.000123);
    Compose();
    EXPECT_EQ(texts[10], "Port1:");
    EXPECT_EQ(texts[11], "Port2:");
    EXPECT_EQ(texts[14], "300 kHz");
    // Ports are counted from 0 here, so index 1 is the one labelled Port2. The range works in
    // megahertz and the formatter in hertz, hence the factor.
    double port2Stop = range->FOMPortFrequency(1, 1300) * 1e6;
    unsigned unit = 0;
    EXPECT_EQ(texts[17], FormatWithUnit(port2Stop, unit, FrequencyUnits, true));
    EXPECT_EQ(texts[18], "Adjust");
    EXPECT_EQ(texts[19], "123 Hz");
}

TEST_F(ChannelAnnotationsTest, RussianTextsFollowTheLanguageFlag)
{
    TLangModule russian;
    russian.UseEnglish = false;
    TLangModule* saved = LangModule;
    LangModule = &russian;
    Compose();
    // The global pointer must be put back before the local module goes out of scope, or later
    // tests would use a dangling pointer. The composed texts stay Russian.
    LangModule = saved;
    EXPECT_EQ(texts[5], "Старт");
    EXPECT_EQ(texts[8], "1.3 ГГц");
    EXPECT_EQ(texts[9], "Лин");
}

TEST_F(ChannelAnnotationsTest, MiddleTextsDropFromTheAveragingBackward)
{
    range->SetAverageEnabled(true);
    range->SetAverageCount(3);
    Compose();
    std::vector<int> sequence;
    // The grid shrinks one pixel at a time and only changes of the count are recorded, so the
    // expected list proves that texts go one by one and that none comes back at a smaller width.
    for (int32_t right = 900; right >= 150; --right) {
        DrawWithRight(right);
        const int shown = MiddleShown();
        if (sequence.empty() || sequence.back() != shown)
            sequence.push_back(shown);
    }
    EXPECT_EQ(sequence, (std::vector<int>{5, 4, 3, 2, 1, 0}));

    // Wide: equal gaps from the left value to the right label.
    DrawWithRight(900);
    const TCanvasOp* average = canvas.FindText("3/10");
    ASSERT_NE(average, nullptr);
    const int32_t w = painter.CharWidth;
    // The edges alternate between the end of one text and the start of the next, so each pair
    // encloses one gap. One character width is added after the left value.
    const int32_t edges[] = {hot[2].Rect.Right + w, hot[3].Rect.Left, hot[3].Rect.Right, hot[4].Rect.Left,
                             hot[4].Rect.Right, hot[5].Rect.Left, hot[5].Rect.Right, hot[6].Rect.Left,
                             hot[6].Rect.Right, average->Points[0].X};
    const int32_t gap = edges[1] - edges[0];
    for (int i = 2; i < 10; i += 2)
        EXPECT_EQ(edges[i + 1] - edges[i], gap) << i;
    // The last gap takes up what whole-pixel division leaves over, so it may differ by a few
    // pixels.
    const int32_t lastGap = hot[7].Rect.Left - w - (average->Points[0].X + canvas.TextWidth("3/10"));
    EXPECT_NEAR(lastGap, gap, 3);
    EXPECT_EQ(hot[8].Rect.Right, 900);
    EXPECT_EQ(hot[8].Rect.Top, 700 - painter.LineHeight);
}

TEST_F(ChannelAnnotationsTest, CaptionIsCutToTheGridAndClickableOnlyWhenShown)
{
    ComposeAnnotations(texts, std::string(200, 'x'), *range, nullptr);
    DrawWithRight(16 + 700, true);
    const TCanvasOp caption = Texts()[0];
    EXPECT_EQ(caption.Text, std::string(100, 'x'));
    EXPECT_EQ(caption.Points[0], (TPoint{16, 1}));
    // The clickable area covers the full grid width, from 16 to 716, whatever the length of the
    // caption.
    EXPECT_EQ(hot[0].Rect, (TRect{16, 1, 716, 1 + painter.LineHeight}));

    // The rectangle from the previous draw has to be emptied, or a click would still hit a hidden
    // caption.
    DrawWithRight(16 + 700, false);
    EXPECT_TRUE(hot[0].Rect.IsEmpty());
    EXPECT_EQ(canvas.FindText(std::string(100, 'x')), nullptr);
}

TEST_F(ChannelAnnotationsTest, TimeDomainLineAndPortLinesHaveTheirPlaces)
{
    const TTimeAnnotation time{false, 10, 25.5, 0, 0};
    range->SetFOMState(true);
    range->SetFOMAdjust(true);
    Compose(&time);
    DrawWithRight(900, false, true);
    const int h = painter.LineHeight;
    // The time domain line lies one line height above the sweep line, which starts at 700 - h.
    EXPECT_EQ(hot[9].Rect.Top, 700 - 2 * h);
    EXPECT_EQ(hot[13].Rect.Right, 900);
    EXPECT_FALSE(hot[11].Rect.IsEmpty());
    const TCanvasOp* port1 = canvas.FindText("Port1: Start 300 kHz");
    ASSERT_NE(port1, nullptr);
    EXPECT_EQ(port1->Points[0], (TPoint{16, 600 + h}));
    const TCanvasOp* port2 = canvas.FindText("Port2: Start 300 kHz");
    ASSERT_NE(port2, nullptr);
    EXPECT_EQ(port2->Points[0], (TPoint{16, 600 + 2 * h}));
    const TCanvasOp* adjust = canvas.FindText("Adjust 0 Hz");
    ASSERT_NE(adjust, nullptr);
    EXPECT_EQ(adjust->Points[0].Y, 600 + h); // on the line of port 1, the adjusted one

    // Without the transform the time texts are not drawn and not clickable.
    DrawWithRight(900, false, false);
    // The slots still hold the composed time texts, so the transform flag alone decides whether
    // they appear.
    for (int i = 9; i <= 13; ++i)
        EXPECT_TRUE(hot[i].Rect.IsEmpty()) << i;
}

} // namespace
} // namespace zl
