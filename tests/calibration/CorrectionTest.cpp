/*
 * Checks how error terms computed from simulated measurements correct raw readings. The fixture's
 * error box turns a device's true values into what an instrument would read, Calibrate stores
 * standards on the sweep and has the terms computed, and Correct sends a pair of readings through
 * the factory set and then the user set. A test passes when the true device, or a value worked out
 * by hand, comes out. The sets, their switches and the box are shared within a test, so loops put
 * them back before each set-up.
 */
#include "calibration/CalibratorModule.h"

#include "tests/calibration/CalFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace zl {
namespace {

using test::ExpectComplexNear;

struct CorrectionTest : test::CalFixture {
    TCalibratorModule cal;
    // 21 evenly spaced points from 100 to 1100 lie 50 apart, so 400, 500 or 700 in the cases below
    // hit a calibration point while 523.4 falls between two.
    FOwned<TRange> sweep = Sweep(21, 100.0, 1100.0);

    CorrectionTest() { CalibratorModule = &cal; }
    // The destructor's body runs before the members are destroyed, so the global pointer is null
    // by the time cal goes away.
    ~CorrectionTest() override { CalibratorModule = nullptr; }

    // Stores each standard, with index 1 for the Thru and 0 for the reflection standards, then has
    // the terms computed for that pair. A failing ASSERT leaves this helper but not the calling
    // test, which goes on.
    void Calibrate(TCalibr& target, std::initializer_list<int> types, int method)
    {
        for (int type : types)
            Store(target, type, type == CalStdType::Thru ? 1 : 0, *sweep);
        target.ComputeErrorTerms(0, 1, method, false);
        ASSERT_TRUE(target.ErrorTerms);
    }

    // Three known reflections settle the three reflection terms (directivity, source match and
    // tracking), and the Thru adds the transmission tracking.
    void CalibrateOnePath(TCalibr& target)
    {
        Calibrate(target, {CalStdType::Short, CalStdType::Open, CalStdType::Load, CalStdType::Thru},
                  CalMethod::OnePath);
    }

