/*
 * Checks how a calibration set turns stored standards into error terms, and when it refuses to.
 * The tests store standards measured through an error box with known terms, call
 * ComputeErrorTerms() and compare the result with the box. That call settles the methods of both
 * ports, drops standards that do not belong to them and solves the terms; a refusal returns its
 * reason and leaves the set as it was. The measured flags carry state from one computation to the
 * next: a Load whose flag an earlier computation cleared no longer takes part in a response.
 */
#include "calibration/Calibr.h"

#include "acquisition/SweepControl.h"
#include "calibration/ErrorTermSolvers.h"
#include "tests/calibration/CalFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <set>
#include <utility>

namespace zl {
namespace {

using test::ExpectComplexNear;

struct CalibrTest : test::CalFixture {
    // googletest builds the fixture anew for each test, so every test starts from its own sweep of
    // 21 points.
    FOwned<TRange> sweep = Sweep();

    // A failed assertion leaves this helper alone, and the calling test goes on with its next
    // case. The check catches a division by zero in tests that otherwise look at methods and
    // standards, not at values.
    void ExpectFinite(const TCalRange& terms)
    {
        auto finite = [](const TComplex& z) { return std::isfinite(z.real()) && std::isfinite(z.imag()); };
        for (int i = 0; i < terms.PointCount(); ++i) {
            const TCalPoint* p = terms.CalPoint(i);
            for (size_t k = 0; k < 2; ++k)
                ASSERT_TRUE(finite(p->ReflectionTracking[k]) && finite(p->Directivity[k]) &&
                            finite(p->SourceMatch[k]) && finite(p->TransmissionTracking[k]) &&
                            finite(p->AbsNormA[k]) && finite(p->AbsNormB[k]) && finite(p->AbsNormR));
        }
    }
};

using Slot = std::pair<int, int>; // standard type, port
// The reflection standards sit on port 0 and the Thru on port 1, which fits the calls below that
// name 0 as the reflection port and 1 as the transmission port.
constexpr Slot kShort{CalStdType::Short, 0}, kOpen{CalStdType::Open, 0}, kLoad{CalStdType::Load, 0},
    kThru{CalStdType::Thru, 1};

TEST_F(CalibrTest, FreshSetHoldsNothing)
{
    // Ports 2 and -1 lie outside the two the set keeps; asking for them gives an empty tag and no
    // failure.
    for (int port : {0, 1, 2, -1})
        EXPECT_EQ(set.GetMethodTag(port), "");
    EXPECT_EQ(set.EarliestStandardTime(), 0.0);
    EXPECT_FALSE(set.ErrorTerms);
    EXPECT_FALSE(set.IsStandardStored(CalStdType::Short, 0));
    EXPECT_FALSE(set.IsStandardStored(4, 0));
    EXPECT_FALSE(set.IsStandardMeasured(0, 2));
    // Writes to a type or port out of range are ignored. Comparing the whole array afterwards
    // shows that they did not set some other flag instead.
    set.SetStandardMeasured(-1, 0, true);
    set.SetStandardMeasured(0, 2, true);
    EXPECT_EQ(set.Measured, TCalibr::PerStandard<bool>{});
}

TEST_F(CalibrTest, MethodTagsFollowTheCodes)
{
    const char* tags[] = {"", "RT", "RO", "RS", "F1", "OP", ""};
    // Codes 1 to 5 have a tag; both 0 and 6, the first code past them, give an empty one.
    for (uint8_t code = 0; code < 7; ++code) {
        set.Method[1] = code;
        EXPECT_EQ(set.GetMethodTag(1), tags[code]);
    }
}

TEST_F(CalibrTest, StoringAStandardCopiesItsReadingsAndOtherSettingsStartAfresh)
{
    Store(CalStdType::Short, 0, *sweep, 45001.5);
    // Stored second but dated earlier, so 45000.25 is expected only if the set takes the minimum
    // and not the time of the first store.
    Store(CalStdType::Open, 0, *sweep, 45000.25);
    ASSERT_TRUE(set.IsStandardStored(CalStdType::Short, 0));
    const TFPoint* p = set.Standards[CalStdType::Short][0]->Point(5);
    EXPECT_EQ(p->SParam[0], box.Reflect(p->Frequency, Actual(CalStdType::Short, p->Frequency)));
    EXPECT_EQ(p->RefValue, TComplex(0.7, 0.0));
    EXPECT_EQ(set.Params.NPoints, 21);
    EXPECT_EQ(set.EarliestStandardTime(), 45000.25);

    // The methods name the terms in force, which stay until the next computation.
    set.Method = {2, 1};
    // 31 points against 21 make this another sweep. Storing the Load over it drops the Short and
    // the Open, and with them their times, so the earliest becomes the Load's own 45002.0.
    FOwned<TRange> other = Sweep(31);
    Store(CalStdType::Load, 0, *other, 45002.0);
    EXPECT_FALSE(set.IsStandardStored(CalStdType::Short, 0));
    EXPECT_FALSE(set.IsStandardStored(CalStdType::Open, 0));
    EXPECT_TRUE(set.IsStandardStored(CalStdType::Load, 0));
    EXPECT_FALSE(set.IsStandardMeasured(CalStdType::Open, 0));
    EXPECT_EQ(set.Method, (std::array<uint8_t, 2>{2, 1}));
    EXPECT_EQ(set.Params.NPoints, 31);
    EXPECT_EQ(set.EarliestStandardTime(), 45002.0);
}

TEST_F(CalibrTest, AStandardOverOtherPointsStartsAfreshWhereTheSettingsCompareEqual)
{
    // On the calibration grid the settings name no number of points: a
    // factory run of another model takes it from the channel.
    FOwned<TRange> grid100 = test::SweepRange(kSweepCalGrid, 0.3, 1300.0, 100);
    FOwned<TRange> grid200 = test::SweepRange(kSweepCalGrid, 0.3, 1300.0, 200);
    // The premise of the test: the settings alone show no difference, so the set has to look at
    // the points as well when it decides whether to keep what it holds.
    ASSERT_TRUE(grid200->SameParams(grid100->Segments(), grid100->Params()));
    ASSERT_EQ(grid100->PointCount(), 100);
    ASSERT_EQ(grid200->PointCount(), 200);

    Store(CalStdType::Open, 0, *grid100);
    Store(CalStdType::Thru, 1, *grid100);
    set.Method = {2, 1};
    // 200 points cannot be paired one by one with the 100 of the Open and the Thru, so both go.
    // The methods stay, as in the test above.
    Store(CalStdType::Short, 0, *grid200);
    EXPECT_FALSE(set.IsStandardStored(CalStdType::Open, 0));
    EXPECT_FALSE(set.IsStandardStored(CalStdType::Thru, 1));
    EXPECT_FALSE(set.IsStandardMeasured(CalStdType::Open, 0));
    EXPECT_EQ(set.Method, (std::array<uint8_t, 2>{2, 1}));
    ASSERT_TRUE(set.IsStandardStored(CalStdType::Short, 0));
    EXPECT_EQ(set.Standards[CalStdType::Short][0]->PointCount(), 200);

    // The same standard again over the other points: a copy of those points.
    Store(CalStdType::Short, 0, *grid100);
    ASSERT_TRUE(set.IsStandardStored(CalStdType::Short, 0));
    EXPECT_EQ(set.Standards[CalStdType::Short][0]->PointCount(), 100);
    EXPECT_EQ(set.Standards[CalStdType::Short][0]->Point(99)->Frequency, grid100->Point(99)->Frequency);
}

// A collection started at other settings (the standards held before are
// dropped) leaves the terms in force named until a computation takes their
// place: one refused keeps them and their methods, in the set and in its
// stream. The next computation settles its methods from the new standards
// alone: the Thru of the one-path calibration in force is not the Thru
// measured now.
TEST_F(CalibrTest, ACollectionAtOtherSettingsLeavesTheCalibrationInForceNamed)
{
    StoreAll(set, *sweep);
    // An empty result means the terms were computed; a value carries the reason of a refusal. The
    // assertions on this call in the other tests read the same way.
    ASSERT_FALSE(set.ComputeErrorTerms(0, 1, CalMethod::OnePath, false));
    // Serves to tell whether the set still holds the very same object after the refusal.
    const TCalRange* inForce = set.ErrorTerms.get();
    const std::array<uint8_t, 2> onePath{CalMethod::OnePath, CalMethod::OnePath};

    // Short, Open and Load that read alike, over other points.
    FOwned<TRange> other = Sweep(31);
    for (int type : {CalStdType::Short, CalStdType::Open, CalStdType::Load}) {
        // Each standard is measured as usual, then its reflection readings are overwritten with
        // one constant, so that Short, Open and Load all read 0.9 - 0.2i at each point.
        FOwned<TRange> measured = CreateOwned<TRange>(nullptr, *other);
        Measure(*measured, type, 0);
        for (int i = 0; i < measured->PointCount(); ++i)
            measured->SetPointSParam(0, i, TComplex(0.9, -0.2));
        // Storing the Short drops the four standards of the 21-point sweep; the Open and the Load
        // share its points and join it.
        set.StoreStandard(type, 0, 45001.0, *measured);
        set.SetStandardMeasured(type, 0, true);
    }
    EXPECT_EQ(set.Method, onePath);
    EXPECT_EQ(set.GetMethodTag(0), "OP");
    const std::optional<CalRefusal> refusal = set.ComputeErrorTerms(0, 1, CalMethod::Solt1, false);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->reason, CalRefusal::Reason::Alike);
    EXPECT_EQ(set.Method, onePath);
    EXPECT_EQ(set.ErrorTerms.get(), inForce);

