/*
 * Runs marker searches over small hand-made traces whose right answer can be read off the data,
 * then checks the result flag and where the marker stands. Most cases are rows of a table: a trace
 * is built, the marker is placed and given its search settings, and SetSearchAndRun is called
 * last. Further tests cover sweeps with a gap between segments, traces of two points or fewer, and
 * tracking, where each sweep starts the search from where the previous one left the marker.
 * Positions are relative, 0 to 1 across the sweep, or stimulus values in MHz.
 */
#include "model/PlainPointPlanner.h"
#include "tests/traces/MarkerTraceFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace zl {
namespace {

using test::MarkerTrace;

// Eleven points from 100 to 200 MHz: point i stands at relative position i / 10.
const std::vector<double> kRamp = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
// Equal maxima at points 1 and 3; the earlier one has to win.
const std::vector<double> kTwins = {0, 5, 1, 5, 0, 0, 0, 0, 0, 0, 0};
// Two minima, 0 at point 3 and -1 at point 6, and equal maxima of 3 at the two ends.
const std::vector<double> kValley = {3, 2, 1, 0, 1, 2, -1, 0, 1, 2, 3};
// Peaks of 3, 7, 5 and 2 at points 1, 4, 7, 9.
const std::vector<double> kPeaks = {0, 3, 0, 0, 7, 0, 0, 5, 0, 2, 0};
// The highest values stand at the ends, where a point has a neighbour on one side only and so
// can't be a peak.
const std::vector<double> kEdgePeaks = {5, 0, 0, 0, 0, 0, 0, 0, 0, 1, 5};
// A maximum at point 3 and a minimum at point 7, for telling the polarities apart.
const std::vector<double> kUpDown = {0, 0, 0, 5, 0, 0, 0, -5, 0, 0, 0};
// Crosses the level 1 halfway between points: rising at 0.05, 0.25, 0.45, 0.65 and 0.85, falling
// at 0.15, 0.35 and so on.
const std::vector<double> kZigzag = {0, 2, 0, 2, 0, 2, 0, 2, 0, 2, 0};
// Stays at 1 from point 1 to point 3 and then rises to 2, so a rising crossing of 1 is placed at
// point 3, where the run ends.
const std::vector<double> kPlateau = {0, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2};

// One row of the table. from and expected are relative positions, while range is in MHz. As the
// rows show, polarity 0 looks for maxima, 1 for minima and 2 for both; transition 0 takes rising
// crossings and 2 takes either direction.
struct SearchCase {
    std::string name;
    const std::vector<double>* values;
    int kind;
    double from = 0.5;
    std::optional<std::pair<double, double>> range = {};
    int polarity = 0;
    double excursion = 1.0;
    double target = 0.0;
    int transition = 2;
    bool found = true;
    double expected = 0.5; // relative position afterwards
};

TEST(MarkerSearchTest, EveryKindMovesTheMarkerOrLeavesIt)
{
    // A peak has to rise by more than the excursion: the peak of 2 at point 9 is not found with an
    // excursion of 2, nor the peak of 7 with an excursion of 7. Rows with found false expect the
    // starting position again, since a failed search must not move the marker. The unknown kind 9
    // counts as found and also leaves the marker in place.
    const std::vector<SearchCase> cases = {
        {"max at the last point", &kRamp, kSearchMax, 0.5, {}, 0, 1.0, 0.0, 2, true, 1.0},
        {"first of equal maxima", &kTwins, kSearchMax, 0.5, {}, 0, 1.0, 0.0, 2, true, 0.1},
        {"min", &kValley, kSearchMin, 0.0, {}, 0, 1.0, 0.0, 2, true, 0.6},
        {"max inside the range", &kRamp, kSearchMax, 0.0, {{130.0, 170.0}}, 0, 1.0, 0.0, 2, true, 0.7},
        {"range ends equal", &kRamp, kSearchMax, 0.5, {{150.0, 150.0}}, 0, 1.0, 0.0, 2, false, 0.5},
        {"range ends crossed", &kRamp, kSearchMin, 0.5, {{170.0, 130.0}}, 0, 1.0, 0.0, 2, false, 0.5},
        {"greatest peak", &kPeaks, kSearchMaxPeak, 0.0, {}, 0, 1.0, 0.0, 2, true, 0.4},
        {"greatest peak in range", &kPeaks, kSearchMaxPeak, 0.0, {{150.0, 200.0}}, 0, 1.0, 0.0, 2, true, 0.7},
        {"greatest negative peak", &kValley, kSearchMaxPeak, 0.0, {}, 1, 0.5, 0.0, 2, true, 0.6},
        {"nearest peak left", &kPeaks, kSearchPeak, 0.5, {}, 0, 1.0, 0.0, 2, true, 0.4},
        {"nearest peak right", &kPeaks, kSearchPeak, 0.62, {}, 0, 1.0, 0.0, 2, true, 0.7},
        {"LPE from a peak goes on", &kPeaks, kSearchPeakLeft, 0.4, {}, 0, 1.0, 0.0, 2, true, 0.1},
        {"RPE from a peak goes on", &kPeaks, kSearchPeakRight, 0.4, {}, 0, 1.0, 0.0, 2, true, 0.7},
        {"rise equal to the excursion", &kPeaks, kSearchPeakRight, 0.7, {}, 0, 2.0, 0.0, 2, false, 0.7},
        {"excursion above every rise", &kPeaks, kSearchPeak, 0.5, {}, 0, 7.0, 0.0, 2, false, 0.5},
        {"no peak at the last point", &kEdgePeaks, kSearchPeakRight, 0.0, {}, 0, 0.5, 0.0, 2, false, 0.0},
        {"no peak at the first point", &kEdgePeaks, kSearchPeakLeft, 1.0, {}, 0, 0.5, 0.0, 2, false, 1.0},
        {"no peak at the stop of the range", &kPeaks, kSearchPeakRight, 0.5, {{150.0, 170.0}}, 0, 1.0, 0.0, 2,
            false, 0.5},
        {"no peak at the start of the range", &kPeaks, kSearchPeakLeft, 0.5, {{140.0, 170.0}}, 0, 1.0, 0.0, 2,
            false, 0.5},
        {"both polarities, a minimum to the right", &kUpDown, kSearchPeakRight, 0.5, {}, 2, 1.0, 0.0, 2, true, 0.7},
        {"both polarities, a maximum to the left", &kUpDown, kSearchPeakLeft, 0.5, {}, 2, 1.0, 0.0, 2, true, 0.3},
        {"nearest target", &kRamp, kSearchTarget, 0.5, {}, 0, 1.0, 4.5, 2, true, 0.45},
        {"nearest target right", &kRamp, kSearchTarget, 0.2, {}, 0, 1.0, 4.5, 2, true, 0.45},
        {"LTAR from a crossing goes on", &kZigzag, kSearchTargetLeft, 0.45, {}, 0, 1.0, 1.0, 2, true, 0.35},
        {"RTAR from a crossing goes on", &kZigzag, kSearchTargetRight, 0.45, {}, 0, 1.0, 1.0, 2, true, 0.55},
        {"rising crossings only", &kZigzag, kSearchTargetRight, 0.45, {}, 0, 1.0, 1.0, 0, true, 0.65},
        {"rising crossings only, to the left", &kZigzag, kSearchTargetLeft, 0.45, {}, 0, 1.0, 1.0, 0, true, 0.25},
        {"a run at the level crosses at its end", &kPlateau, kSearchTargetRight, 0.0, {}, 0, 1.0, 1.0, 0, true,
            0.3},
        {"a level never crossed", &kRamp, kSearchTarget, 0.5, {}, 0, 1.0, 20.0, 2, false, 0.5},
        {"target outside the range", &kRamp, kSearchTargetRight, 0.0, {{100.0, 130.0}}, 0, 1.0, 4.5, 2, false,
            0.0},
        {"unknown kind", &kRamp, 9, 0.5, {}, 0, 1.0, 0.0, 2, true, 0.5},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        MarkerTrace t(*c.values);
        TMarker& marker = t.AddMarker();
        // The starting place matters for the nearest, left and right searches: from 0.62 the peak
        // at 0.7 is 0.08 away and the one at 0.4 is 0.22 away, so the nearest is the right one.
        marker.SetRelativeX(c.from);
        if (c.range) {
            marker.SetSearchStart(c.range->first);
            marker.SetSearchStop(c.range->second);
            marker.SetSearchRangeOn(true);
        }
        marker.SetPeakPolarity(c.polarity);
        marker.SetPeakExcursion(c.excursion);
        marker.SetTargetValue(c.target);
        marker.SetTargetTrans(c.transition);
        EXPECT_EQ(marker.SetSearchAndRun(c.kind), c.found);
        EXPECT_NEAR(marker.RelativeX, c.expected, 1e-12);
        // The relative position and the stimulus have to move together: 0.45 is 100 + 45 = 145
        // MHz.
        EXPECT_NEAR(marker.Argument, 100.0 + 100.0 * c.expected, 1e-9);
        // The kind is remembered even when the search finds nothing.
        EXPECT_EQ(marker.MarkerSearch, static_cast<int8_t>(c.kind));
    }
}

// Points 0..10 over 100..200 MHz and 11..21 over 300..400: a gap of 100 MHz.
const TSegments kGap = {{100.0, 200.0, 11}, {300.0, 400.0, 11}};
// -i at point i; a peak at 150 MHz and one at 300, the first point after the gap.
const std::vector<double> kFalling = {0, -1, -2, -3, -4, -5, -6, -7, -8, -9, -10, -11, -12, -13, -14, -15, -16, -17,
    -18, -19, -20, -21};
// The peak at 300 MHz has its left neighbour at 200 MHz, across the gap, and still counts as a
// peak.
const std::vector<double> kPeaksAcross = {0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

TEST(MarkerSearchTest, ARangeFromAGapStartsAfterItAndOneIntoAGapEndsBeforeIt)
{
    struct Case {
        const char* name;
        const std::vector<double>* values;
        int kind;
        double from; // the marker's stimulus
        std::optional<std::pair<double, double>> range;
        double target;
        double expected; // its stimulus afterwards
    };
    // Maxima and minima are taken at measured points, so a range end at 250 MHz gives 300 or 200.
    // A target is interpolated, even across the gap: -10.8 lies between -10 at 200 MHz and -11 at
    // 300 MHz, which gives 200 + 0.8 * 100 = 280, still inside a range from 250.
    const Case cases[] = {
        {"max from a gap", &kFalling, kSearchMax, 150.0, {{250.0, 400.0}}, 0.0, 300.0},
        {"min into a gap", &kFalling, kSearchMin, 150.0, {{100.0, 250.0}}, 0.0, 200.0},
        {"target right into a gap", &kFalling, kSearchTargetRight, 100.0, {{100.0, 250.0}}, -9.5, 195.0},
        {"target left into a gap", &kFalling, kSearchTargetLeft, 400.0, {{250.0, 400.0}}, -10.8, 280.0},
        {"peak right from a marker in a gap", &kPeaksAcross, kSearchPeakRight, 250.0, {}, 0.0, 300.0},
        {"peak left from a marker in a gap", &kPeaksAcross, kSearchPeakLeft, 250.0, {}, 0.0, 150.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MarkerTrace t(kGap, *c.values);
        TMarker& marker = t.AddMarker();
        marker.SetArgument(c.from);
        if (c.range) {
            marker.SetSearchStart(c.range->first);
            marker.SetSearchStop(c.range->second);
            marker.SetSearchRangeOn(true);
        }
        marker.SetTargetValue(c.target);
        EXPECT_TRUE(marker.SetSearchAndRun(c.kind));
        EXPECT_NEAR(marker.Argument, c.expected, 1e-9);
    }
}

// Plans only the first `keep` points of a sweep: a range can end up with fewer than two.
class FewPointsPlanner : public TPlainPointPlanner {
public:
    explicit FewPointsPlanner(int keep) : keep_(keep) {}
    bool PlanPointSettings(const TRange&, double, double, TPortReach, TPointSettings& settings) override
    {
        settings = PresetPointSettings();
        // Counts calls, not points: with keep 2 the first two calls accept and all later ones
        // refuse. The count is not reset, so each rebuild needs a new planner.
        return keep_-- > 0;
    }

private:
    int keep_;
};

TEST(MarkerSearchTest, TinyTracesFindNothingAndReadNothingOutside)
{
    for (int points : {0, 1, 2}) {
        MarkerTrace t({1.0, 3.0});
        FewPointsPlanner planner(points);
        ScopedPointPlanner installed(&planner);
        // The trace was built with both points, so the range is planned again under the new
        // planner and the trace recalculated to match.
        t.channel.Range().Rebuild();
        t.trace->RecalculateAll();
        // Without this a planner that had no effect would leave the loop testing an ordinary
        // trace.
        ASSERT_EQ(static_cast<int>(t.trace->DisplayData().size()), points);
        TMarker& marker = t.AddMarker();
        marker.SetTargetValue(2.0);
        // Relies on the kinds being numbered in sequence, with maximum and minimum first, then the
        // peak kinds, then the target kinds.
        for (int kind = kSearchMax; kind <= kSearchTargetRight; ++kind) {
            SCOPED_TRACE(testing::Message() << points << " points, kind " << kind);
            const bool found = marker.SetSearchAndRun(kind);
            // Two points have a maximum and a minimum but no inner point for a peak; fewer find
            // nothing at all. Target searches on two points are left out: the level 2 is crossed
            // at 0.5, but the marker keeps its place from kind to kind, so the outcome depends on
            // the searches before it.
            if (kind <= kSearchPeakRight || points < 2) {
                EXPECT_EQ(found, points == 2 && kind <= kSearchMin);
            }
            // These two comparisons also fail for a NaN position.
            EXPECT_GE(marker.RelativeX, 0.0);
            EXPECT_LE(marker.RelativeX, 1.0);
        }
        t.List().SetStatistics(true);
        t.List().SetBandwidthSearch(true);
        t.List().UpdateMarkers();
        EXPECT_EQ(t.List().BandwidthFigures().Found, false);
        // With no points, a mean computed as a sum over the count would be 0 / 0, so a finite
        // figure is required here.
        EXPECT_TRUE(std::isfinite(t.List().Mean));
    }
}

TEST(MarkerSearchTest, TrackingSearchesAgainAfterEverySweep)
{
    MarkerTrace t(kPeaks);
    TMarker& max = t.AddMarker();
    TMarker& peak = t.AddMarker();
    TMarker& still = t.AddMarker();
    // No kind is set for this marker; the results below show that it searches for the maximum by
    // default.
    max.SetTracking(true);
    peak.SetMarkerSearch(kSearchPeakRight);
    peak.SetRelativeX(0.0);
    // Turning tracking on must not search by itself: the peak at 0.1 is reached by the first
    // sweep, and an extra search would already have gone on to 0.4.
    peak.SetTracking(true);
    still.SetRelativeX(0.2);

    t.Sweep(kPeaks);
    EXPECT_DOUBLE_EQ(max.RelativeX, 0.4);
    EXPECT_DOUBLE_EQ(peak.RelativeX, 0.1);

    // Every sweep moves a right search on to the next peak; the last one stays.
    const std::vector<double> expected = {0.4, 0.7, 0.9, 0.9};
    for (double r : expected) {
        t.Sweep(kPeaks);
        EXPECT_DOUBLE_EQ(peak.RelativeX, r);
    }
    // The new data has equal maxima at both ends, and the first is taken. The marker without
    // tracking keeps its place at 0.2 but reads the new value there.
    t.Sweep(kValley);
    EXPECT_DOUBLE_EQ(max.RelativeX, 0.0);
    EXPECT_DOUBLE_EQ(max.Value, 3.0);
    EXPECT_DOUBLE_EQ(still.RelativeX, 0.2);
    EXPECT_DOUBLE_EQ(still.Value, 1.0);
}

} // namespace
} // namespace zl
