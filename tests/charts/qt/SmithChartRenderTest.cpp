/*
 * Renders the chart widget in a number of states and writes each as an image, checking just that
 * the picture exists and can be saved. The environment variable names the folder, and without it
 * the test is skipped. One chart is carried through most pictures, so a setting stays in force
 * until it is set back.
 */
#include "charts/qt/SmithChart.h"
#include "tests/charts/SeriesRlcSource.h"
#include "tests/support/QtTestApp.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>

namespace zl {
namespace {

// Pictures of the chart for a person to look at.
struct SmithChartRenderTest : testing::Test {
    const char* folder = std::getenv("ZL2650_TEST_OUTPUT");
    test::SeriesRlcSource source;

    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running, so Save never meets a null folder.
        if (!folder)
            GTEST_SKIP() << "ZL2650_TEST_OUTPUT is not set";
        test::EnsureQApplication();
    }

    void Save(TrvSmithChart& chart, const char* name) const
    {
        // The picture is drawn before the widget is grabbed. The folder must exist already, as
        // QImage::save does not create it.
        chart.DrawOffScr();
        const QImage image = chart.grab().toImage();
        EXPECT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(QString(folder) + "/" + name)) << name;
    }

    // A trace with a reference and two markers, the second active.
    void Populate(TrvSmithChart& chart)
    {
        chart.resize(560, 520);
        chart.LinkSmithChartData(&source);
        // With the reference at 30 MHz the marker lines read 20.30 and 60.00 MHz. 50.3 MHz lies
        // next to the resonance of 1 uH and 10 pF, about 50.33 MHz, where the trace crosses the
        // real axis.
        chart.AddRefMarker()->SetFreq(30e6);
        chart.AddMarker()->SetFreq(50.3e6);
        chart.AddMarker()->SetFreq(90e6);
        chart.Core().UpdateChart();
    }
};

TEST_F(SmithChartRenderTest, Pictures)
{
    {
        TrvSmithChart chart;
        Save(chart, "chart-smith-empty.png");
    }
    {
        TrvSmithChart chart;
        Populate(chart);
        chart.SetTitle("Series RLC, 10 ohm 1 uH 10 pF");
        Save(chart, "chart-smith-markers.png");
        chart.SetType(sctPolar);
        Save(chart, "chart-polar.png");
        chart.SetType(sctSmith);
        chart.SetMode(4);
        Save(chart, "chart-smith-mode4.png");
        chart.SetMode(0);
        // A larger scale means a smaller chart: 2 shows the disc at half size, 0.1 enlarges it
        // tenfold. Mode 0 is restored first and scale 1 afterwards, so each picture differs in one
        // respect.
        chart.SetUScale(2);
        Save(chart, "chart-smith-scale2.png");
        chart.SetUScale(0.1);
        Save(chart, "chart-smith-scale0.1.png");
        chart.SetUScale(1);
        chart.SetLocale(sclRussian);
        chart.SetTitle("Последовательный контур");
        Save(chart, "chart-smith-russian.png");
    }
}

} // namespace
} // namespace zl