    // The stream carries the terms in force with their 21 points and their methods, although the
    // standards now held have 31.
    TCalibr read;
    ASSERT_EQ(read.ReadCalStream(set.WriteCalStream()), CalReadResult::Loaded);
    EXPECT_EQ(read.Method, onePath);
    ASSERT_TRUE(read.ErrorTerms);
    EXPECT_EQ(read.ErrorTerms->PointCount(), 21);

    set.ClearMeasuredStandards(); // Cancel: the Load is not taken for the response
    // The Open of the refused collection is still held, since clearing the flags does not drop
    // standards. Together with this Thru it gives the two responses expected below. The Load reads
    // like the Open and would be refused again if it still counted as measured.
    Store(CalStdType::Thru, 1, *other);
    ASSERT_FALSE(set.ComputeErrorTerms(0, 1, CalMethod::RespO, false));
    EXPECT_EQ(set.Method, (std::array<uint8_t, 2>{CalMethod::RespO, CalMethod::RespT}));
    ASSERT_TRUE(set.ErrorTerms);
    EXPECT_EQ(set.ErrorTerms->PointCount(), 31);
}

TEST_F(CalibrTest, ClearKeepsTimesSettingsAndTheCollectionChoice)
{
    StoreAll(set, *sweep);
    set.SetCollectionMethod(1, 5);
    // There is no port 2, so the call changes neither the method chosen for port 1 nor the current
    // port.
    set.SetCollectionMethod(2, 3);
    set.ComputeErrorTerms(0, 1, CalMethod::OnePath, false);
    ASSERT_TRUE(set.ErrorTerms);
    set.Clear();
    EXPECT_FALSE(set.ErrorTerms);
    EXPECT_EQ(set.Method, (std::array<uint8_t, 2>{0, 0}));
    EXPECT_FALSE(set.IsStandardStored(CalStdType::Thru, 1));
    EXPECT_EQ(set.CollectMethod, (std::array<uint8_t, 2>{0, 5}));
    EXPECT_EQ(set.CurrentPort, 1);
    EXPECT_EQ(set.CalTime, 45000.0);
    EXPECT_EQ(set.Params.NPoints, 21);
    EXPECT_TRUE(set.ReferenceOk[0]);
}

TEST_F(CalibrTest, MethodsAreSettledFromTheStandardsHeld)
{
    struct Case {
        const char* what;
        std::vector<Slot> held;
        // These slots have their flag cleared after storing, the state a computation leaves
        // behind. It decides what RESPO does with a Load: one still flagged is kept, one with a
        // cleared flag is dropped.
        std::vector<Slot> measuredBefore; // measured before the last computation
        // The methods in force steer the result. SOLT1 over the same four standards gives {4, 1}
        // from {0, 0} but {4, 0} from {5, 5}, where the Thru belonged to the one-path calibration
        // and is dropped.
        std::array<uint8_t, 2> before;
        // The code asked for, which need not be the outcome. Code 1 without a Thru falls back to 2
        // if an Open is held and else to 3 with a Short. Codes 7 and 9 name no method and keep of
        // `before` what the held standards still support: {4, 1} with just an Open and a Thru
        // becomes {0, 1}.
        int method;
        std::array<uint8_t, 2> after;
        std::vector<Slot> heldAfter;
        // False in the cases where both ports end without a method, since no terms are left then.
        bool terms;
    } cases[] = {
        {"RESPO drops a Short", {kOpen, kShort}, {}, {0, 0}, 2, {2, 0}, {kOpen}, true},
        {"RESPO keeps a Load just measured", {kOpen, kLoad}, {}, {0, 0}, 2, {2, 0}, {kOpen, kLoad}, true},
        {"RESPO drops an older Load", {kOpen, kLoad}, {kLoad}, {0, 0}, 2, {2, 0}, {kOpen}, true},
        {"RESPS drops an Open, keeps the Thru", {kShort, kOpen, kThru}, {}, {0, 0}, 3, {3, 1}, {kShort, kThru}, true},
        {"RESPO without an Open", {kShort}, {}, {2, 0}, 2, {0, 0}, {}, false},
        {"SOLT1 needs all three", {kShort, kOpen}, {}, {0, 0}, 4, {0, 0}, {kShort, kOpen}, false},
        {"SOLT1 with a Thru", {kShort, kOpen, kLoad, kThru}, {}, {0, 0}, 4, {4, 1}, {kShort, kOpen, kLoad, kThru}, true},
        {"SOLT1 after 1PATH drops the Thru", {kShort, kOpen, kLoad, kThru}, {}, {5, 5}, 4, {4, 0},
         {kShort, kOpen, kLoad}, true},
        {"1PATH", {kShort, kOpen, kLoad, kThru}, {}, {0, 0}, 5, {5, 5}, {kShort, kOpen, kLoad, kThru}, true},
        {"1PATH without the Thru", {kShort, kOpen, kLoad}, {}, {4, 0}, 5, {0, 0}, {kShort, kOpen, kLoad}, false},
        {"RESPT after 1PATH drops the reflection port", {kShort, kOpen, kLoad, kThru}, {}, {5, 5}, 1, {0, 1},
         {kThru}, true},
        {"RESPT keeps a one-port", {kShort, kOpen, kLoad, kThru}, {}, {4, 1}, 1, {4, 1},
         {kShort, kOpen, kLoad, kThru}, true},
        {"RESPT falls back to the Open", {kOpen, kShort}, {}, {0, 0}, 1, {2, 0}, {kOpen, kShort}, true},
        {"RESPT falls back to the Short", {kShort}, {}, {0, 0}, 1, {3, 0}, {kShort}, true},
        {"RESPT alone", {kThru}, {}, {0, 0}, 1, {0, 1}, {kThru}, true},
        {"method 0 drops every standard", {kShort, kOpen, kLoad, kThru}, {}, {5, 5}, 0, {0, 0}, {}, false},
        {"an unknown code keeps the methods", {kShort, kOpen, kLoad, kThru}, {}, {4, 1}, 9, {4, 1},
         {kShort, kOpen, kLoad, kThru}, true},
        {"an unknown code without methods", {kShort, kOpen, kLoad, kThru}, {}, {0, 0}, 7, {0, 0},
         {kShort, kOpen, kLoad, kThru}, false},
        {"an unknown code after the standards went", {kThru}, {}, {5, 5}, 9, {0, 0}, {kThru}, false},
        {"an unknown code keeps a Thru response", {kOpen, kThru}, {}, {4, 1}, 9, {0, 1}, {kOpen, kThru}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The standards of the sweep whose methods are in force, not a
        // collection started afresh at other settings.
        TCalibr s;
        sweep->GetParams(s.Params, s.Segments);
        for (const Slot& slot : c.held)
            Store(s, slot.first, slot.second, *sweep);
        for (const Slot& slot : c.measuredBefore)
            s.SetStandardMeasured(slot.first, slot.second, false);
        // Has to come before the computation, which takes these as the methods in force.
        s.Method = c.before;
        s.ComputeErrorTerms(0, 1, c.method, false);

        EXPECT_EQ(s.Method, c.after);
        std::set<Slot> expected(c.heldAfter.begin(), c.heldAfter.end());
        // Visits all the slots and not just the expected ones, so a standard kept by mistake fails
        // as well as one lost.
        for (int type = 0; type < CalStdType::Count; ++type)
            for (int port = 0; port < 2; ++port)
                EXPECT_EQ(s.IsStandardStored(type, port), expected.count({type, port}) == 1)
                    << "type " << type << " port " << port;
        EXPECT_EQ(bool(s.ErrorTerms), c.terms);
        // The flags are used up by the computation even where it yields no terms. A refusal is
        // different and keeps them, as the refusal tests below check.
        EXPECT_EQ(s.Measured, TCalibr::PerStandard<bool>{});
        if (s.ErrorTerms)
            ExpectFinite(*s.ErrorTerms);
    }
}

TEST_F(CalibrTest, OnePathTransmissionNeedsItsReflectionPort)
{
    StoreAll(set, *sweep);
    set.ComputeErrorTerms(0, 1, CalMethod::OnePath, false);
    // There is no reflection port here and 9 names no method. Port 1 cannot keep a one-path method
    // without its partner, and once neither port is calibrated the terms go too.
    set.ComputeErrorTerms(-1, 1, 9, false);
    EXPECT_EQ(set.Method[1], CalMethod::None);
    EXPECT_FALSE(set.ErrorTerms);
    // Without a transmission port the reflection port keeps its method and terms.
    set.ComputeErrorTerms(0, 5, CalMethod::OnePath, false);
    EXPECT_EQ(set.Method[0], CalMethod::OnePath);
    ASSERT_TRUE(set.ErrorTerms);
    // Port 5 does not exist, so no transmission was solved and the term stays zero, while the
    // reflection terms are there.
    EXPECT_EQ(set.ErrorTerms->CalPoint(2)->TransmissionTracking[1], TComplex());
    EXPECT_NE(set.ErrorTerms->CalPoint(2)->ReflectionTracking[0], TComplex());
}

TEST_F(CalibrTest, WithoutTheReferenceReceiverNoFullOnePort)
{
    device.ModelIndex = 1;
    // The standards outlast all three calls, and each result builds on them. One-path is given up
    // for both ports, {0, 0}; SOLT1 then leaves just the response of the Thru, {0, 1}; RESPT adds
    // the response of the Open to it, {2, 1}.
    StoreAll(set, *sweep);
    set.ComputeErrorTerms(0, 1, CalMethod::OnePath, false);
    EXPECT_EQ(set.Method, (std::array<uint8_t, 2>{0, 0}));
    EXPECT_FALSE(set.ReferenceOk[0]);
    set.ComputeErrorTerms(0, 1, CalMethod::Solt1, false);
    EXPECT_EQ(set.Method, (std::array<uint8_t, 2>{0, 1}));
    set.ComputeErrorTerms(0, 1, CalMethod::RespT, false);
    EXPECT_EQ(set.Method, (std::array<uint8_t, 2>{2, 1}));
}

// Counts the averaging restarts asked of the sequencer.
struct CountingSweep : ISweepControl {
    // The other calls do nothing, so the count moves through ClearAveraging() alone.
    void StopSweep() override {}
    void RebuildAllRanges() override {}
    void StartSweep(int) override {}
    void ClearAveraging() override { ++clears; }
    int clears = 0;
};

TEST_F(CalibrTest, OnePathTermsRecoverTheErrorBox)
{
    CountingSweep sequencer;
    SweepControl = &sequencer;
    module.Kits->SetCurrentKit(4); // standards with offsets, loss and capacitance
    StoreAll(set, *sweep);
    set.ComputeErrorTerms(0, 1, CalMethod::OnePath, false);
    // Reset ahead of the assertions: ASSERT returns from the test at once, and the global pointer
    // would be left aimed at a local object that is gone.
    SweepControl = nullptr;
    EXPECT_EQ(sequencer.clears, 0); // the averages are of readings the terms leave alone
    ASSERT_TRUE(set.ErrorTerms);
    ASSERT_EQ(set.ErrorTerms->PointCount(), 21);
    for (int i = 0; i < 21; ++i) {
        const TCalPoint* p = set.ErrorTerms->CalPoint(i);
        const double f = p->Frequency;
        SCOPED_TRACE(f);
        ExpectComplexNear(p->Directivity[0], box.ED(f), 1e-10);
        ExpectComplexNear(p->SourceMatch[0], box.ES(f), 1e-10);
        ExpectComplexNear(p->ReflectionTracking[0], box.ER(f), 1e-12);
        ExpectComplexNear(p->TransmissionTracking[1], box.ET(f), 1e-12);
        // The full solution leaves the receiver normalisation at zero; the response methods fill
        // it in, as ResponseTermsAndReceiverNormalisation checks.
        EXPECT_EQ(p->AbsNormA[0], TComplex());
        EXPECT_EQ(p->AbsNormB[1], TComplex());
    }
    EXPECT_EQ(set.KitName, "H4.7 Type-N -F-");
    EXPECT_EQ(set.CalTime, 45000.0);
}

TEST_F(CalibrTest, EveryMethodRecoversTheErrorBoxItModels)
{
    struct Case {
        const char* what;
        int method;
        std::vector<Slot> held;
        bool sourceMatch; // the box has one: only the full one-port solves it
        bool directivity; // the box has one: a response needs a Load to solve it
    } cases[] = {
        {"open response with a Load", CalMethod::RespO, {kOpen, kLoad}, false, true},
        {"short response with a Load", CalMethod::RespS, {kShort, kLoad}, false, true},
        {"open response", CalMethod::RespO, {kOpen}, false, false},
        {"short response", CalMethod::RespS, {kShort}, false, false},
        {"thru response", CalMethod::RespT, {kThru}, true, true},
        {"full one-port", CalMethod::Solt1, {kShort, kOpen, kLoad}, true, true},
        {"one-path two-port", CalMethod::OnePath, {kShort, kOpen, kLoad, kThru}, true, true},
    };
    // Kit 4's Load and Thru are ideal lines of no length, kit 6's have loss.
    for (int kit : {4, 6}) {
        module.Kits->SetCurrentKit(kit);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "kit " << kit << ", " << c.what);
            // Supplies the default functions. `box` is shared by all the cases, so each of them
            // has to set both ES and ED again, or it would inherit the zeros of the case before.
            test::ErrorBox plain;
            box.ES = c.sourceMatch ? plain.ES : [](double) { return TComplex(); };
            box.ED = c.directivity ? plain.ED : [](double) { return TComplex(); };
            TCalibr s;
            for (const Slot& slot : c.held)
                Store(s, slot.first, slot.second, *sweep);
            ASSERT_EQ(s.ComputeErrorTerms(0, 1, c.method, false), std::nullopt);
            ASSERT_TRUE(s.ErrorTerms);
            // A term the method does not solve is expected to be exactly or nearly zero, even
            // where the box has one: the thru response runs against full directivity and source
            // match, and must report neither.
            const bool reflection = c.method != CalMethod::RespT;
            const bool transmission = c.method == CalMethod::RespT || c.method == CalMethod::OnePath;
            for (int i = 0; i < s.ErrorTerms->PointCount(); ++i) {
                const TCalPoint* p = s.ErrorTerms->CalPoint(i);
                const double f = p->Frequency;
                SCOPED_TRACE(f);
                ExpectComplexNear(p->ReflectionTracking[0], reflection ? box.ER(f) : TComplex(), 1e-12);
                EXPECT_LE(std::abs(p->Directivity[0] - (reflection ? box.ED(f) : TComplex())), 1e-10);
                // Depends on the order of the codes: Solt1 is 4 and OnePath is 5, and these two
                // solve a source match.
                EXPECT_LE(std::abs(p->SourceMatch[0] - (c.method >= CalMethod::Solt1 ? box.ES(f) : TComplex())),
                          1e-10);
                ExpectComplexNear(p->TransmissionTracking[1], transmission ? box.ET(f) : TComplex(), 1e-12);
            }
        }
    }
}

