/*
 * Checks the figures a marker list derives from a trace: statistics, flatness, bandwidth and
 * filter data. A MarkerTrace spreads a few values evenly over 100 to 200 MHz, or over given
 * segments, so results can be worked out by hand. Statistics and flatness land in fields of the
 * list when UpdateMarkers runs, while BandwidthFigures and FilterFigures return theirs from the
 * call. The later tests cover when a range may be switched on and what happens to numbers that
 * name no marker.
 */
#include "tests/traces/MarkerTraceFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace zl {
namespace {

using test::MarkerTrace;

// Puts markers 0, 1, ... at the given stimuli.
void PlaceMarkers(MarkerTrace& t, const std::vector<double>& stimuli)
{
    // Markers are appended, so a second call on the same trace continues the numbering. The
    // numbers follow the order of the stimuli given, not the frequency.
    for (double x : stimuli)
        t.AddMarker().SetArgument(x);
}

TEST(MarkerAnalysisTest, StatisticsOverTheTraceAndBetweenMarkers)
{
    // Every point once over the whole trace.
    MarkerTrace whole({1, 2, 6});
    TMarkerList& w = whole.List();
    w.SetStatistics(true);
    w.UpdateMarkers();
    EXPECT_DOUBLE_EQ(w.Mean, 3.0);
    // The deviations from the mean 3 are -2, -1 and 3; their squares add up to 14, and the
    // division is by the count 3, not by 2.
    EXPECT_DOUBLE_EQ(w.StdDev, std::sqrt(14.0 / 3));
    EXPECT_DOUBLE_EQ(w.PeakToPeak, 5.0);

    // Points at 100, 125, 150, 175, 200 MHz.
    MarkerTrace t({1, 2, 6, 3, 5});
    TMarkerList& list = t.List();
    PlaceMarkers(t, {175.0, 125.0});
    list.SetStatistics(true);
    list.SetStatRange(true);
    ASSERT_TRUE(list.StatRange);
    // Readings off a point are interpolated: 112.5 MHz gives 1.5, halfway between 1 and 2. In the
    // last case 180 and 190 MHz read 3 + 2 * 5/25 = 3.4 and 3 + 2 * 15/25 = 4.2, and no point lies
    // between them, so the sample is just the two ends.
    struct Case {
        const char* name;
        double a, b;
        double mean, peakToPeak;
    };
    // The sample: the values at both ends and those of the points strictly between them, each once.
    for (const Case& c : {Case{"on points, swapped", 175.0, 125.0, (2 + 6 + 3) / 3.0, 4.0},
             Case{"between points", 112.5, 187.5, (1.5 + 4 + 2 + 6 + 3) / 5.0, 4.5},
             Case{"one interval", 180.0, 190.0, (3.4 + 4.2) / 2.0, 0.8}}) {
        SCOPED_TRACE(c.name);
        list.GetMarker(0)->SetArgument(c.a);
        list.GetMarker(1)->SetArgument(c.b);
        list.UpdateMarkers();
        EXPECT_NEAR(list.Mean, c.mean, 1e-12);
        EXPECT_NEAR(list.PeakToPeak, c.peakToPeak, 1e-12);
    }
    // Switched off, the results stay.
    list.SetStatistics(false);
    // This trace is flat and would give 0 if it were evaluated; the 0.8 is left from the last
    // case.
    t.Show({0, 0, 0, 0, 0});
    EXPECT_NEAR(list.PeakToPeak, 0.8, 1e-12);
}

TEST(MarkerAnalysisTest, FlatnessAgainstTheLineThroughTheMarkers)
{
    // The line rises from 0 at 100 MHz to 4 at 200 MHz. The trace lies on it at 125 MHz, 1 above
    // it at 150 MHz and 1 below it at 175 MHz.
    MarkerTrace t({0, 1, 3, 2, 4});
    TMarkerList& list = t.List();
    PlaceMarkers(t, {200.0, 100.0});
    list.SetFlatness(true);
    ASSERT_TRUE(list.Flatness);
    list.UpdateMarkers();
    // Slope is the rise between the ends in trace units, not a rise per MHz.
    EXPECT_DOUBLE_EQ(list.Slope, 4.0);
    EXPECT_DOUBLE_EQ(list.PlusDeviation, 1.0);
    EXPECT_DOUBLE_EQ(list.MinusDeviation, 1.0);
    // Gain is the reading at the marker with the lower stimulus, here marker 1 at 100 MHz.
    EXPECT_DOUBLE_EQ(list.Gain, 0.0);

    // The deviations at 150 and 175 MHz are equal in size; the 150 MHz point is expected, with its
    // trace value 3 rather than the deviation 1.
    const TMeasurement::TFlatness f = t.trace->CalcFlatness(100.0, 200.0);
    EXPECT_DOUBLE_EQ(f.FarValue, 3.0);
    EXPECT_DOUBLE_EQ(f.FarX, 150.0);

    // Both markers on one point.
    list.GetMarker(1)->SetArgument(160.0);
    // 155 and 160 MHz fall into the same interval, so the line shrinks to one point and has
    // neither slope nor deviation. Gain still uses the exact stimulus: 155 MHz reads 3 - 5/25 =
    // 2.8.
    list.GetMarker(0)->SetArgument(155.0);
    list.UpdateMarkers();
    EXPECT_EQ(list.Slope, 0.0);
    EXPECT_EQ(list.PlusDeviation, 0.0);
    EXPECT_EQ(list.MinusDeviation, 0.0);
    EXPECT_DOUBLE_EQ(list.Gain, 2.8);

    // A straight trace: no deviation, the rise of its ends.
    t.Show({1, 2, 3, 4, 5});
    list.GetMarker(0)->SetArgument(125.0);
    list.GetMarker(1)->SetArgument(200.0);
    list.UpdateMarkers();
    EXPECT_DOUBLE_EQ(list.Slope, 3.0);
    EXPECT_EQ(list.PlusDeviation + list.MinusDeviation, 0.0);
}

// A symmetric resonance over 100..200 MHz in steps of 12.5 MHz.
const std::vector<double> kResonance = {-20, -10, -6, -3, 0, -3, -6, -10, -20};
const std::vector<double> kNotch = {0, -3, -6, -10, -20, -10, -6, -3, 0};
const std::vector<double> kOneSided = {-20, -10, -6, -3, 0, -1, -1, -1, -1};

TEST(MarkerAnalysisTest, BandwidthOfPassBandsAndNotches)
{
    struct Case {
        const char* name;
        const std::vector<double>* values;
        // Type 0 is a band pass and 1 a notch. Ref 0 measures from the trace maximum, 1 from the
        // active marker.
        int type, ref;
        double value;
        double marker; // the active marker's stimulus
        bool found;
        double low, high, loss;
    };
    // An edge is where the trace crosses the reference reading plus the threshold. At -4.5 below
    // the maximum 0 that is halfway between -6 at 125 MHz and -3 at 137.5 MHz, so 131.25 MHz.
    // Round a marker reading -3 the level is -6, met at 125 and 175 MHz.
    const Case cases[] = {
        {"band pass round the maximum", &kResonance, 0, 0, -4.5, 110.0, true, 131.25, 168.75, 0.0},
        {"a positive threshold counts as negative", &kResonance, 0, 0, 4.5, 110.0, true, 131.25, 168.75, 0.0},
        {"crossings on points", &kResonance, 0, 0, -3.0, 110.0, true, 137.5, 162.5, 0.0},
        {"band pass round the marker", &kResonance, 0, 1, -3.0, 137.5, true, 125.0, 175.0, -3.0},
        {"one side never falls", &kOneSided, 0, 0, -3.0, 110.0, false, 0.0, 0.0, 0.0},
        {"notch right of the maximum", &kNotch, 1, 0, -3.0, 110.0, true, 112.5, 187.5, 0.0},
        {"notch left of the marker", &kNotch, 1, 1, -3.0, 200.0, true, 112.5, 187.5, 0.0},
        {"notch without edges", &kResonance, 1, 1, -30.0, 150.0, false, 0.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MarkerTrace t(*c.values);
        TMarkerList& list = t.List();
        EXPECT_FALSE(list.BandwidthFigures().Found); // switched off
        list.SetBandwidthSearch(true);
        list.SetBandwidthType(c.type);
        list.SetBandwidthRef(c.ref);
        list.SetBandwidthValue(c.value);
        // The marker reference has no reading to start from until a marker is active. The cases
        // that use the maximum run without one.
        if (c.ref == 1) {
            EXPECT_FALSE(list.BandwidthFigures().Found); // no marker yet
        t.AddMarker().SetArgument(c.marker);
        }
        const TMarkerList::TBandwidthFigures f = list.BandwidthFigures();
        EXPECT_EQ(f.Found, c.found);
        EXPECT_NEAR(f.Low, c.low, 1e-9);
        EXPECT_NEAR(f.High, c.high, 1e-9);
        EXPECT_NEAR(f.Bandwidth, c.high - c.low, 1e-9);
        // Q is the centre over the width: edges at 131.25 and 168.75 MHz give 150 / 37.5 = 4.
        // Without a band the figures are 0.
        EXPECT_NEAR(f.Center, c.found ? (c.low + c.high) / 2 : 0.0, 1e-9);
        EXPECT_NEAR(f.Q, c.found ? (c.low + c.high) / 2 / (c.high - c.low) : 0.0, 1e-9);
        EXPECT_DOUBLE_EQ(f.Loss, c.loss);
    }
}

TEST(MarkerAnalysisTest, FilterLossRippleAndRejection)
{
    MarkerTrace t({-40, -30, -2, -1, -1.5, -0.5, -1, -3, -30, -45, -50});
    TMarkerList& list = t.List();
    PlaceMarkers(t, {170.0, 120.0});
    list.SetRFFilterStats(true);
    ASSERT_TRUE(list.RFFilterStats);
    TMarkerList::TFilterFigures f = list.FilterFigures();
    EXPECT_FALSE(f.WithStopband);
    EXPECT_DOUBLE_EQ(f.PassWidth, 50.0);
    // Loss is the lowest value in the pass band, and PeakToPeak is its ripple: -0.5 - (-3) = 2.5.
    EXPECT_DOUBLE_EQ(f.Loss, -3.0);
    EXPECT_DOUBLE_EQ(f.PeakToPeak, 2.5);
    EXPECT_EQ(f.Rejection, 0.0);

    // These become markers 2 and 3, the default stop band pair, so the stop band counts without a
    // further switch.
    PlaceMarkers(t, {200.0, 185.0});
    f = list.FilterFigures();
    ASSERT_TRUE(f.WithStopband);
    EXPECT_DOUBLE_EQ(f.StopWidth, 15.0);
    // A band's sample starts at the point at or below its start: here 180 MHz.
    EXPECT_DOUBLE_EQ(f.Rejection, -30.0 + 3.0);
}

// Points 0..10 over 100..200 MHz and 11..21 over 300..400: a gap of 100 MHz.
const TSegments kGap = {{100.0, 200.0, 11}, {300.0, 400.0, 11}};

TEST(MarkerAnalysisTest, ARangeFromAGapStartsAfterItAndOneIntoAGapEndsBeforeIt)
{
    // A dip at 200 MHz, the last point before the gap: 250 MHz reads -2.5.
    std::vector<double> dip(22, 0.0);
    dip[10] = -5.0;
    struct Case {
        const char* name;
        double a, b; // the two markers' stimuli
        double mean, peakToPeak;
        double slope, plus, minus, gain;
        double loss, ripple;
    };
    // The flatness line runs between points, not between interpolated ends. From 250 MHz it begins
    // at 300 MHz, so it is level at 0. Into the gap it ends in the dip at 200 MHz; at 190 MHz it
    // has reached -4.5 while the trace is still 0, hence the plus deviation of 4.5.
    const Case cases[] = {
        // 250 and 400 MHz read -2.5 and 0, the ten points strictly between them 0.
        {"from a gap", 250.0, 400.0, -2.5 / 12, 2.5, 0.0, 0.0, 0.0, -2.5, -2.5, 2.5},
        // 100 and 250 MHz read 0 and -2.5, the ten points strictly between them 0 but the dip.
        {"into a gap", 100.0, 250.0, -7.5 / 12, 5.0, -5.0, 4.5, 0.0, 0.0, -5.0, 5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MarkerTrace t(kGap, dip);
        TMarkerList& list = t.List();
        PlaceMarkers(t, {c.a, c.b});
        list.SetStatistics(true);
        list.SetStatRange(true);
        list.SetFlatness(true);
        list.SetRFFilterStats(true);
        ASSERT_TRUE(list.StatRange && list.Flatness && list.RFFilterStats);
        list.UpdateMarkers();
        EXPECT_NEAR(list.Mean, c.mean, 1e-12);
        EXPECT_NEAR(list.PeakToPeak, c.peakToPeak, 1e-12);
        EXPECT_NEAR(list.Slope, c.slope, 1e-12);
        EXPECT_NEAR(list.PlusDeviation, c.plus, 1e-12);
        EXPECT_NEAR(list.MinusDeviation, c.minus, 1e-12);
        EXPECT_NEAR(list.Gain, c.gain, 1e-12);
        const TMarkerList::TFilterFigures f = list.FilterFigures();
        // A band begun at the point below 250 MHz would take in the dip and lose 5 instead of 2.5.
        EXPECT_NEAR(f.Loss, c.loss, 1e-12);
        EXPECT_NEAR(f.PeakToPeak, c.ripple, 1e-12);
    }

    // A band pass round a marker in the gap: 250 MHz reads -5, its edges at
    // -8 lie between 190 and 200 MHz and between 250 and 300 MHz (in the gap).
    std::vector<double> peak(22);
    for (int i = 0; i < 22; ++i)
        peak[static_cast<size_t>(i)] = -10.0 * std::abs(i - 10);
    MarkerTrace t(kGap, peak);
    TMarkerList& list = t.List();
    list.SetBandwidthSearch(true);
    list.SetBandwidthRef(1);
    t.AddMarker().SetArgument(250.0);
    const TMarkerList::TBandwidthFigures f = list.BandwidthFigures();
    ASSERT_TRUE(f.Found);
    EXPECT_NEAR(f.Loss, -5.0, 1e-12);
    // The default threshold of -3 applies, so the level is -5 - 3 = -8. The trace drops by 10 over
    // 10 MHz below the peak and over 100 MHz above it, which puts the edges at 200 - 8 and 200 +
    // 80 MHz.
    EXPECT_NEAR(f.Low, 192.0, 1e-9);
    EXPECT_NEAR(f.High, 280.0, 1e-9);
}

TEST(MarkerAnalysisTest, RangeAnalysesNeedTheirMarkers)
{
    MarkerTrace t({0, 1, 2});
    TMarkerList& list = t.List();
    const int& repaints = t.channel.view.repaints;

    struct Switch {
        const char* name;
        void (TMarkerList::*set)(bool);
        bool TMarkerList::*field;
    };
    const Switch switches[] = {{"range statistics", &TMarkerList::SetStatRange, &TMarkerList::StatRange},
        {"flatness", &TMarkerList::SetFlatness, &TMarkerList::Flatness},
        {"filter", &TMarkerList::SetRFFilterStats, &TMarkerList::RFFilterStats}};
    for (const Switch& s : switches) {
        SCOPED_TRACE(s.name);
        (list.*s.set)(true);
        EXPECT_FALSE(list.*s.field);
    }
    // The refused filter switch still repaints.
    const int before = repaints;
    list.SetRFFilterStats(true);
    EXPECT_GT(repaints, before);

    PlaceMarkers(t, {100.0, 200.0});
    for (const Switch& s : switches) {
        SCOPED_TRACE(s.name);
        (list.*s.set)(true);
        EXPECT_TRUE(list.*s.field);
    }
    EXPECT_FALSE(list.StopbandValid());
    // A pair of one marker twice is no range.
    list.SetStatStop(0);
    list.SetFlatnessStart(1);
    EXPECT_FALSE(list.StatRange);
    EXPECT_FALSE(list.Flatness);
    list.SetPassbandStop(5);
    EXPECT_FALSE(list.RFFilterStats);
    // Statistics and the bandwidth search outlive every marker.
    list.SetStatistics(true);
    list.SetBandwidthSearch(true);
    list.DeleteAllMarkers();
    EXPECT_TRUE(list.Statistics);
    EXPECT_TRUE(list.BandwidthSearch);
    list.SetBandwidthValue(std::nan(""));
    EXPECT_EQ(list.BandwidthValue, -3.0);

    struct Text {
        const char* text;
        int code;
    };
    // BPAS is matched on its first four letters in either case. The other texts here select the
    // notch, even the empty one; none leaves the setting unchanged.
    for (const Text& k : {Text{"bpass", 0}, Text{"BPAS", 0}, Text{"NOTC", 1}, Text{"", 1}, Text{"bpa", 1}}) {
        SCOPED_TRACE(k.text);
        list.SetBandwidthTypeText(k.text);
        EXPECT_EQ(list.BandwidthType, k.code);
    }
    for (const Text& k : {Text{"maximum", 0}, Text{"MAX", 0}, Text{"MARK", 1}, Text{"MIN", 1}, Text{"", 1}}) {
        SCOPED_TRACE(k.text);
        list.SetBandwidthRefText(k.text);
        EXPECT_EQ(list.BandwidthRef, k.code);
    }
    list.SetBandwidthType(0);
    list.SetBandwidthRef(1);
    EXPECT_EQ(list.GetBandwidthTypeText(), "BPAS");
    EXPECT_EQ(list.GetBandwidthRefText(), "MARK");
}

TEST(MarkerAnalysisTest, AMarkerNumberIsKeptAsGivenAndItsRangeIsOffWhileNoSuchMarkerIsOn)
{
    // Markers 0, 1, 2 and the reference marker 15; marker 3 is off.
    MarkerTrace t({1, 2, 6, 3, 5});
    TMarkerList& list = t.List();
    PlaceMarkers(t, {110.0, 190.0, 125.0});
    list.SetEnableReference(true);
    list.SetStatistics(true);

    using Setter = void (TMarkerList::*)(int);
    // One row per marker pair, so the same steps run on all four. The valid numbers name markers
    // that are on, and inUse tells whether the range counts at the moment.
    struct Range {
        const char* name;
        Setter setStart, setStop;
        int TMarkerList::*start;
        int TMarkerList::*stop;
        int validStart, validStop;
        void (*switchOn)(TMarkerList&);
        bool (*inUse)(const TMarkerList&);
    };
    const Range ranges[] = {
        {"statistics", &TMarkerList::SetStatStart, &TMarkerList::SetStatStop, &TMarkerList::StatStart,
            &TMarkerList::StatStop, 0, 1, [](TMarkerList& l) { l.SetStatRange(true); },
            [](const TMarkerList& l) { return l.StatRange; }},
        {"flatness", &TMarkerList::SetFlatnessStart, &TMarkerList::SetFlatnessStop, &TMarkerList::FlatnessStart,
            &TMarkerList::FlatnessStop, 0, 1, [](TMarkerList& l) { l.SetFlatness(true); },
            [](const TMarkerList& l) { return l.Flatness; }},
        {"passband", &TMarkerList::SetPassbandStart, &TMarkerList::SetPassbandStop, &TMarkerList::PassbandStart,
            &TMarkerList::PassbandStop, 0, 1, [](TMarkerList& l) { l.SetRFFilterStats(true); },
            [](const TMarkerList& l) { return l.RFFilterStats; }},
        // The stop band has no switch of its own: it counts while both its markers are on.
        {"stopband", &TMarkerList::SetStopbandStart, &TMarkerList::SetStopbandStop, &TMarkerList::StopbandStart,
            &TMarkerList::StopbandStop, 2, 0, [](TMarkerList& l) { l.SetRFFilterStats(true); },
            [](const TMarkerList& l) { return l.FilterFigures().WithStopband; }},
    };
    // Marker 3 could exist but is off, 16 and 20 lie above the reference marker 15, and -3 is
    // negative.
    for (const Range& r : ranges)
        for (const bool atStart : {true, false})
            for (const int number : {3, 16, 20, -3}) {
                SCOPED_TRACE(std::string(r.name) + (atStart ? " start " : " stop ") + std::to_string(number));
                (list.*r.setStart)(r.validStart);
                (list.*r.setStop)(r.validStop);
                // The stop band shows only in the filter figures, whose switch needs a valid pass
                // band.
                list.SetPassbandStart(0);
                list.SetPassbandStop(1);
                r.switchOn(list);
                ASSERT_TRUE(r.inUse(list));

                (list.*(atStart ? r.setStart : r.setStop))(number);
                // The number is stored as given, yet the range drops out at once and cannot be
                // switched on again while the number stands.
                EXPECT_EQ(list.*(atStart ? r.start : r.stop), number);
                EXPECT_FALSE(r.inUse(list));
                r.switchOn(list);
                EXPECT_FALSE(r.inUse(list));
                // Every reader of the numbers copes with them.
                list.UpdateMarkers();
                list.FilterFigures();
            }

    // Marker 3 switched on later: each range waits for its switch.
    for (const Range& r : ranges) {
        (list.*r.setStart)(3);
        (list.*r.setStop)(1);
    }
    list.SetRFFilterStats(true);
    EXPECT_FALSE(list.RFFilterStats);
    // Three normal markers exist, so this one gets number 3. It makes the pairs valid but switches
    // nothing on.
    t.AddMarker().SetArgument(150.0);
    EXPECT_FALSE(list.StatRange);
    EXPECT_FALSE(list.Flatness);
    EXPECT_FALSE(list.RFFilterStats);
    for (const Range& r : ranges) {
        SCOPED_TRACE(r.name);
        r.switchOn(list);
        EXPECT_TRUE(r.inUse(list));
    }
    // Between marker 3 at 150 MHz and marker 1 at 190 MHz: 6, 3 and 4.2.
    list.UpdateMarkers();
    EXPECT_NEAR(list.Mean, (6.0 + 3.0 + 4.2) / 3.0, 1e-12);
    EXPECT_NEAR(list.Gain, 6.0, 1e-12);
    EXPECT_NEAR(list.FilterFigures().PassWidth, 40.0, 1e-12);
    // And gone again.
    list.DeleteActiveMarker();
    for (const Range& r : ranges) {
        SCOPED_TRACE(r.name);
        EXPECT_FALSE(r.inUse(list));
    }
}

} // namespace
} // namespace zl
