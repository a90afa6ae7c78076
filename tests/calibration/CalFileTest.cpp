/*
 * Writes calibration sets to the binary stream and to files, reads them back and checks which
 * error terms, methods and sweep settings survive. A test usually stores standards, computes terms
 * from them, writes the stream and loads it into a fresh set. To reach states the program would
 * not write, a stream is decoded into its content, edited and encoded again with fitting CRCs. The
 * result of a read tells four outcomes of a stream apart: loaded, refused with the set untouched,
 * empty, or read but without terms that fit. The last tests cover an older stream layout, which a
 * factory set and a user's set read differently, the cut of long kit names and errors of the file
 * system.
 */
#include "calibration/Calibr.h"

#include "calibration/CalStream.h"
#include "platform/ByteCodec.h"
#include "platform/Errors.h"
#include "platform/Folders.h"
#include "platform/ProgramClock.h"
#include "tests/calibration/CalFixture.h"
#include "tests/calibration/OlderCalStream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <tuple>
#include <vector>

namespace zl {
namespace {

struct CalFileTest : test::CalFixture {
    ManualClock clock;

    CalFileTest()
    {
        // The clock stands still at this time, so the time stored with a calibration can be
        // compared exactly after a round trip.
        clock.SetWall({2025, 6, 7, 8, 9, 10, 0});
        SetProgramClock(&clock);
    }
    // The program holds a pointer to the member `clock`, which is destroyed after this body; the
    // pointer has to go first.
    ~CalFileTest() override { SetProgramClock(nullptr); }

    // A set calibrated with `method` over `sweep`.
    void Calibrate(TCalibr& target, const TRange& sweep, int method)
    {
        StoreAll(target, sweep);
        target.ComputeErrorTerms(0, 1, method, false);
    }