TEST_F(CalibrTest, IdealMeasurementsGiveIdealTerms)
{
    // The readings are those of a perfect load, open and short: 0, 1 and -1. The load gives ED =
    // 0. The other two lie evenly about it, so ES = (1 - 1) / (1 + 1) = 0, and ER = 1 is what
    // remains. The values come out exact, so no tolerance is needed.
    const ReflectionTerms t = SolveThreeStandards(Kit(0), TComplex(0, 0), TComplex(1, 0), TComplex(-1, 0), 500.0);
    EXPECT_EQ(t.ED, TComplex(0, 0));
    EXPECT_EQ(t.ER, TComplex(1, 0));
    EXPECT_EQ(t.ES, TComplex(0, 0));
}

TEST_F(CalibrTest, ResponseTermsAndReceiverNormalisation)
{
    box.ES = [](double) { return TComplex(); }; // what a response calibration can remove exactly
    module.Kits->SetCurrentKit(3);
    Store(CalStdType::Open, 0, *sweep);
    Store(CalStdType::Load, 0, *sweep);
    Store(CalStdType::Thru, 1, *sweep);
    set.ComputeErrorTerms(0, 1, CalMethod::RespO, false);
    ASSERT_EQ(set.Method, (std::array<uint8_t, 2>{2, 1}));
    // The first point, one inside and the last of the 21.
    for (int i : {0, 7, 20}) {
        const TCalPoint* p = set.ErrorTerms->CalPoint(i);
        const TFPoint* open = set.Standards[CalStdType::Open][0]->Point(i);
        const TFPoint* thru = set.Standards[CalStdType::Thru][1]->Point(i);
        const double f = p->Frequency;
        ExpectComplexNear(p->ReflectionTracking[0], box.ER(f));
        ExpectComplexNear(p->Directivity[0], box.ED(f), 1e-10);
        EXPECT_EQ(p->SourceMatch[0], TComplex());
        ExpectComplexNear(p->TransmissionTracking[1], box.ET(f));
        // The normalisation is taken from magnitudes of readings, not from solved terms: A and R
        // from the Open, B of port 1 from the Thru.
        EXPECT_EQ(p->AbsNormA[0], TComplex(std::abs(open->AbsValue[0]), 0));
        EXPECT_EQ(p->AbsNormR, TComplex(std::abs(open->RefValue), 0));
        EXPECT_EQ(p->AbsNormB[1], TComplex(std::abs(thru->AbsValue[1]), 0));
    }

    // Without the Load (measured before the last computation now): ER alone.
    Store(CalStdType::Open, 0, *sweep);
    // The computation above cleared the flags and the Open alone was stored again, so the Load
    // counts as old and is dropped. Without it the directivity is zero, and the tracking is simply
    // the Open's reading divided by the Open's actual reflection.
    set.ComputeErrorTerms(0, 1, CalMethod::RespO, false);
    EXPECT_FALSE(set.IsStandardStored(CalStdType::Load, 0));
    const TCalPoint* p = set.ErrorTerms->CalPoint(3);
    const TFPoint* open = set.Standards[CalStdType::Open][0]->Point(3);
    ExpectComplexNear(p->ReflectionTracking[0], open->SParam[0] / Actual(CalStdType::Open, p->Frequency));
    EXPECT_EQ(p->Directivity[0], TComplex());

    // The ideal flag takes the readings as they are.
    set.ComputeErrorTerms(0, 1, CalMethod::RespO, true);
    // Looked up again because a computation can replace the terms that `p` pointed into.
    p = set.ErrorTerms->CalPoint(3);
    EXPECT_EQ(p->ReflectionTracking[0], open->SParam[0]);
    EXPECT_EQ(p->TransmissionTracking[1], set.Standards[CalStdType::Thru][1]->Point(3)->SParam[1]);
}

