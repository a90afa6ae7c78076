// Marker analyses against NumPy's figures of the same data
// (MakeMarkerReference.py writes data/MarkerReference.txt).
#include "model/PlainPointPlanner.h"
#include "tests/traces/MarkerTraceFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace zl {
namespace {

// Holds the reference file as read: single figures by name, and arrays by name. If the file can't
// be opened both maps stay empty, and the first lookup through at() throws instead of comparing
// with zeros.
struct Reference {
    std::map<std::string, double> figures;
    std::map<std::string, std::vector<double>> vectors;

    Reference()
    {
        std::ifstream in(std::string(ZL_TRACES_REFERENCE_DIR) + "/MarkerReference.txt");
        std::string name;
        double value = 0.0;
        while (in >> name >> value) {
            // For these names the number after the name is a count, and that many values follow:
            // "count_values 3 1 2 3" would give a vector of three. An array under a name not
            // matched here would be taken for a single figure, and its elements would then be read
            // as names.
            if (name == "values" || name == "peak_levels" || name.ends_with("_values")) {
                std::vector<double>& v = vectors[name];
                v.resize(static_cast<size_t>(value));
                for (double& x : v)
                    in >> x;
            } else
                figures[name] = value;
        }
    }
    // Uses at(), as the map's own operator[] would insert a zero for a misspelt name and can't be
    // called on a const map.
    double operator[](const std::string& name) const { return figures.at(name); }
    bool Has(const std::string& name) const { return figures.contains(name); }
};

// Equal to a relative 1e-12.
void ExpectClose(double actual, double expected, const char* what)
{
    // The floor of 1 makes the tolerance absolute for small figures: an expected 200 allows 2e-10,
    // an expected 0.01 still allows 1e-12.
    EXPECT_NEAR(actual, expected, 1e-12 * std::max(1.0, std::fabs(expected))) << what;
}

TEST(MarkerReferenceTest, StatisticsAndBandwidthOfAResonanceAgreeWithNumPy)
{
    const Reference ref;
    // 10001 points over 100 to 1100 MHz put the points 0.1 MHz apart.
    ASSERT_EQ(ref.vectors.at("values").size(), 10001u);
    test::MarkerTrace t(ref.vectors.at("values"), 100.0, 1100.0);
    TMarkerList& list = t.List();
    list.SetStatistics(true);
    // The statistics are read as plain fields, so they have to be brought up to date by
    // UpdateMarkers after each change of settings or markers.
    list.UpdateMarkers();
    ExpectClose(list.Mean, ref["whole_mean"], "whole mean");
    ExpectClose(list.StdDev, ref["whole_std"], "whole deviation");
    ExpectClose(list.PeakToPeak, ref["whole_ptp"], "whole peak-to-peak");

    t.AddMarker().SetArgument(ref["range_hi"]);
    t.AddMarker().SetArgument(ref["range_lo"]);
    list.SetStatRange(true);
    list.UpdateMarkers();
    ExpectClose(list.Mean, ref["range_mean"], "range mean");
    ExpectClose(list.StdDev, ref["range_std"], "range deviation");
    ExpectClose(list.PeakToPeak, ref["range_ptp"], "range peak-to-peak");

    list.SetBandwidthSearch(true);
    const TMarkerList::TBandwidthFigures bw = list.BandwidthFigures();
    // Stops here if no band was found, as the edges compared below would mean nothing.
    ASSERT_TRUE(bw.Found);
    ExpectClose(bw.Low, ref["bw_low"], "low edge");
    ExpectClose(bw.High, ref["bw_high"], "high edge");
    ExpectClose(bw.Loss, ref["bw_ref"], "reference");
    // The resonance itself, within what 100 kHz steps and the noise allow.
    EXPECT_NEAR(bw.Bandwidth, ref["bw_analytic"], 2e-3);
    // 2e-3 MHz is a fiftieth of the point spacing, so edges merely snapped to the nearest points
    // would not be close enough in general.
    EXPECT_NEAR(bw.Center, ref["f0_analytic"], 2e-3);
    EXPECT_NEAR(bw.Q, ref["f0_analytic"] / ref["bw_analytic"], 1e-3);
}

// The marker table's statistics and the analysis functions over small
// traces, the whole trace or a range whose ends stand on points or between
// them: each value of the sample counts once.
TEST(MarkerReferenceTest, StatisticsOfSmallTracesCountEachValueOnce)
{
    const Reference ref;
    // Each name is the prefix of its figures in the file, while trace names the data, so several
    // ranges share one trace.
    const struct {
        std::string name, trace;
    } cases[] = {
        {"count_whole", "count"},
        {"count_first_two_points", "count"},
        {"uneven_whole", "uneven"},
        {"uneven_ends_on_points", "uneven"},
        {"uneven_ends_between_points", "uneven"},
        {"uneven_lower_on_upper_between", "uneven"},
        {"uneven_lower_between_upper_on", "uneven"},
        {"uneven_sweep_ends", "uneven"},
        {"uneven_inside_one_interval", "uneven"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only cases with a range have a "_lo" figure; the others run over the whole trace.
        const bool range = ref.Has(c.name + "_lo");
        test::MarkerTrace t(ref.vectors.at(c.trace + "_values"));
        TMarkerList& list = t.List();
        list.SetStatistics(true);
        if (range) {
            // Markers in either order give the range from the lower one.
            t.AddMarker().SetArgument(ref[c.name + "_hi"]);
            t.AddMarker().SetArgument(ref[c.name + "_lo"]);
            list.SetStatRange(true);
            // The range needs its two markers first; this makes sure the setting was taken, or the
            // figures below would belong to the whole trace.
            ASSERT_TRUE(list.StatRange);
        }
        list.UpdateMarkers();
        ExpectClose(list.Mean, ref[c.name + "_mean"], "marker mean");
        ExpectClose(list.StdDev, ref[c.name + "_std"], "marker deviation");
        ExpectClose(list.PeakToPeak, ref[c.name + "_ptp"], "marker peak-to-peak");

        // The same figures are now asked of the trace's analysis functions, a second route that
        // must agree with the marker list.
        TMeasurement& trace = *t.trace;
        if (range) {
            // The function domain is given in Hz, while the markers and the file use MHz.
            trace.SetFunctionDomainStart(ref[c.name + "_lo"] * 1e6);
            trace.SetFunctionDomainStop(ref[c.name + "_hi"] * 1e6);
        }
        trace.SetFunctionDomainState(range);
        for (const auto& [function, figure] :
             {std::pair{"MEAN", "_mean"}, std::pair{"STDEV", "_std"}, std::pair{"PTP", "_ptp"}}) {
            trace.SetFunctionType(function);
            trace.RunAnalysisFunction();
            // The function leaves one complex result with the figure in its real part; the size is
            // checked before the element is read.
            ASSERT_EQ(trace.AnalysisResults.size(), 1u);
            ExpectClose(trace.AnalysisResults[0].real(), ref[c.name + figure], function);
        }
    }
}

TEST(MarkerReferenceTest, FittedPeakIsNumPysParabola)
{
    const Reference ref;
    const std::vector<double>& levels = ref.vectors.at("peak_levels");
    ASSERT_EQ(levels.size(), 33u);
    // The planner is declared before its installer and the range, so it is destroyed after both.
    TPlainPointPlanner planner;
    ScopedPointPlanner installed(&planner);
    FOwned<TRange> range = CreateOwned<TRange>(nullptr);
    RangeParam p;
    TSegments s;
    // Reads the present parameters first, so that only the two frequency limits change when they
    // are applied.
    range->GetParams(p, s);
    p.MinFrequency = 99.9984;
    p.MaxFrequency = 100.0016;
    range->ApplyParams(true, s, p);
    range->BuildPeakSearchPoints(100.0);
    ASSERT_EQ(range->PointCount(), 33);
    // The file holds levels in dB, so each is turned back into a linear magnitude: -20 dB becomes
    // 0.1. The two size checks above keep both indexes in bounds.
    for (int i = 0; i < 33; ++i)
        range->Point(i)->AbsValue[1] = TComplex(std::pow(10.0, levels[static_cast<size_t>(i)] / 20.0), 0.0);
    EXPECT_NEAR(range->PeakFrequencyFitted(), ref["fit_peak"], 1e-9);
}

} // namespace
} // namespace zl