    // The comparison is exact, since a stream must bring back the very same doubles. The
    // normalisation terms are left out because the stream does not carry them. The assertion on
    // the point count leaves only this function, so the caller goes on after a mismatch.
    static void ExpectSameTerms(const TCalRange& a, const TCalRange& b)
    {
        ASSERT_EQ(a.PointCount(), b.PointCount());
        for (int i = 0; i < a.PointCount(); ++i) {
            const TCalPoint* p = a.CalPoint(i);
            const TCalPoint* q = b.CalPoint(i);
            EXPECT_EQ(p->Frequency, q->Frequency);
            EXPECT_EQ(p->ReflectionTracking, q->ReflectionTracking);
            EXPECT_EQ(p->Directivity, q->Directivity);
            EXPECT_EQ(p->SourceMatch, q->SourceMatch);
            EXPECT_EQ(p->TransmissionTracking, q->TransmissionTracking);
        }
    }
};

TEST_F(CalFileTest, StreamOfA201PointSet)
{
    FOwned<TRange> sweep = Sweep(201, 0.3, 1300.0);
    Calibrate(set, *sweep, CalMethod::OnePath);
    const std::vector<uint8_t> bytes = set.WriteCalStream();
    // A head of 82 bytes is followed by 136 bytes per point: the stimulus takes 8, and four terms
    // for two ports at 16 bytes each take 128. For 201 points the first CRC stands at 27418, the
    // second at 27670, and the stream is 27674 bytes long.
    const size_t crc1 = 82 + 136 * 201;
    const size_t crc2 = crc1 + 4 + 208 + 40; // one segment in a new range's table
    ASSERT_EQ(bytes.size(), crc2 + 4);
    ByteReader in(bytes);
    in.Seek(crc1);
    EXPECT_EQ(in.U32(), crc32_z(0, bytes.data(), crc1));
    in.Seek(crc2);
    // The second CRC starts again from byte 0, so it covers the first CRC and the points as well
    // as the sweep settings behind them.
    EXPECT_EQ(in.U32(), crc32_z(0, bytes.data(), crc2));
    // The point count is the last field of the head: four bytes from 78 up to 82, where the points
    // begin.
    in.Seek(78);
    EXPECT_EQ(in.I32(), 201);
    // The stream opens with a text that ends in a zero byte, which is where the conversion to a
    // string stops.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data())), "2023-03-15");
}

TEST_F(CalFileTest, EveryMethodRoundTripsThroughAFile)
{
    // Chosen before the calibrations, as a set takes the name of the kit in use; the name is
    // compared after loading.
    module.Kits->SetCurrentKit(6);
    FOwned<TRange> sweep = Sweep(51, 50.0, 900.0);
    const std::string path = home.DataFolder() + "round.cal";
    // The methods share one file, so from the second turn on SaveToFile also has to replace an
    // older set. `back` is new in each turn and can owe nothing to the turn before.
    for (int method : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(method);
        TCalibr original;
        Calibrate(original, *sweep, method);
        ASSERT_TRUE(original.ErrorTerms);
        ASSERT_TRUE(original.SaveToFile(path));

        TCalibr back;
        EXPECT_EQ(back.LoadFromFile(path), CalReadResult::Loaded);
        EXPECT_EQ(back.Method, original.Method);
        EXPECT_EQ(back.ReferenceOk, original.ReferenceOk);
        EXPECT_EQ(back.KitName, "Agil. 85032B -F-");
        EXPECT_EQ(back.CalTime, EncodeDateTime(clock.Now()));
        EXPECT_TRUE(back.Params.DeembFile[0].empty());
        EXPECT_EQ(back.Params.NPoints, 51);
        EXPECT_EQ(back.Params.MinFrequency, 50.0);
        ExpectSameTerms(*back.ErrorTerms, *original.ErrorTerms);
        // Normalisation terms do not travel.
        EXPECT_EQ(back.ErrorTerms->CalPoint(3)->AbsNormA[0], TComplex());
        EXPECT_EQ(back.ErrorTerms->CalPoint(3)->AbsNormB[1], TComplex());
        // The measured standards are not in the file either. A loaded set can correct, but has
        // nothing from which to compute another method.
        EXPECT_FALSE(back.IsStandardStored(CalStdType::Thru, 1));
    }
}

TEST_F(CalFileTest, SegmentSweepBringsItsTableBack)
{
    FOwned<TRange> sweep = Sweep();
    RangeParam p;
    TSegments s;
    // The present settings are read first, so that ApplyParams changes only the fields set below.
    sweep->GetParams(p, s);
    p.SweepMode = kSweepSegm;
    p.SegmentListIFBW = true;
    s = {Segment{10, 100, 11, 300, 0, -10}, Segment{200, 400, 21, 1000, 0, -10}};
    sweep->ApplyParams(false, s, p);
    Calibrate(set, *sweep, CalMethod::Solt1);
    // The two segments have 11 and 21 points, and the terms have one entry for each of the 32.
    ASSERT_EQ(set.ErrorTerms->PointCount(), 32);

    TCalibr back;
    EXPECT_EQ(back.ReadCalStream(set.WriteCalStream()), CalReadResult::Loaded);
    EXPECT_EQ(back.Params.SweepMode, kSweepSegm);
    EXPECT_TRUE(back.Params.SegmentListIFBW);
    EXPECT_EQ(back.Segments, s);
    ExpectSameTerms(*back.ErrorTerms, *set.ErrorTerms);
}

TEST_F(CalFileTest, TermsLeftInForceByAStandardAtOtherSettingsTravelWithTheirOwnSweep)
{
    // A new collection started on another sweep drops the standards and the
    // methods, not the terms: they go on correcting until the next Apply.
    FOwned<TRange> segments = Sweep();
    RangeParam p;
    TSegments s;
    segments->GetParams(p, s);
    p.SweepMode = kSweepSegm;
    s = {Segment{10, 100, 11, 300, 0, -10}, Segment{200, 400, 21, 1000, 0, -10}};
    segments->ApplyParams(false, s, p);
    const struct Case {
        const char* what;
        int method;
        // The case owns its sweep. The segment sweep is moved into the table, so `segments` is
        // empty from there on.
        FOwned<TRange> next;
    } cases[] = {
        {"response open, then more points", CalMethod::RespO, Sweep(41)},
        {"response thru, then another span", CalMethod::RespT, Sweep(21, 300.0, 700.0)},
        {"one-path, then a segment sweep", CalMethod::OnePath, std::move(segments)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TCalibr original;
        Calibrate(original, *Sweep(), c.method);
        ASSERT_TRUE(original.ErrorTerms);
        // A standard measured at other settings begins the new collection. From here the set's own
        // parameters describe the new sweep, while the terms still belong to the old one.
        Store(original, CalStdType::Open, 0, *c.next);
        original.ClearMeasuredStandards();
        ASSERT_TRUE(original.ErrorTerms);
        // Makes sure the case is the intended one: if the set and its terms still agreed, the test
        // would pass without showing which sweep was written.
        ASSERT_FALSE(original.ErrorTerms->SameParams(original.Segments, original.Params));

        TCalibr back;
        EXPECT_EQ(back.ReadCalStream(original.WriteCalStream()), CalReadResult::Loaded);
        ASSERT_TRUE(back.ErrorTerms);
        ExpectSameTerms(*back.ErrorTerms, *original.ErrorTerms);
        // The stream took its settings from the terms and not from the set. With the set's newer
        // settings the terms would fail the check against the sweep when read, and be dropped.
        EXPECT_TRUE(original.ErrorTerms->SameParams(back.Segments, back.Params));
        EXPECT_EQ(back.Method, original.Method);
    }
}

TEST_F(CalFileTest, RefusedStreamsLeaveTheSetAsItWas)
{
    FOwned<TRange> sweep = Sweep();
    Calibrate(set, *sweep, CalMethod::Solt1);
    // The address of the terms is kept, not a copy. Comparing it at the end shows that the object
    // was not even replaced by an equal one.
    const TCalRange* terms = set.ErrorTerms.get();
    const std::vector<uint8_t> good = set.WriteCalStream();

    TCalibr target;
    // This set differs from the stream in point count and method, 11 points one-path against 21
    // points Solt1, so anything a refused stream left behind would show below.
    Calibrate(target, *Sweep(11), CalMethod::OnePath);
    const TCalRange* kept = target.ErrorTerms.get();
    const TDateTime time = target.CalTime;
    std::vector<uint8_t> damaged = good;
    // With 21 points the first CRC begins at 82 + 136 * 21 = 2938. One flipped bit there is enough
    // for a refusal although the points themselves are intact.
    damaged[82 + 136 * 21] ^= 1; // the first CRC
    EXPECT_EQ(target.ReadCalStream(damaged), CalReadResult::Refused);
    EXPECT_EQ(target.ReadCalStream({}), CalReadResult::Empty);
    damaged = good;
    // Without its last byte the stream ends inside the second CRC.
    damaged.resize(damaged.size() - 1);
    EXPECT_EQ(target.ReadCalStream(damaged), CalReadResult::Refused);
    // A method no code names, on either port, CRCs fitting: a damaged set.
    CalStreamContent content;
    ASSERT_EQ(DecodeCalStream(good, content), CalStreamStatus::Accepted);
    // Encoding the edited content computes new CRCs, so the refusal can only come from the method
    // numbers. One bad port is enough, even when the other names a real method.
    for (const std::array<int32_t, 2> methods :
         {std::array<int32_t, 2>{255, 0}, {CalMethod::Solt1, 6}, {CalMethod::Count, CalMethod::RespT}}) {
        content.Method = methods;
        EXPECT_EQ(target.ReadCalStream(EncodeCalStream(content)), CalReadResult::Refused)
            << methods[0] << " " << methods[1];
    }
    EXPECT_EQ(target.ErrorTerms.get(), kept);
    // 5 on both ports is the one-path method given to this set at the start.
    EXPECT_EQ(target.Method, (std::array<uint8_t, 2>{5, 5}));
    EXPECT_EQ(target.CalTime, time);
    EXPECT_EQ(target.Params.NPoints, 11);
    // Writing the stream did not disturb the set it came from.
    EXPECT_EQ(set.ErrorTerms.get(), terms);
}

TEST_F(CalFileTest, TermsThatDoNotFitTheSweepAreDropped)
{
    FOwned<TRange> sweep = Sweep();
    Calibrate(set, *sweep, CalMethod::OnePath);
    CalStreamContent c;
    ASSERT_EQ(DecodeCalStream(set.WriteCalStream(), c), CalStreamStatus::Accepted);
    const double stimulus = c.Items[7].Stimulus;
    // The stimulus is in MHz. An offset of 0.000011, which is 11 Hz, no longer counts as the
    // sweep's point, while the 9 Hz tried further down still does. One point out of place costs
    // the whole set of terms.
    c.Items[7].Stimulus = stimulus + 0.000011;
    TCalibr back;
    EXPECT_EQ(back.ReadCalStream(EncodeCalStream(c)), CalReadResult::NoMatchingTerms);
    EXPECT_FALSE(back.ErrorTerms);
    // No terms, no method: none is applied.
    EXPECT_EQ(back.Method, (std::array<uint8_t, 2>{0, 0}));
    EXPECT_EQ(back.GetMethodTag(0), "");
    // The sweep settings are taken over even when the terms are not; this is what separates
    // NoMatchingTerms from Refused.
    EXPECT_EQ(back.Params.NPoints, 21);

    c.Items[7].Stimulus = stimulus + 0.000009;
    // The same set is used again: a read that dropped the terms does not stand in the way of a
    // later good one.
    EXPECT_EQ(back.ReadCalStream(EncodeCalStream(c)), CalReadResult::Loaded);
    // Now 20 items stand against a sweep of 21 points. A missing point is treated like a misplaced
    // one.
    c.Items.pop_back();
    EXPECT_EQ(back.ReadCalStream(EncodeCalStream(c)), CalReadResult::NoMatchingTerms);
}

// The program writes zeros for the terms of a port without a method; an
// edited stream may carry others there. They correct nothing: the set reads
// as the stream of zeros there would, and a port with a method keeps
// correcting with its own terms.
TEST_F(CalFileTest, TermsOfAPortWithoutAMethodCorrectNothing)
{
    FOwned<TRange> sweep = Sweep();
    Calibrate(set, *sweep, CalMethod::OnePath);
    CalStreamContent full;
    ASSERT_EQ(DecodeCalStream(set.WriteCalStream(), full), CalStreamStatus::Accepted);
    // The start is a stream with good terms on both ports. Changing only the method numbers then
    // leaves real terms under a port that names none.
    ASSERT_EQ(full.ReferenceOk, (std::array<bool, 2>{true, true}));
    const double mhz = full.Items[5].Stimulus;
    const TComplex m11(0.3, -0.2), m21(0.1, 0.05);

    const struct Case {
        const char* name;
        std::array<uint8_t, 2> methods;
    } cases[] = {
        {"port 1 without a method, a thru response on port 2", {CalMethod::None, CalMethod::RespT}},
        {"an open response on port 1, port 2 without a method", {CalMethod::RespO, CalMethod::None}},
        {"no method on either port", {CalMethod::None, CalMethod::None}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two streams with the same methods: `edited` keeps the terms of a port without a method,
        // `zeros` clears them. The set read from the first must behave exactly like the set read
        // from the second.
        CalStreamContent edited = full;
        CalStreamContent zeros = full;
        for (size_t port = 0; port < 2; ++port) {
            edited.Method[port] = zeros.Method[port] = c.methods[port];
            if (c.methods[port] == CalMethod::None)
                for (ExItems& item : zeros.Items)
                    item.ER[port] = item.ED[port] = item.ES[port] = item.ET[port] = TComplex();
        }
        const bool reflection = c.methods[0] != CalMethod::None;
        const bool transmission = c.methods[1] != CalMethod::None;
        TCalibr back, plain;
        plain.ReadCalStream(EncodeCalStream(zeros));
        // One port with a method is enough for the set to load; without any, the terms are dropped
        // as if they did not fit.
        EXPECT_EQ(back.ReadCalStream(EncodeCalStream(edited)),
                  reflection || transmission ? CalReadResult::Loaded : CalReadResult::NoMatchingTerms);
        EXPECT_EQ(back.Method, c.methods);
        EXPECT_EQ(static_cast<bool>(back.ErrorTerms), reflection || transmission);

        // CorrectPoint changes its arguments in place, so each set gets its own copies of the
        // measured pair.
        TComplex r = m11, t = m21, rPlain = m11, tPlain = m21;
        back.CorrectPoint(0, r, t, 1, mhz);
        plain.CorrectPoint(0, rPlain, tPlain, 1, mhz);
        // The reflection changes only if port 1 has a method, the transmission only if port 2 has
        // one. Comparing with the plain set then shows that the amount is right too.
        EXPECT_EQ(r != m11, reflection) << r;
        EXPECT_EQ(t != m21, transmission) << t;
        // No source-match factor from the reflection terms of a port without a method.
        EXPECT_EQ(r, rPlain);
        // With a thru response alone, a source match still taken from port 1 would alter this
        // value although port 1 names no method.
        EXPECT_EQ(t, tPlain);
        // What is in force is what is written.
        EXPECT_TRUE(back.WriteCalStream() == plain.WriteCalStream());
    }

    // The program's own sets with a port left without a method read back as written.
    for (const auto& [type, port, method] : {std::tuple{CalStdType::Thru, 1, CalMethod::RespT},
                                             std::tuple{CalStdType::Open, 0, CalMethod::RespO}}) {
        SCOPED_TRACE(static_cast<int>(method));
        TCalibr original;
        // Only one standard on one port is stored, so the other port, index 1 - port, must come
        // out without a method. The assertion below confirms that before the round trip is judged.
        Store(original, type, port, *sweep);
        original.ComputeErrorTerms(0, 1, method, false);
        ASSERT_TRUE(original.ErrorTerms);
        ASSERT_EQ(original.Method[1 - port], CalMethod::None);
        const std::vector<uint8_t> written = original.WriteCalStream();
        TCalibr back;
        EXPECT_EQ(back.ReadCalStream(written), CalReadResult::Loaded);
        EXPECT_EQ(back.Method, original.Method);
        EXPECT_EQ(back.ReferenceOk, original.ReferenceOk);
        ExpectSameTerms(*back.ErrorTerms, *original.ErrorTerms);
    }
}

// A port whose terms the correction takes at no point of their sweep reads
// as a port without a method: no terms there, and a set without any when
// neither port is left. Terms that take some point keep their method, also
// where a measured +1 or a measured -1 alone would stay as it came.
TEST_F(CalFileTest, APortWhoseTermsCorrectNoPointNamesNoMethod)
{
    FOwned<TRange> sweep = Sweep();
    Calibrate(set, *sweep, CalMethod::OnePath);
    CalStreamContent response;
    ASSERT_EQ(DecodeCalStream(set.WriteCalStream(), response), CalStreamStatus::Accepted);
    response.Method = {CalMethod::RespO, CalMethod::RespT};
    for (ExItems& item : response.Items) {
        // The stimulus has to be kept, or the terms would be dropped for not fitting the sweep and
        // the test would check the wrong reason. What remains is one reflection term on port 1 and
        // one transmission term on port 2.
        item = ExItems{item.Stimulus};
        item.ER[0] = TComplex(0.9, -0.1);
        item.ET[1] = TComplex(0.8, 0.2);
    }
    // `edit` on every item but those before `from`.
    const auto every = [](auto edit, size_t from = 0) {
        // Returns a function that holds its own copies of `edit` and `from`, so it can be stored
        // in the table and called later. With `from` at 1 the first item keeps its good term, and
        // one usable point is enough for the port to keep its method.
        return [edit, from](CalStreamContent& c) {
            for (size_t i = from; i < c.Items.size(); ++i)
                edit(c.Items[i]);
        };
    };
    // The odd values are finite but break the arithmetic of doubles: 1e-300 squared is zero, 1e308
    // squared overflows, and so does 1 divided by 5e-324. Each row spoils one port at most, except
    // the one that clears all terms, so the other port shows that ports are judged separately.
    const struct Case {
        const char* name;
        std::function<void(CalStreamContent&)> edit;
        std::array<uint8_t, 2> methods;
    } cases[] = {
        {"the response terms", [](CalStreamContent&) {}, {CalMethod::RespO, CalMethod::RespT}},
        {"every term 0", every([](ExItems& i) { i = ExItems{i.Stimulus}; }), {0, 0}},
        {"ER 5e-324", every([](ExItems& i) { i.ER[0] = TComplex(5e-324, 0); }), {0, CalMethod::RespT}},
        {"ER 1e-300", every([](ExItems& i) { i.ER[0] = TComplex(0, 1e-300); }), {0, CalMethod::RespT}},
        {"ER 1e308", every([](ExItems& i) { i.ER[0] = TComplex(1e308, 0); }), {0, CalMethod::RespT}},
        {"ES 1e308", every([](ExItems& i) { i.ES[0] = TComplex(1e308, 0); }), {0, CalMethod::RespT}},
        {"ET 5e-324", every([](ExItems& i) { i.ET[1] = TComplex(5e-324, 0); }), {CalMethod::RespO, 0}},
        {"ET 1e308", every([](ExItems& i) { i.ET[1] = TComplex(-1e308, 1e308); }), {CalMethod::RespO, 0}},
        {"ER 5e-324 but at the first point", every([](ExItems& i) { i.ER[0] = TComplex(5e-324, 0); }, 1),
         {CalMethod::RespO, CalMethod::RespT}},
        {"ET 1e308 but at the first point", every([](ExItems& i) { i.ET[1] = TComplex(1e308, 0); }, 1),
         {CalMethod::RespO, CalMethod::RespT}},
        {"ED +1", every([](ExItems& i) { i.ED[0] = TComplex(1, 0); }), {CalMethod::RespO, CalMethod::RespT}},
        {"ED -1", every([](ExItems& i) { i.ED[0] = TComplex(-1, 0); }), {CalMethod::RespO, CalMethod::RespT}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CalStreamContent edited = response;
        c.edit(edited);
        // Copied after the edit, so the terms of a port that keeps its method are the same in both
        // streams. Only ports expected to lose theirs are cleared.
        CalStreamContent zeros = edited;
        for (size_t port = 0; port < 2; ++port) {
            zeros.Method[port] = c.methods[port];
            if (c.methods[port] == CalMethod::None)
                for (ExItems& item : zeros.Items)
                    item.ER[port] = item.ED[port] = item.ES[port] = item.ET[port] = TComplex();
        }
        const bool any = c.methods[0] != CalMethod::None || c.methods[1] != CalMethod::None;
        TCalibr back;
        EXPECT_EQ(back.ReadCalStream(EncodeCalStream(edited)),
                  any ? CalReadResult::Loaded : CalReadResult::NoMatchingTerms);
        EXPECT_EQ(back.Method, c.methods);
        // The tag shown for port 1 follows the method left in force, not the one in the header.
        EXPECT_EQ(back.GetMethodTag(0), CalMethodTag(c.methods[0]));
        EXPECT_EQ(static_cast<bool>(back.ErrorTerms), any);
        // What is in force is what a stream of zeros there would bring.
        TCalibr plain;
        plain.ReadCalStream(EncodeCalStream(zeros));
        // Comparing the written streams covers the terms, the methods and the sweep in one step,
        // also for a set that ended without terms.
        EXPECT_TRUE(back.WriteCalStream() == plain.WriteCalStream());
    }
}

TEST_F(CalFileTest, LegacyFactoryStreamLandsOnTheCalibrationGrid)
{
    // The terms carry the number of their item, so a value tells where it came from: TComplex(13,
    // 1) can only be item 13.
    CalStreamContent c = test::OlderCalStream([](ExItems& item, int i) {
        item.ER[0] = TComplex(i, 1);
        item.ET[1] = TComplex(1, -i);
    });
    TCalibr factory(TCalSetKind::Factory);
    EXPECT_EQ(factory.ReadCalStream(EncodeCalStream(c)), CalReadResult::Loaded);
    ASSERT_TRUE(factory.ErrorTerms);
    EXPECT_EQ(factory.ErrorTerms->PointCount(), 432);
    EXPECT_EQ(factory.Params.NPoints, 432);
    EXPECT_EQ(factory.Params.SweepMode, kSweepCalGrid);
    EXPECT_EQ(factory.Params.CommonIFBW, 300);
    EXPECT_EQ(factory.ErrorTerms->CalPoint(13)->ReflectionTracking[0], TComplex(13, 1));
    // Point 13 holds item 13, but point 14 holds item 15: item 14 of the older stream has no place
    // on the grid and is left out. From there on the numbers stay one apart, so the last point,
    // 431, holds item 432.
    EXPECT_EQ(factory.ErrorTerms->CalPoint(14)->ReflectionTracking[0], TComplex(15, 1));
    EXPECT_EQ(factory.ErrorTerms->CalPoint(431)->TransmissionTracking[1], TComplex(1, -432));
    EXPECT_EQ(factory.Method, (std::array<uint8_t, 2>{5, 5}));

    // Whatever methods its header holds, the factory set keeps its terms:
    // they name no correction to a user.
    c.Method = {0, 0};
    TCalibr unnamed(TCalSetKind::Factory);
    EXPECT_EQ(unnamed.ReadCalStream(EncodeCalStream(c)), CalReadResult::Loaded);
    ASSERT_TRUE(unnamed.ErrorTerms);
    ExpectSameTerms(*unnamed.ErrorTerms, *factory.ErrorTerms);

    // Written again it is a plain 432-point grid stream.
    const std::vector<uint8_t> again = factory.WriteCalStream();
    // The head of 82 bytes, 432 points and one CRC of 4 bytes make 58838 bytes. The sweep settings
    // and the second CRC of a user's stream are absent.
    EXPECT_EQ(again.size(), 86u + 136 * 432);
    TCalibr back;
    // A set of the ordinary kind reads this stream too, with all terms in place, since the factory
    // set held a method for both ports.
    EXPECT_EQ(back.ReadCalStream(again), CalReadResult::Loaded);
    ExpectSameTerms(*back.ErrorTerms, *factory.ErrorTerms);
}

// The same older stream in the user's set is read as every other stream is:
// a port takes its terms only under a method its header names, and one that
// names none brings no terms. What the set took it writes, and reads back.
TEST_F(CalFileTest, AnOlderStreamInTheUsersSetKeepsOnlyTheTermsItsMethodsName)
{
    // The four kinds of term, the two ports and the items all get values of their own, so a term
    // in the wrong place would show. Item 5 of port 2 has ER (2, 5) and ED (0.02, -5).
    CalStreamContent older = test::OlderCalStream([](ExItems& item, int i) {
        for (size_t port = 0; port < 2; ++port) {
            const double k = static_cast<double>(port + 1);
            item.ER[port] = TComplex(k, i);
            item.ED[port] = TComplex(0.01 * k, -i);
            item.ES[port] = TComplex(0.02 * k, i);
            item.ET[port] = TComplex(k, -i);
        }
    });
    const struct Case {
        const char* name;
        std::array<int32_t, 2> methods;
        CalReadResult result;
    } cases[] = {
        {"no method", {CalMethod::None, CalMethod::None}, CalReadResult::NoMatchingTerms},
        {"a response (Open) on port 1", {CalMethod::RespO, CalMethod::None}, CalReadResult::Loaded},
        {"a response (Thru) on port 2", {CalMethod::None, CalMethod::RespT}, CalReadResult::Loaded},
        {"one-path on both", {CalMethod::OnePath, CalMethod::OnePath}, CalReadResult::Loaded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        older.Method = c.methods;
        const std::vector<uint8_t> stream = EncodeCalStream(older);
        // A factory set takes all terms of the same stream whatever its methods are, so it serves
        // as the reference for what the user's set may keep.
        TCalibr factory(TCalSetKind::Factory);
        ASSERT_EQ(factory.ReadCalStream(stream), CalReadResult::Loaded);
        TCalibr user;
        EXPECT_EQ(user.ReadCalStream(stream), c.result);
        if (c.result != CalReadResult::Loaded) {
            EXPECT_FALSE(user.ErrorTerms);
            EXPECT_EQ(user.Method, (std::array<uint8_t, 2>{0, 0}));
            // Without terms there is nothing to compare point by point or to write back.
            continue;
        }
        ASSERT_TRUE(user.ErrorTerms);
        ASSERT_EQ(user.ErrorTerms->PointCount(), factory.ErrorTerms->PointCount());
        // Compared port by port because the header holds 32-bit numbers and the set holds bytes,
        // so the two arrays have different types.
        EXPECT_EQ(user.Method[0], c.methods[0]);
        EXPECT_EQ(user.Method[1], c.methods[1]);
        for (int i = 0; i < user.ErrorTerms->PointCount(); ++i) {
            const TCalPoint* p = user.ErrorTerms->CalPoint(i);
            const TCalPoint* all = factory.ErrorTerms->CalPoint(i);
            for (size_t port = 0; port < 2; ++port) {
                const bool named = c.methods[port] != CalMethod::None;
                // Gives the expected term: the factory's own under a named method, zero under
                // none.
                const auto kept = [named](const TComplex& term) { return named ? term : TComplex(); };
                EXPECT_EQ(p->ReflectionTracking[port], kept(all->ReflectionTracking[port])) << i;
                EXPECT_EQ(p->Directivity[port], kept(all->Directivity[port])) << i;
                EXPECT_EQ(p->SourceMatch[port], kept(all->SourceMatch[port])) << i;
                EXPECT_EQ(p->TransmissionTracking[port], kept(all->TransmissionTracking[port])) << i;
            }
        }
        // Tests the kept terms once more through the present layout: what was left after the
        // selection has to be a set that loads without further loss.
        TCalibr back;
        EXPECT_EQ(back.ReadCalStream(user.WriteCalStream()), CalReadResult::Loaded);
        EXPECT_EQ(back.Method, user.Method);
        ExpectSameTerms(*back.ErrorTerms, *user.ErrorTerms);
    }
}

TEST_F(CalFileTest, KitNameIsCutToNineteenBytes)
{
    Kit(0).SetName("A kit name of 25 chars..");
    FOwned<TRange> sweep = Sweep();
    Calibrate(set, *sweep, CalMethod::Solt1);
    // The set in memory keeps the whole name. The cut happens on the way through the stream, which
    // has room for 19 bytes of it.
    EXPECT_EQ(set.KitName, "A kit name of 25 chars..");
    TCalibr back;
    ASSERT_EQ(back.ReadCalStream(set.WriteCalStream()), CalReadResult::Loaded);
    EXPECT_EQ(back.KitName, "A kit name of 25 ch");
}

TEST_F(CalFileTest, FileSystemErrorsReachTheCaller)
{
    FOwned<TRange> sweep = Sweep();
    Calibrate(set, *sweep, CalMethod::Solt1);
    // The folders of the path are not created for the caller. A failed save throws, while a file
    // that cannot be found on loading is an ordinary result.
    EXPECT_THROW(set.SaveToFile(home.DataFolder() + "no/such/folder/x.cal"), FileError);
    EXPECT_EQ(set.LoadFromFile(home.DataFolder() + "missing.cal"), CalReadResult::Missing);
    MakeFolders(home.DataFolder() + "folder.cal");
    // A folder under the name of the file counts as a missing file: the load reports it and does
    // not throw.
    EXPECT_EQ(set.LoadFromFile(home.DataFolder() + "folder.cal"), CalReadResult::Missing);
}

} // namespace
} // namespace zl