TEST_F(CalibrTest, TransmissionResponseAloneCopiesTheThruSweep)
{
    // A sweep over power, from -20 to 0 in 11 points. No reflection standard is held, so the mode
    // and the points of the terms can only come from the Thru.
    FOwned<TRange> power = test::SweepRange(kSweepPow, -20.0, 0.0, 11);
    Store(CalStdType::Thru, 1, *power);
    set.ComputeErrorTerms(0, 1, CalMethod::RespT, false);
    ASSERT_TRUE(set.ErrorTerms);
    EXPECT_EQ(set.ErrorTerms->Params().SweepMode, kSweepPow);
    EXPECT_EQ(set.ErrorTerms->PointCount(), 11);
    for (int i = 0; i < 11; ++i) {
        const TCalPoint* point = set.ErrorTerms->CalPoint(i);
        EXPECT_EQ(point->ReflectionTracking[0], TComplex());
        EXPECT_EQ(point->Directivity[0], TComplex());
        EXPECT_EQ(point->SourceMatch[0], TComplex());
        EXPECT_NE(point->TransmissionTracking[1], TComplex());
    }
}

// Readings of the demo instrument, which answers every standard alike: one
// reflection near 0 dB, with noise of up to `noise` on each component.
struct AlikeReadings {
    // A fixed seed makes the runs repeatable. The generator moves on from one standard to the
    // next, so their noise differs although the readings beneath it are the same.
    std::minstd_rand random{7};
    double noise = 0.0;