    // The reply path's order: factory, then user correction on a copy.
    std::pair<TComplex, TComplex> Correct(TComplex m11, TComplex m21, double f)
    {
        // Both calls change the pair in place, so the second one starts from the factory set's
        // result.
        cal.ApplySystemCorrection(0, m11, m21, 1, f);
        cal.ApplyUserCorrection(0, m11, m21, 1, f);
        return {m11, m21};
    }
};

// A device: reflection and transmission at f.
TComplex DutS11(double f) { return std::polar(0.3, 0.2 - f * 0.003); }
TComplex DutS21(double f) { return std::polar(0.6, -1.0 - f * 0.007); }

TEST_F(CorrectionTest, CorrectionTable)
{
    // setUp has to run before raw and expected, which read the box and the kit that it leaves
    // behind.
    struct Case {
        const char* what;
        std::function<void()> setUp;
        double f;
        std::function<std::pair<TComplex, TComplex>(double f)> raw;
        std::function<std::pair<TComplex, TComplex>(double f)> expected;
        // Zero asks for exact equality, for cases in which no arithmetic may touch the readings.
        double tolerance;
    };
    // Reads the box when called, not when defined, so it follows a box that a case puts in.
    const auto measuredDut = [this](double f) {
        return std::pair{box.Reflect(f, DutS11(f)), box.Transmit(f, DutS11(f), DutS21(f))};
    };
    const auto trueDut = [](double f) { return std::pair{DutS11(f), DutS21(f)}; };
    const TComplex a(0.25, -0.5), b(-0.125, 0.75);
    const auto fixed = [a, b](double) { return std::pair{a, b}; };
    Case cases[] = {
        {"no calibration", [] {}, 433.0, fixed, fixed, 0.0},
        {"response: the measured Open becomes the kit's Open",
         [&] {
             // The loop does not put the kit back, so a chosen kit stays current until a later
             // case picks another. Kit 7, picked further down, also serves the cases after it.
             module.Kits->SetCurrentKit(3);
             Calibrate(*cal.UserCalibration, {CalStdType::Open}, CalMethod::RespO);
         },
         400.0,
         [&](double f) { return std::pair{box.Reflect(f, Actual(CalStdType::Open, f)), b}; },
         [&](double f) { return std::pair{Actual(CalStdType::Open, f), b}; }, 1e-12},
        {"transmission response: S21 / ET, S11 untouched",
         [&] { Calibrate(*cal.UserCalibration, {CalStdType::Thru}, CalMethod::RespT); }, 450.0,
         fixed, [&](double f) { return std::pair{a, b / box.ET(f)}; }, 1e-12},
        {"one-port of an ideal instrument leaves the readings",
         [&] {
             // Directivity and source match of zero and trackings of one let values pass straight
             // through. The box is set before Calibrate so that the standards are measured through
             // it too.
             box = test::ErrorBox{[](double) { return TComplex(); }, [](double) { return TComplex(); },
                                  [](double) { return TComplex(1); }, [](double) { return TComplex(1); }};
             module.Kits->SetCurrentKit(4);
             Calibrate(*cal.UserCalibration, {CalStdType::Short, CalStdType::Open, CalStdType::Load},
                       CalMethod::Solt1);
         },
         650.0, fixed, fixed, 1e-12},
        {"one-path two-port recovers the device",
         [&] {
             module.Kits->SetCurrentKit(7);
             CalibrateOnePath(*cal.UserCalibration);
         },
         500.0, measuredDut, trueDut, 1e-10},
        {"between calibration points", [&] { CalibrateOnePath(*cal.UserCalibration); }, 523.4, measuredDut, trueDut, 1e-9},
        {"outside the calibrated span: from the nearest interval", [&] { CalibrateOnePath(*cal.UserCalibration); },
         1290.0, measuredDut, trueDut, 1e-9},
        {"user correction off: the factory set alone", [&] {
             CalibrateOnePath(*cal.FactoryCalibration);
             // This set would divide S21 by the box's tracking once more. Getting the plain device
             // back shows that the switch skips it.
             Calibrate(*cal.UserCalibration, {CalStdType::Thru}, CalMethod::RespT);
             cal.SetUserCorrectionOff(true);
         },
         700.0, measuredDut, trueDut, 1e-10},
        {"factory, then user on top", [&] {
             CalibrateOnePath(*cal.FactoryCalibration);
             // A user Thru of 0.5, measured without the factory correction.
             FOwned<TRange> thru = CreateOwned<TRange>(nullptr, *sweep);
             // Works on a copy of the sweep, so the shared one keeps its points for the other
             // cases.
             for (int i = 0; i < thru->PointCount(); ++i) {
                 const double f = thru->Point(i)->Frequency;
                 thru->Point(i)->MeasuredSParam = {box.Reflect(f, 0.0), box.Transmit(f, 0.0, 0.5)};
             }
             TCalibr& user = *cal.UserCalibration;
             user.StoreStandard(CalStdType::Thru, 1, 45000.0, *thru);
             user.ComputeErrorTerms(0, 1, CalMethod::RespT, false);
         },
         700.0, measuredDut,
         [&](double f) {
             // An ideal Thru transmits 1, so the response term equals the raw reading of the 0.5
             // path. The factory set first recovers S21, and the user set then divides it by that
             // term.
             const TComplex et = box.Transmit(f, 0.0, 0.5);
             return std::pair{DutS11(f), DutS21(f) / et};
         },
         1e-9},
        {"system correction off: the user set alone", [&] {
             // The loop has emptied the user set, so with the factory set switched off no
             // correction is left and the readings must come back exactly.
             Calibrate(*cal.FactoryCalibration, {CalStdType::Thru}, CalMethod::RespT);
             cal.SetSystemCorrectionOff(true);
         },
         300.0, fixed, fixed, 0.0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One calibrator and one box serve the whole table, and a leftover set or switch would
        // change the next result.
        cal.UserCalibration->Clear();
        cal.FactoryCalibration->Clear();
        cal.SetUserCorrectionOff(false);
        cal.SetSystemCorrectionOff(false);
        box = test::ErrorBox{};
        c.setUp();
        const auto [m11, m21] = c.raw(c.f);
        const auto [e11, e21] = c.expected(c.f);
        const auto [c11, c21] = Correct(m11, m21, c.f);
        if (c.tolerance == 0.0) {
            EXPECT_EQ(c11, e11);
            EXPECT_EQ(c21, e21);
        } else {
            ExpectComplexNear(c11, e11, c.tolerance);
            ExpectComplexNear(c21, e21, c.tolerance);
        }
    }
}

TEST_F(CorrectionTest, ValuesAtTheThresholdAreNotStored)
{
    CalibrateOnePath(*cal.UserCalibration);
    const double f = cal.UserCalibration->ErrorTerms->CalPoint(4)->Frequency;
    const TCalTerms e = cal.UserCalibration->ErrorTerms->CalTermsAt(0, 1, f);
    // A reading equal to the directivity corrects to 0: not stored.
    TComplex m11 = e.Directivity, m21 = TComplex(1e-19, 0);
    // With a tracking above 0.1 in magnitude, 1e-19 divided by it stays below the 1e-18 that a
    // result has to exceed to be stored.
    cal.ApplyUserCorrection(0, m11, m21, 1, f);
    EXPECT_EQ(m11, e.Directivity);
    EXPECT_EQ(m21, TComplex(1e-19, 0));
    // Negative indices leave their values alone.
    TComplex x(0.5, 0.5), y(0.25, 0);
    cal.ApplyUserCorrection(-1, x, y, -1, f);
    EXPECT_EQ(x, TComplex(0.5, 0.5));
    EXPECT_EQ(y, TComplex(0.25, 0));
}

// Terms that are finite but huge, as an edited file can hold them, make a
// quotient or a product of the correction overflow. Each term of each
// method set so, one at a time, in the user or the factory set: no point
// becomes infinite or NaN, and a value whose correction is not finite keeps
// what it came with, as one whose correction is too small does.
TEST_F(CorrectionTest, TermsThatOverflowLeaveEveryPointFinite)
{
    // 5 methods, 4 terms, 2 sets and 2 signs make 80 runs. A term that the method does not compute
    // is overwritten all the same.
    const struct Method {
        const char* name;
        std::vector<int> standards;
        int code;
    } methods[] = {
        {"RESPT", {CalStdType::Thru}, CalMethod::RespT},
        {"RESPO", {CalStdType::Open}, CalMethod::RespO},
        {"RESPS", {CalStdType::Short}, CalMethod::RespS},
        {"SOLT1", {CalStdType::Short, CalStdType::Open, CalStdType::Load}, CalMethod::Solt1},
        {"1PATH", {CalStdType::Short, CalStdType::Open, CalStdType::Load, CalStdType::Thru}, CalMethod::OnePath},
    };
    const struct Term {
        const char* name;
        // Index 0 for the reflection terms and 1 for the transmission term match what Correct
        // passes, so the huge value lands where the correction looks.
        std::function<void(TCalPoint&, const TComplex&)> set;
    } terms[] = {
        {"ER", [](TCalPoint& p, const TComplex& v) { p.SetReflectionTracking(0, v); }},
        {"ED", [](TCalPoint& p, const TComplex& v) { p.SetDirectivity(0, v); }},
        {"ES", [](TCalPoint& p, const TComplex& v) { p.SetSourceMatch(0, v); }},
        {"ET", [](TCalPoint& p, const TComplex& v) { p.SetTransmissionTracking(1, v); }},
    };
    // A lossy path (tracking 0.5): 1e308 over it does not fit a double.
    const auto tracking = [](double f) { return std::polar(0.5, -f * 0.012); };
    // Readings all over the plane.
    std::vector<TComplex> readings;
    // Six magnitudes by sixteen angles, 22.5 degrees apart, make 96 readings. The angle decides
    // whether the parts of a complex product add up past the range of a double or cancel.
    for (const double magnitude : {1e-3, 0.05, 0.3, 0.7, 1.0, 1.5})
        for (int k = 0; k < 16; ++k)
            readings.push_back(std::polar(magnitude, k * std::numbers::pi / 8));

    for (const Method& method : methods)
        for (const Term& term : terms)
            for (const bool factory : {false, true})
                for (const TComplex huge : {TComplex(1e308, -1e308), TComplex(-1e308, 1e308)}) {
                    SCOPED_TRACE(std::string(method.name) + " " + term.name + (factory ? " factory " : " user ") +
                                 (huge.real() > 0 ? "1e308-1e308j" : "-1e308+1e308j"));
                    // Drops the huge terms that the run before left in one of the sets.
                    for (TCalibr* target : {cal.UserCalibration.get(), cal.FactoryCalibration.get()})
                        target->Clear();
                    box = test::ErrorBox{};
                    // Has to come before Store, so that the computed tracking includes this loss.
                    box.ER = tracking;
                    TCalibr& set = factory ? *cal.FactoryCalibration : *cal.UserCalibration;
                    for (int type : method.standards)
                        Store(set, type, type == CalStdType::Thru ? 1 : 0, *sweep);
                    // The terms come from ordinary measurements first; one of them is then
                    // overwritten, so the others stay realistic.
                    ASSERT_FALSE(set.ComputeErrorTerms(0, 1, method.code, false));
                    // The other set corrects as a one-path calibration does.
                    if (factory)
                        CalibrateOnePath(*cal.UserCalibration);
                    TCalRange& e = *set.ErrorTerms;
                    // Each point gets the value, so interpolation works on huge neighbours too:
                    // 1e308 + 1e308 already exceeds the largest double, about 1.8e308.
                    for (int i = 0; i < e.PointCount(); ++i)
                        term.set(*e.CalPoint(i), huge);

                    // A run makes 20 intervals * 2 frequencies * 96 readings = 3840 corrections;
                    // counting gives one message for them instead of thousands.
                    int infinite = 0;
                    for (int i = 0; i + 1 < e.PointCount(); ++i) {
                        const double lo = e.CalPoint(i)->Frequency, hi = e.CalPoint(i + 1)->Frequency;
                        // The lower point has terms of its own, while the middle needs them
                        // interpolated.
                        for (const double f : {lo, (lo + hi) / 2}) {
                            for (size_t k = 0; k < readings.size(); ++k) {
                                // 7 and 96 share no factor, so the transmission index visits each
                                // reading once too, and it never equals k: k = 0 takes reading 3,
                                // k = 14 takes (98 + 3) % 96 = 5.
                                const TComplex m11 = readings[k], m21 = readings[(k * 7 + 3) % readings.size()];
                                const auto [c11, c21] = Correct(m11, m21, f);
                                if (!IsFinite(c11) || !IsFinite(c21))
                                    ++infinite;
                                // Here the factory set is empty and the reading reaches the user
                                // set as it is. In the other runs the user set changes the
                                // factory's result again, so input and output cannot be compared.
                                if (!factory) {
                                    // Stored only above the threshold, else as it came.
                                    EXPECT_TRUE(c11 == m11 || std::abs(c11) > 1e-18) << c11;
                                    EXPECT_TRUE(c21 == m21 || std::abs(c21) > 1e-18) << c21;
                                }
                            }
                        }
                    }
                    EXPECT_EQ(infinite, 0);
                }
}

TEST_F(CorrectionTest, ReceiverReadingsAreNormalisedByTheUserSet)
{
    Calibrate(*cal.UserCalibration, {CalStdType::Open, CalStdType::Thru}, CalMethod::RespO);
    const TCalPoint* p = cal.UserCalibration->ErrorTerms->CalPoint(6);
    const double f = p->Frequency;
    TComplex a(2, 0), b(3, 0), r(4, 0);
    // Each reading is divided by its own norm; the different numerators 2, 3 and 4 would show a
    // mix-up.
    cal.ApplyReceiverCorrection(0, a, r, 2, b, 1, f);
    ExpectComplexNear(a, 2.0 / p->AbsNormA[0]);
    ExpectComplexNear(b, 3.0 / p->AbsNormB[1]);
    ExpectComplexNear(r, 4.0 / p->AbsNormR);

    TComplex a2(2, 0), b2(3, 0), r2(4, 0);
    cal.ApplyReceiverCorrection(-1, a2, r2, -1, b2, 1, f);
    EXPECT_EQ(a2, TComplex(2, 0));
    EXPECT_EQ(r2, TComplex(4, 0));

    // The norms belong to the user set, so its switch stops this correction as well.
    cal.SetUserCorrectionOff(true);
    TComplex a3(2, 0), b3(3, 0), r3(4, 0);
    cal.ApplyReceiverCorrection(0, a3, r3, 2, b3, 1, f);
    EXPECT_EQ(a3, TComplex(2, 0));
    EXPECT_EQ(b3, TComplex(3, 0));
    EXPECT_EQ(r3, TComplex(4, 0));
}

} // namespace
} // namespace zl
