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

struct Reference {
    std::map<std::string, double> figures;
    std::map<std::string, std::vector<double>> vectors;

    Reference()
    {
        std::ifstream in(std::string(ZL_TRACES_REFERENCE_DIR) + "/MarkerReference.txt");
        std::string name;
        double value = 0.0;
        while (in >> name >> value) {
            if (name == "values" || name == "peak_levels") {
                std::vector<double>& v = vectors[name];
                v.resize(static_cast<size_t>(value));
                for (double& x : v)
                    in >> x;
            } else
                figures[name] = value;
        }
    }
    double operator[](const std::string& name) const { return figures.at(name); }
};

// Equal to a relative 1e-12.
void ExpectClose(double actual, double expected, const char* what)
{
    EXPECT_NEAR(actual, expected, 1e-12 * std::max(1.0, std::fabs(expected))) << what;
}

TEST(MarkerReferenceTest, StatisticsAndBandwidthOfAResonanceAgreeWithNumPy)
{
    const Reference ref;
    ASSERT_EQ(ref.vectors.at("values").size(), 10001u);
    test::MarkerTrace t(ref.vectors.at("values"), 100.0, 1100.0);
    TMarkerList& list = t.List();
    list.SetStatistics(true);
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
    ASSERT_TRUE(bw.Found);
    ExpectClose(bw.Low, ref["bw_low"], "low edge");
    ExpectClose(bw.High, ref["bw_high"], "high edge");
    ExpectClose(bw.Loss, ref["bw_ref"], "reference");
    // The resonance itself, within what 100 kHz steps and the noise allow.
    EXPECT_NEAR(bw.Bandwidth, ref["bw_analytic"], 2e-3);
    EXPECT_NEAR(bw.Center, ref["f0_analytic"], 2e-3);
    EXPECT_NEAR(bw.Q, ref["f0_analytic"] / ref["bw_analytic"], 1e-3);
}

TEST(MarkerReferenceTest, FittedPeakIsNumPysParabola)
{
    const Reference ref;
    const std::vector<double>& levels = ref.vectors.at("peak_levels");
    ASSERT_EQ(levels.size(), 33u);
    TPlainPointPlanner planner;
    ScopedPointPlanner installed(&planner);
    FOwned<TRange> range = CreateOwned<TRange>(nullptr);
    RangeParam p;
    TSegments s;
    range->GetParams(p, s);
    p.MinFrequency = 99.9984;
    p.MaxFrequency = 100.0016;
    range->ApplyParams(true, s, p);
    range->BuildPeakSearchPoints(100.0);
    ASSERT_EQ(range->PointCount(), 33);
    for (int i = 0; i < 33; ++i)
        range->Point(i)->AbsValue[1] = TComplex(std::pow(10.0, levels[static_cast<size_t>(i)] / 20.0), 0.0);
    EXPECT_NEAR(range->PeakFrequencyFitted(), ref["fit_peak"], 1e-9);
}

} // namespace
} // namespace zl