    TComplex At(double f)
    {
        // With `noise` at 0 the interval shrinks to 0 and nothing is added. A reading then depends
        // on the frequency alone, and all the standards read exactly equal.
        std::uniform_real_distribution<double> n(-noise, noise);
        const TComplex e(n(random), n(random));
        // 0.998 is about -0.017 dB. At f = 100 the phase is -1 radian.
        return std::polar(0.998, -0.01 * f) + e;
    }
    // The reflection standard's readings, at `only` alone when not negative.
    void Into(TCalibr& set, const Slot& slot, int only = -1)
    {
        // Works on the copy the set holds, so the stored and measured flags stay as Store() left
        // them. The standard has to be stored before this is called.
        TRange& sweep = *set.Standards[static_cast<size_t>(slot.first)][static_cast<size_t>(slot.second)];
        for (int i = 0; i < sweep.PointCount(); ++i)
            if (only < 0 || i == only)
                sweep.Point(i)->SParam[0] = At(sweep.Point(i)->Frequency);
    }
};

// Noise of up to `amplitude` on each component of every reading of a standard.
void AddNoise(TCalibr& set, const Slot& slot, double amplitude, std::minstd_rand& random)
{
    // The generator belongs to the caller, so successive standards draw from one sequence and do
    // not get the same noise.
    std::uniform_real_distribution<double> n(-amplitude, amplitude);
    TRange& sweep = *set.Standards[static_cast<size_t>(slot.first)][static_cast<size_t>(slot.second)];
    for (int i = 0; i < sweep.PointCount(); ++i)
        for (TComplex& z : sweep.Point(i)->SParam)
            z += TComplex(n(random), n(random));
}

