#include "calibration/StandardResponses.h"

#include "tests/calibration/KitsFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace zl {
namespace {

using StandardResponsesTest = test::KitsFixture;

constexpr double kGHz = 1e9;

void ExpectClose(const TComplex& actual, const TComplex& expected, double tolerance = 1e-12)
{
    EXPECT_LE(std::abs(actual - expected), tolerance * std::max(1.0, std::abs(expected)))
        << "actual " << actual << " expected " << expected;
}

// The input reflection of a lossy line (impedance z0 + (1 - j) k, the same
// loss model) terminated by an impedance, through the textbook
// transformation Zin = Zc (ZL + Zc tanh gl) / (Zc + ZL tanh gl).
TComplex ViaImpedance(double hz, TComplex zLoad, bool openCircuit, double delay, double z0, double loss, double zr)
{
    const double omega = 2 * std::numbers::pi * hz;
    const double s = std::sqrt(hz / kGHz);
    const double alpha = loss * delay / (2 * z0) * s;
    const TComplex gl(alpha, omega * delay + alpha);
    const double k = loss / (2 * omega) * s;
    const TComplex zc(z0 + k, -k);
    const TComplex t = std::tanh(gl);
    const TComplex zin = openCircuit ? zc / t : zc * (zLoad + zc * t) / (zc + zLoad * t);
    return (zin - zr) / (zin + zr);
}

TEST_F(StandardResponsesTest, UndefinedKitGivesTheIdealValuesExactly)
{
    for (double hz : {0.3e6, 1e6, 123.456e6, 1.3e9}) {
        SCOPED_TRACE(hz);
        EXPECT_EQ(ShortResponse(Kit(0), hz), TComplex(-1, 0));
        EXPECT_EQ(OpenResponse(Kit(0), hz), TComplex(1, 0));
        EXPECT_EQ(LoadResponse(Kit(0), hz), TComplex(0, 0));
        EXPECT_EQ(ThruResponse(Kit(0), hz), TComplex(1, 0));
    }
    module.Kits->SetCurrentKit(1);
    EXPECT_EQ(LoadResponse(Kit(1), 1e9), TComplex(0, 0));
    EXPECT_EQ(ShortResponse(Kit(1), 1e9), TComplex(-1, 0));
}

TEST_F(StandardResponsesTest, LosslessMatchedOffsetIsAPureDelay)
{
    const double tau = 37e-12;
    TCalKit& kit = Kit(11);
    kit.Standard(kKitShort)->SetOffset(0, tau);
    kit.Standard(kKitThru)->SetOffset(0, tau);
    for (double hz : {1e6, 500e6, 1.3e9}) {
        SCOPED_TRACE(hz);
        const double omega = 2 * std::numbers::pi * hz;
        ExpectClose(ShortResponse(kit, hz), -std::polar(1.0, -2 * omega * tau));
        ExpectClose(ThruResponse(kit, hz), std::polar(1.0, -omega * tau));
    }
}

TEST_F(StandardResponsesTest, OffsetImpedanceOtherThanTheSystemsReflectsOnceTheLineHasLength)
{
    TCalKit& kit = Kit(11);
    kit.Standard(kKitLoad)->SetOffset(1, 75.0);
    // A line without delay has no length: the termination is seen as it is.
    EXPECT_EQ(LoadResponse(kit, 100e6), TComplex(0.0, 0.0));
    kit.Standard(kKitLoad)->SetOffset(0, 50e-12);
    ExpectClose(LoadResponse(kit, 700e6), ViaImpedance(700e6, 50.0, false, 50e-12, 75.0, 0.0, 50.0));
    EXPECT_GT(std::abs(LoadResponse(kit, 700e6)), 0.05);
    kit.Standard(kKitLoad)->SetOffset(2, 2e9);
    ExpectClose(LoadResponse(kit, 700e6), ViaImpedance(700e6, 50.0, false, 50e-12, 75.0, 2e9, 50.0));
}

TEST_F(StandardResponsesTest, BuiltInStandardsAtOneGigahertzMatchTheImpedanceTransformation)
{
    const double hz = kGHz;
    const double omega = 2 * std::numbers::pi * hz;
    struct Case {
        const char* what;
        int kit;
        int standard;
    } cases[] = {{"kit 2 Short", 2, kKitShort}, {"kit 3 Open", 3, kKitOpen}, {"kit 4 Open", 4, kKitOpen},
                 {"kit 5 Short", 5, kKitShort}, {"kit 7 Open", 7, kKitOpen}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TCalStd& s = Std(c.kit, c.standard);
        TComplex expected, actual;
        if (c.standard == kKitShort) {
            const double l = s.GetL(0) + hz * (s.GetL(1) + hz * (s.GetL(2) + hz * s.GetL(3)));
            expected = ViaImpedance(hz, TComplex(0, omega * l), false, s.GetOffset(0), s.GetOffset(1),
                                    s.GetOffset(2), 50.0);
            actual = ShortResponse(Kit(c.kit), hz);
        } else {
            const double cap = s.GetC(0) + hz * (s.GetC(1) + hz * (s.GetC(2) + hz * s.GetC(3)));
            expected = ViaImpedance(hz, 1.0 / TComplex(0, omega * cap), cap == 0, s.GetOffset(0), s.GetOffset(1),
                                    s.GetOffset(2), 50.0);
            actual = OpenResponse(Kit(c.kit), hz);
        }
        ExpectClose(actual, expected);
    }
    // Kit 3's Open: C(1 GHz) = 1.9951e-13 + 1.3274e-16 - 2.1797e-16 + 2.627e-17 F, so the
    // capacitance alone turns it by -2 atan(omega * 50 * C) = -7.17086 degrees; the
    // line adds -2 omega tau = -29.588 degrees. Lossless: magnitude 1.
    const TComplex open3 = OpenResponse(Kit(3), hz);
    EXPECT_NEAR(std::abs(open3), 1.0, 1e-14);
    EXPECT_NEAR(std::arg(open3) * 180 / std::numbers::pi, -7.17086 - 29.5884, 1e-4);
}

// The responses a solve asks for a whole sweep work out once what holds
// still with frequency; standards that hold still in some parts and turn in
// others still answer each frequency as their model says, and as the
// responses asked one at a time do.
TEST_F(StandardResponsesTest, ResponsesForASweepFollowEachStandardsModel)
{
    TCalKit& kit = Kit(11);
    kit.Standard(kKitShort)->SetL(0, 20e-12);  // an inductance without a line
    kit.Standard(kKitOpen)->SetC(1, 3e-26);    // a capacitance growing with frequency, without a line
    kit.Standard(kKitLoad)->SetOffset(0, 40e-12); // a lossless line of 75 ohm
    kit.Standard(kKitLoad)->SetOffset(1, 75.0);
    kit.Standard(kKitThru)->SetOffset(0, 30e-12); // a lossless matched line
    const TKitResponses sweep(kit);
    for (double hz : {0.3e6, 10e6, 433.3e6, 1.3e9}) {
        SCOPED_TRACE(hz);
        const double omega = 2 * std::numbers::pi * hz;
        ExpectClose(sweep.Short(hz), ViaImpedance(hz, TComplex(0, omega * 20e-12), false, 0, 50, 0, 50));
        ExpectClose(sweep.Open(hz), ViaImpedance(hz, 1.0 / TComplex(0, omega * 3e-26 * hz), false, 0, 50, 0, 50));
        ExpectClose(sweep.Load(hz), ViaImpedance(hz, 50.0, false, 40e-12, 75, 0, 50));
        ExpectClose(sweep.Thru(hz), std::polar(1.0, -omega * 30e-12));
        EXPECT_EQ(sweep.Short(hz), ShortResponse(kit, hz));
        EXPECT_EQ(sweep.Open(hz), OpenResponse(kit, hz));
        EXPECT_EQ(sweep.Load(hz), LoadResponse(kit, hz));
        EXPECT_EQ(sweep.Thru(hz), ThruResponse(kit, hz));
    }
}

TEST_F(StandardResponsesTest, DataStandardAnswersFromItsNetwork)
{
    TCalStd& s = UseData(11, kKitShort, "short.s1p", "# MHz S MA R 50\n100 1 180\n300 0.5 90\n");
    ExpectClose(ShortResponse(Kit(11), 200e6), std::polar(0.75, 3 * std::numbers::pi / 4));
    ExpectClose(ShortResponse(Kit(11), 500e6), std::polar(0.0, 0.0)); // extrapolated down to 0

    UseData(11, kKitShort, "one.s1p", "# MHz S MA R 50\n100 1 180\n");
    ASSERT_TRUE(s.UseDatabaseStd());
    EXPECT_EQ(ShortResponse(Kit(11), 100e6), TComplex());
}

TEST_F(StandardResponsesTest, ZeroFrequencyIsFinite)
{
    for (int kit : {0, 4, 7, 9}) {
        SCOPED_TRACE(kit);
        for (const TComplex& z : {ShortResponse(Kit(kit), 0), OpenResponse(Kit(kit), 0), LoadResponse(Kit(kit), 0),
                                  ThruResponse(Kit(kit), 0)})
            EXPECT_TRUE(std::isfinite(z.real()) && std::isfinite(z.imag()));
    }
    EXPECT_EQ(ShortResponse(Kit(4), 0), TComplex(-1, 0));
}

} // namespace
} // namespace zl