TEST_F(CalibrTest, StandardsThatCannotBeToldApartAreRefusedAndTheSetKeepsItsCalibration)
{
    using Reason = CalRefusal::Reason;
    struct Case {
        const char* what;
        int method;
        std::vector<Slot> alike; // read as the demo reads them
        double noise;
        // With 7, the other 20 points keep readings that can be told apart. One point where the
        // standards read alike is enough to refuse the whole set.
        int onlyPoint; // the standards read alike there alone (-1: everywhere)
        std::vector<Slot> distinct;
    } cases[] = {
        {"full one-port, equal readings", CalMethod::Solt1, {kShort, kOpen, kLoad}, 0.0, -1, {}},
        // The demo's noise at its widest IF bandwidth (30 kHz), the least alike it gets.
        {"full one-port, the demo's noise", CalMethod::Solt1, {kShort, kOpen, kLoad}, 1.04e-4, -1, {}},
        {"one-path two-port", CalMethod::OnePath, {kShort, kOpen, kLoad}, 3.1e-5, -1, {kThru}},
        {"full one-port, alike at one point", CalMethod::Solt1, {kShort, kOpen, kLoad}, 0.0, 7, {}},
        {"response with a Load that reads as the Open", CalMethod::RespO, {kOpen, kLoad}, 3.1e-5, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A response calibration in use.
        TCalibr s;
        // The standards of the attempt that follows are dated 45100.0, later than this one, so a
        // calibration time taken over from them would show.
        Store(s, CalStdType::Open, 0, *sweep);
        ASSERT_FALSE(s.ComputeErrorTerms(0, 1, CalMethod::RespO, false));
        ASSERT_EQ(s.GetMethodTag(0), "RO");
        const TCalRange* inUse = s.ErrorTerms.get();
        // A copy of the value, kept beside the pointer: an unchanged pointer would not reveal
        // terms rewritten in place.
        const TComplex tracking = inUse->CalPoint(3)->ReflectionTracking[0];
        const TDateTime calTime = s.CalTime;

        for (const Slot& slot : c.alike)
            Store(s, slot.first, slot.second, *sweep, 45100.0);
        for (const Slot& slot : c.distinct)
            Store(s, slot.first, slot.second, *sweep, 45100.0);
        AlikeReadings readings{.noise = c.noise};
        for (const Slot& slot : c.alike)
            readings.Into(s, slot, c.onlyPoint);
        // Taken after the readings were replaced and just before the call, so a flag changed by
        // the refused computation itself is noticed.
        const TCalibr::PerStandard<bool> stored = s.Stored, measured = s.Measured;

        const std::optional<CalRefusal> refusal = s.ComputeErrorTerms(0, 1, c.method, false);
        // The refusal names the first point at which the standards read alike: index 0 when they
        // do so everywhere, otherwise the single index of the case.
        const int at = c.onlyPoint < 0 ? 0 : c.onlyPoint;
        ASSERT_TRUE(refusal);
        EXPECT_EQ(*refusal, (CalRefusal{Reason::Alike, sweep->Point(at)->Frequency}));
        // Nothing changed: the calibration in use, its tag and time, and the
        // standards to measure again.
        EXPECT_EQ(s.GetMethodTag(0), "RO");
        EXPECT_EQ(s.GetMethodTag(1), "");
        EXPECT_EQ(s.ErrorTerms.get(), inUse);
        EXPECT_EQ(inUse->CalPoint(3)->ReflectionTracking[0], tracking);
        EXPECT_EQ(s.CalTime, calTime);
        EXPECT_EQ(s.Stored, stored);
        EXPECT_EQ(s.Measured, measured);
    }

    // A kit whose Open answers 0 (a data standard with one frequency): the
    // response divides by it.
    UseData(0, kKitOpen, "open.s1p", "# MHz S RI R 50\n100 1 0\n");
    // Makes sure of the premise before the set is tried: with an actual reflection of exactly 0
    // the division gives no finite tracking, at the first point already.
    ASSERT_EQ(OpenResponse(Kit(0), 1e8), TComplex());
    Store(CalStdType::Open, 0, *sweep);
    EXPECT_EQ(set.ComputeErrorTerms(0, 1, CalMethod::RespO, false),
              (CalRefusal{Reason::NotFinite, sweep->Point(0)->Frequency}));
    // No calibration was in force, so there is still none, and the Open stays marked as measured.
    EXPECT_FALSE(set.ErrorTerms);
    EXPECT_TRUE(set.IsStandardMeasured(CalStdType::Open, 0));
}

// A sweep like `base` at another source power.
FOwned<TRange> AtPower(const TRange& base, double dbm)
{
    // The copy keeps the frequencies of `base`. Since just the power is changed, the difference
    // can be found in the settings but not in the points.
    FOwned<TRange> range = CreateOwned<TRange>(nullptr, base);
    RangeParam p;
    TSegments s;
    range->GetParams(p, s);
    p.OutputPower = dbm;
    range->ApplyParams(false, s, p);
    return range;
}

TEST_F(CalibrTest, StandardsOfTwoSweepsAreRefusedAndTheSetKeepsItsCalibration)
{
    // Against the 200-point grid of the last case the settings compare equal, so that mix is
    // refused only if the points are compared too. The power case is the reverse.
    FOwned<TRange> grid = test::SweepRange(kSweepCalGrid, 0.3, 1300.0, 100);
    struct Case {
        const char* what;
        int method;
        // Held by reference, so the sweep and the grid have to outlive the table.
        const TRange& base;
        std::vector<Slot> onBase;
        Slot other; // measured over `over`
        FOwned<TRange> over;
    } cases[] = {
        {"thru response beside an Open of another span", CalMethod::RespT, *sweep, {kOpen}, kThru,
         Sweep(21, 300.0, 700.0)},
        {"open response with a Load over more points", CalMethod::RespO, *sweep, {kOpen}, kLoad, Sweep(41)},
        {"full one-port with a Load over fewer points", CalMethod::Solt1, *sweep, {kShort, kOpen}, kLoad, Sweep(11)},
        {"one-path two-port with the Thru at another power", CalMethod::OnePath, *sweep, {kShort, kOpen, kLoad},
         kThru, AtPower(*sweep, -20.0)},
        {"one-path two-port on the calibration grid, the Short over more points", CalMethod::OnePath, *grid,
         {kOpen, kLoad, kThru}, kShort, test::SweepRange(kSweepCalGrid, 0.3, 1300.0, 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A response calibration in use.
        TCalibr s;
        Store(s, CalStdType::Open, 0, c.base);
        ASSERT_FALSE(s.ComputeErrorTerms(0, 1, CalMethod::RespO, false));
        const TCalRange* inUse = s.ErrorTerms.get();
        const TDateTime calTime = s.CalTime;
        for (const Slot& slot : c.onBase)
            Store(s, slot.first, slot.second, c.base, 45100.0);
        // However it came there, a standard of the other sweep beside them.
        FOwned<TRange> measured = CreateOwned<TRange>(nullptr, *c.over);
        Measure(*measured, c.other.first, c.other.second);
        const auto type = static_cast<size_t>(c.other.first), port = static_cast<size_t>(c.other.second);
        // Put straight into the arrays. Storing it the usual way would drop the standards of the
        // other sweep, and there would be no mixture left to refuse.
        s.Standards[type][port] = std::move(measured);
        s.Stored[type][port] = s.Measured[type][port] = true;
        const TCalibr::PerStandard<bool> stored = s.Stored, measuredFlags = s.Measured;

        // The mismatch concerns whole sweeps and not a point, so the frequency of the refusal is
        // 0.
        EXPECT_EQ(s.ComputeErrorTerms(0, 1, c.method, false), (CalRefusal{CalRefusal::Reason::MixedSweeps, 0.0}));
        EXPECT_EQ(s.ErrorTerms.get(), inUse);
        EXPECT_EQ(s.Method, (std::array<uint8_t, 2>{CalMethod::RespO, CalMethod::None}));
        EXPECT_EQ(s.CalTime, calTime);
        EXPECT_EQ(s.Stored, stored);
        EXPECT_EQ(s.Measured, measuredFlags);
    }
    EXPECT_EQ(CalRefusalText({CalRefusal::Reason::MixedSweeps, 0.0}, true),
              "Calibration not applied: the standards were measured over different sweeps");
}

TEST_F(CalibrTest, DistinctStandardsAreSolvedEvenWhenNoisyAndResponsesFromAnyOne)
{
    struct Case {
        const char* what;
        int method;
        std::vector<Slot> held;
        // What counts is the noise against the spread of the readings. Behind the loss the
        // tracking is near 1e-4, so Short and Open lie somewhat under 2e-4 apart, which is still
        // well over a thousand times the 1e-7 of noise in that case.
        double noise;       // on every reading, per component
        double lossDb;      // between the bridge and the standards, both ways
        bool alike;         // the reflection standards read as the demo reads them
        std::array<uint8_t, 2> methods;
    } cases[] = {
        // -60 dB of noise: far more than an instrument shows at any IF bandwidth.
        {"thru response", CalMethod::RespT, {kThru}, 1e-3, 0, false, {0, 1}},
        {"open response with a Load", CalMethod::RespO, {kOpen, kLoad}, 1e-3, 0, false, {2, 0}},
        {"short response", CalMethod::RespS, {kShort}, 1e-3, 0, false, {3, 0}},
        {"full one-port", CalMethod::Solt1, {kShort, kOpen, kLoad}, 1e-3, 0, false, {4, 0}},
        {"one-path two-port", CalMethod::OnePath, {kShort, kOpen, kLoad, kThru}, 1e-3, 0, false, {5, 5}},
        // Readings within half a per cent of each other around the
        // directivity, yet far apart against the noise.
        {"full one-port behind 40 dB of loss", CalMethod::Solt1, {kShort, kOpen, kLoad}, 1e-7, 80, false, {4, 0}},
        // One standard solves nothing against another.
        {"open response from the demo", CalMethod::RespO, {kOpen}, 3.1e-5, 0, true, {2, 0}},
        {"short response from the demo", CalMethod::RespS, {kShort}, 3.1e-5, 0, true, {3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The 80 dB are the total of both ways: 10^(-80 / 20) = 1e-4. Cases with 0 dB get a factor
        // of 1.
        const double loss = std::pow(10.0, -c.lossDb / 20.0);
        // `loss` is captured by value because the box keeps the function after this iteration
        // ends. It is set anew in each case, or the loss of one case would carry over into the
        // next.
        box.ER = [loss](double f) { return loss * std::polar(0.9 - f * 1e-4, -f * 0.012); };
        TCalibr s;
        for (const Slot& slot : c.held)
            Store(s, slot.first, slot.second, *sweep);
        // Seeded inside the loop, so the noise of a case does not depend on the cases that ran
        // before it.
        std::minstd_rand random(11);
        AlikeReadings readings{.noise = c.noise};
        for (const Slot& slot : c.held) {
            if (c.alike)
                readings.Into(s, slot);
            else
                AddNoise(s, slot, c.noise, random);
        }

        EXPECT_EQ(s.ComputeErrorTerms(0, 1, c.method, false), std::nullopt);
        EXPECT_EQ(s.Method, c.methods);
        ASSERT_TRUE(s.ErrorTerms);
        // These cases end with the methods. Readings that are alike do not follow the box at all,
        // and an open or short response leaves the box's source match inside its tracking, so the
        // terms could not match the box.
        if (c.alike || c.method == CalMethod::RespO || c.method == CalMethod::RespS)
            continue;
        // The noise moves the terms by about as much as it moves the readings.
        for (int i = 0; i < s.ErrorTerms->PointCount(); ++i) {
            const TCalPoint* p = s.ErrorTerms->CalPoint(i);
            const double f = p->Frequency;
            if (c.methods[0] != CalMethod::None) {
                // Ten times the noise of 1e-3. The bound on the tracking shrinks with the loss,
                // since the tracking itself does: behind 80 dB it is 1e-2 * 1e-4 = 1e-6, where a
                // fixed 1e-2 would let through a tracking of zero.
                EXPECT_LT(std::abs(p->Directivity[0] - box.ED(f)), 1e-2) << f;
                EXPECT_LT(std::abs(p->ReflectionTracking[0] - box.ER(f)), 1e-2 * loss) << f;
                EXPECT_LT(std::abs(p->SourceMatch[0] - box.ES(f)), 1e-2) << f;
            }
            if (c.methods[1] != CalMethod::None) {
                EXPECT_LT(std::abs(p->TransmissionTracking[1] - box.ET(f)), 2e-2) << f;
            }
        }
    }
}

} // namespace
} // namespace zl
