/*
 * Checks how a TRange simulates fixtures at its two ports: impedance conversion, de-embedding and
 * embedding of two-port networks. Tests that need a network write a small Touchstone file into a
 * temporary folder and hand its path to the range through a load call, a parameter set or stored
 * state keys. Raw S11 and S21 then go in through SetPointSParam, ProcessPoint applies the active
 * fixtures, and the point's SParam is compared with the expected value. Other tests follow the
 * events raised, the network pointers held and the file names kept. Many tables run as sequences
 * on one range, so a row can depend on the rows before it.
 */
#include "model/FakeModelEnvironment.h"
#include "model/FastIni.h"
#include "model/FixtRange.h"
#include "model/Range.h"
#include "platform/Errors.h"
#include "platform/TextLanguage.h"
#include "tests/model/FixtureNetworks.h"
#include "tests/model/RangeEventLog.h"
#include "tests/model/SweepRange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace zl {
namespace {

using test::RangeEventLog;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Members are built in the order written and destroyed in reverse, so the range is created after
// the fake environment is in place and is gone before that environment is taken away. Keep `range`
// last.
struct FixtureSimTest : testing::Test {
    test::FreshHome home;
    test::TempDir dir;
    FakeModelEnvironment env;
    ScopedModelEnvironment scoped{&env};
    // Five points from 100 to 900 MHz lie 200 MHz apart. The default network files span 50 to 1000
    // MHz, so no point falls outside them: 300 and 700 hit a file frequency, while 100, 500 and
    // 900 lie between two.
    FOwned<TRange> range = test::SweepRange(kSweepLin, 100.0, 900.0, 5);

    // A network file over the whole sweep; its full path.
    std::string Network(const std::string& name, const test::NetworkAt& at,
                        std::vector<double> mhz = {50.0, 300.0, 700.0, 1000.0})
    {
        // Using a name a second time in one test gives the same path, which is how a test replaces
        // the content of a file the range has already read.
        const std::string path = dir.File(name);
        test::WriteNetwork(path, mhz, at);
        return path;
    }

    // The range's set with de-embedding of port 1 and embedding of port 2
    // on, each naming its file.
    RangeParam NamingNetworks(const std::string& deemb, const std::string& emb) const
    {
        // Starting from the range's current parameters keeps all other settings as they are.
        // Indices count from 0, so [0] is port 1 and [1] is port 2.
        RangeParam p = range->Params();
        p.DeembFile[0] = deemb;
        p.DeembEnabled[0] = true;
        p.EmbFile[1] = emb;
        p.EmbEnabled[1] = true;
        return p;
    }

    // Stores the values at every point and processes it; the values after.
    std::vector<std::array<TComplex, 2>> Measure(const TComplex& s11, const TComplex& s21, TRange* on = nullptr)
    {
        // Without `on` the fixture's own range is used; tests of copies and of newly constructed
        // ranges pass theirs.
        TRange& r = on ? *on : *range;
        std::vector<std::array<TComplex, 2>> out;
        // Both parameters must be stored before ProcessPoint, because a fixture's result for one
        // can depend on the other. The result is copied out point by point, so later processing of
        // the range does not alter a returned vector.
        for (int i = 0; i < r.PointCount(); ++i) {
            r.SetPointSParam(0, i, s11);
            r.SetPointSParam(1, i, s21);
            r.ProcessPoint(i);
            out.push_back(r.Point(i)->SParam);
        }
        return out;
    }
};

// The tolerance is absolute and applies to the length of the complex difference, so a phase error
// counts as much as a magnitude error. A NaN result fails as well, since NaN compares false with
// any tolerance.
void ExpectClose(const TComplex& actual, const TComplex& expected, double tolerance = 1e-12)
{
    EXPECT_LE(std::abs(actual - expected), tolerance) << actual << " expected " << expected;
}

// Separates the switch from its effect: conversion is turned on in each row, yet ZConvActive is
// true only where a port impedance differs from the system impedance.
TEST_F(FixtureSimTest, ConversionRenormalisesOnlyWhenAPortDiffersFromTheSystemImpedance)
{
    // In the first row a load matched to 50 ohm is seen from 75 ohm, so S11 = (50 - 75) / (50 +
    // 75) = -0.2. The transmission 0.5 is scaled by 2 * sqrt(50 * 75) / 125, about 0.98, which
    // gives about 0.49. In the other rows the values must come back as they went in.
    struct Case {
        const char* name;
        double z0, z1, z2;
        bool active;
        TComplex s11, s21;
    } cases[] = {
        // A matched device seen from a 75 ohm port 1.
        {"port 1 at 75", 50, 75, 50, true, -0.2, 0.5 * 2 * std::sqrt(50.0 * 75.0) / 125},
        {"both at Z0", 50, 50, 50, false, 0.0, 0.5},
        {"both at another Z0", 75, 75, 75, false, 0.0, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Writing this field tells the range nothing, so the Rebuild below is needed for the new
        // system impedance to count.
        env.z0 = c.z0;
        range->SetZConvValue(0, c.z1);
        range->SetZConvValue(1, c.z2);
        range->SetZConversion(true);
        range->Rebuild();
        EXPECT_EQ(range->ZConvActive, c.active);
        for (const auto& s : Measure(0.0, 0.5)) {
            ExpectClose(s[0], c.s11, 1e-8); // the unmeasured S12, S22 stand as 1e-9
            ExpectClose(s[1], c.s21, 1e-8);
        }
    }
}

// Covers the limits 0.0001 and 10000 ohm, and which events a change of impedance raises with
// conversion off and on.
TEST_F(FixtureSimTest, PortImpedanceIsClampedAndRebuildsOnlyWhileConversionIsOn)
{
    RangeEventLog log(*range);
    range->SetEnabled(true);
    // The rows build on each other. The second leaves 10000 stored, so the third, only 1e-9 ohm
    // above the limit, changes nothing and raises no event, and NaN leaves the 10000 in place. The
    // last row has conversion on, so the new impedance also affects the points.
    struct Case {
        double ohm;
        double stored;
        bool conversionOn;
        std::vector<std::string> events;
    } cases[] = {
        {0.0, 0.0001, false, RangeEventLog::ChangeOnly()},
        {20000.0, 10000.0, false, RangeEventLog::ChangeOnly()},
        {10000.0 * (1 + 1e-13), 10000.0, false, {}},
        {kNaN, 10000.0, false, {}},
        {75.0, 75.0, true, RangeEventLog::PointsEvents()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ohm);
        range->SetZConversion(c.conversionOn);
        // Discards what switching the conversion raised, so that the next Take holds only the
        // events of SetZConvValue.
        log.Take();
        range->SetZConvValue(1, c.ohm);
        EXPECT_EQ(range->GetZConvValue(1), c.stored);
        EXPECT_EQ(log.Take(), c.events);
    }
    // A set from a file is held to the same range.
    RangeParam p = range->Params();
    // One value below and one above the limits, so a single set shows both ends being clamped on
    // this path too.
    p.ZConvValue = {-5.0, 1e9};
    range->ApplyParams(false, range->Segments(), p);
    EXPECT_EQ(range->Params().ZConvValue, (std::array<double, 2>{0.0001, 10000.0}));
}

// First puts ideal thru networks everywhere, which must not alter the data, then embeds a real
// network and de-embeds the same one, which must give the starting values back.
TEST_F(FixtureSimTest, ThruNetworksLeaveTheDataAndAPadEmbeddedThenDeembeddedReturnsIt)
{
    const std::string thru = Network("thru.s2p", test::Thru());
    for (int port : {0, 1}) {
        range->LoadDeembeddingFile(port, thru);
        // The file has to be loaded before the switch is set, since a port without a network
        // refuses to turn on.
        range->SetDeembedding(port, true);
        range->LoadEmbeddingFile(port, thru);
        range->SetEmbedding(port, true);
    }
    ASSERT_TRUE(range->IsDeembeddingActive() && range->IsEmbeddingActive());
    const TComplex s11(0.3, -0.2), s21(0.1, 0.6);
    for (const auto& s : Measure(s11, s21)) {
        ExpectClose(s[0], s11);
        ExpectClose(s[1], s21);
    }

    // A lossy mismatched network, embedded at port 1, then taken off again.
    const std::string pad = Network("pad.s2p", [](double f) {
        // Reflection at both ends, loss, phase and slightly different S21 and S12 bring all four
        // parameters into the calculation, and S11 also changes with frequency, so each sweep
        // point meets a different network.
        return std::array<TComplex, 4>{TComplex(0.1, 0.02 * f / 1000), TComplex(0.7, -0.3), TComplex(0.69, -0.31),
                                       TComplex(-0.05, 0.08)};
    });
    // Only the embedding at index 0 stays on. Loading the pad there replaces the thru that is in
    // use, so Measure returns data with the pad alone applied.
    range->SetDeembedding(0, false);
    range->SetDeembedding(1, false);
    range->SetEmbedding(1, false);
    range->LoadEmbeddingFile(0, pad);
    const auto embedded = Measure(s11, s21);
    // Guards the round trip: if embedding did nothing, taking nothing off again would also return
    // the starting values.
    EXPECT_GT(std::abs(embedded[0][0] - s11), 0.01);
    range->SetEmbedding(0, false);
    range->LoadDeembeddingFile(0, pad);
    range->SetDeembedding(0, true);
    // Measure stores one value pair at all points, but the embedded data differ from point to
    // point, so each point gets its own pair back here.
    for (int i = 0; i < range->PointCount(); ++i) {
        range->SetPointSParam(0, i, embedded[static_cast<size_t>(i)][0]);
        range->SetPointSParam(1, i, embedded[static_cast<size_t>(i)][1]);
        range->ProcessPoint(i);
        ExpectClose(range->Point(i)->SParam[0], s11, 1e-9);
        ExpectClose(range->Point(i)->SParam[1], s21, 1e-9);
    }
}

// A held sweep brings no point that would show a new simulation: a setting
// that leaves every point where it was shows what the points measured at
// once, as a pass measuring the same values would show it, and the average
// goes on unless the way a point is measured changed (the point delay
// restarts it, as the IF bandwidth does, and is the only one to raise a plan
// change). A state block of the same sweep is a fixture change at most. A
// plan over other frequencies starts from nothing.
TEST_F(FixtureSimTest, ASettingThatLeavesThePointsShowsWhatTheyMeasuredAtOnce)
{
    const std::string pad = Network("pad.s2p", test::MatchedPad(6));
    // A delay of 1 ns turns the phase by 3.6 degrees every 10 MHz, so the dense grid keeps the
    // steps between neighbours small. Across the default gap from 300 to 700 MHz the turn would be
    // 144 degrees.
    const std::string line = Network("line.s2p", test::MatchedLine(1e-9), test::FrequencyGrid(50, 1000, 10));
    RangeEventLog log(*range);
    range->SetEnabled(true);
    range->SetAverageFactor(8);
    range->SetAverageEnabled(true);
    // Raw input of one point, kept apart from the range so that later checks can show no setting
    // has altered it.
    struct Measured {
        std::array<TComplex, 2> abs, s;
        TComplex ref;
    };
    std::vector<Measured> held;
    for (int i = 0; i < range->PointCount(); ++i) {
        // Values differ from point to point, for example |S21| falls from 0.8 at the first to 0.4
        // at the last, so data that ended up at the wrong point would be noticed.
        const Measured m{{TComplex(0.9, i), TComplex(0.2, -i)},
                         {std::polar(0.3 + 0.1 * i, -0.5 * i), std::polar(0.8 - 0.1 * i, 0.3 * i)},
                         TComplex(1.0, 0.1 * i)};
        for (int k : {0, 1}) {
            range->SetPointAbsValue(k, i, m.abs[static_cast<size_t>(k)]);
            range->SetPointSParam(k, i, m.s[static_cast<size_t>(k)]);
        }
        range->SetPointRefValue(i, m.ref);
        range->ProcessPoint(i);
        held.push_back(m);
    }

    // Filled by the row that turns embedding on, when all three simulations are active, and read
    // back by the last row after everything was turned off. The rows must therefore keep their
    // order.
    TFastIni stored;
    // Settings accumulate from row to row on one range holding the same measured data. Only the
    // point delay is expected to restart the average and raise a plan change.
    const struct Case {
        const char* name;
        std::function<void()> set;
        bool restartsAverage;
    } cases[] = {
        {"the point delay", [&] { range->SetMeasDelay(1.0); }, true},
        {"conversion on",
         [&] {
             range->SetZConvValue(0, 75);
             range->SetZConversion(true);
         },
         false},
        {"an impedance changed while it is on", [&] { range->SetZConvValue(1, 30); }, false},
        {"the system impedance changed while it is on",
         [&] {
             // The fake environment does not notify the range, so SystemImpedanceChanged has to
             // follow. Conversion stays active here: port 1 at 75 ohm now equals the system
             // impedance, but port 2 at 30 ohm does not.
             env.z0 = 75;
             range->SystemImpedanceChanged();
         },
         false},
        {"de-embedding on",
         [&] {
             range->LoadDeembeddingFile(0, pad);
             range->SetDeembedding(0, true);
         },
         false},
        {"a file loaded while de-embedding is on", [&] { range->LoadDeembeddingFile(0, line); }, false},
        {"embedding on",
         [&] {
             range->LoadEmbeddingFile(1, pad);
             range->SetEmbedding(1, true);
             range->SaveRangeKeys(stored, "R");
         },
         false},
        {"everything off",
         [&] {
             range->SetZConversion(false);
             range->SetDeembedding(0, false);
             range->SetEmbedding(1, false);
         },
         false},
        {"the same sweep's state block with everything on", [&] { range->LoadRangeKeys(stored, "R"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the count to 3 of 8 before each row, so a kept average reads 3 and a restarted one
        // reads 0. The Take that follows drops any event this raised.
        range->SetAverageCount(3);
        log.Take();
        c.set();
        const std::vector<std::string> events = log.Take();
        EXPECT_NE(std::find(events.begin(), events.end(), "points+busy"), events.end());
        EXPECT_EQ(std::find(events.begin(), events.end(), "plan+busy") != events.end(), c.restartsAverage);
        EXPECT_EQ(range->AverageCount(), c.restartsAverage ? 0 : 3);
        // A pass measuring the same values with these settings.
        FOwned<TRange> pass = CreateOwned<TRange>(nullptr, std::as_const(*range));
        // These sizes are asserted, not just expected, because the loop below indexes `held` and
        // both ranges with the same i.
        ASSERT_EQ(range->PointCount(), static_cast<int>(held.size()));
        ASSERT_EQ(pass->PointCount(), range->PointCount());
        for (int i = 0; i < range->PointCount(); ++i) {
            const Measured& m = held[static_cast<size_t>(i)];
            const TFPoint& p = *range->Point(i);
            // Raw values must survive each setting bit for bit, since they are what the next
            // setting is simulated from.
            EXPECT_EQ(p.AbsValue, m.abs) << i;
            EXPECT_EQ(p.MeasuredSParam, m.s) << i;
            EXPECT_EQ(p.RefValue, m.ref) << i;
            for (int k : {0, 1})
                pass->SetPointSParam(k, i, m.s[static_cast<size_t>(k)]);
            pass->ProcessPoint(i);
            // Compared without a tolerance: the held range and a newly processed copy with the
            // same settings have to arrive at identical numbers.
            EXPECT_EQ(p.SParam, pass->Point(i)->SParam) << i;
        }
    }
    // Nothing simulated: the measured values as they are.
    range->SetZConversion(false);
    range->SetDeembedding(0, false);
    range->SetEmbedding(1, false);
    for (int i = 0; i < range->PointCount(); ++i)
        EXPECT_EQ(range->Point(i)->SParam, held[static_cast<size_t>(i)].s) << i;

    // A stop at 800 MHz moves the points after the first. The first stays at 100 MHz, yet it too
    // must be back at the fresh value, because data are not carried over point by point.
    range->SetStopFrequency(800);
    const std::array<TComplex, 2> fresh{TComplex(kFreshPointValue, 0.0), TComplex(kFreshPointValue, 0.0)};
    for (int i = 0; i < range->PointCount(); ++i) {
        EXPECT_EQ(range->Point(i)->MeasuredSParam, fresh) << i;
        EXPECT_EQ(range->Point(i)->SParam, fresh) << i;
    }
}

// Walks one port through loading, switching, refusal and loss of its network, checking after each
// step the events, the switch and the file name stored in the parameters.
TEST_F(FixtureSimTest, SwitchesAndLoadsRaiseTheirEventsAndAPortWithoutNetworkStaysOff)
{
    const std::string good = Network("good.s2p", test::Thru());
    // With a single frequency there is no interval to interpolate in, and loading the file throws.
    const std::string single = Network("single.s2p", test::Thru(), {500.0});
    RangeEventLog log(*range);
    range->SetEnabled(true);
    using Events = std::vector<std::string>;
    // Only a path; nothing is written there, so loading it stands for a missing file.
    const std::string none = dir.File("none.s2p");
    // Each step starts from the state the one before left. A missing file clears the port's
    // network and is not an error, while a file that exists but holds no network throws FileError
    // and leaves the port unchanged. `on` and `file` are the state expected after the step.
    struct Step {
        const char* name;
        std::function<void()> action;
        Events events;
        bool on;
        std::string file;
        bool refused = false; // throws FileError
    } steps[] = {
        {"switch without network", [&] { range->SetDeembedding(0, true); }, {}, false, ""},
        {"missing file, no network before", [&] { range->LoadDeembeddingFile(0, none); }, {}, false, ""},
        {"one frequency is no network", [&] { range->LoadDeembeddingFile(0, single); }, {}, false, "", true},
        {"good file while off", [&] { range->LoadDeembeddingFile(0, good); }, RangeEventLog::ChangeOnly(), false, good},
        {"switch on", [&] { range->SetDeembedding(0, true); }, RangeEventLog::PointsEvents(), true, good},
        {"switch on again", [&] { range->SetDeembedding(0, true); }, {}, true, good},
        {"reload while on", [&] { range->LoadDeembeddingFile(0, good); }, RangeEventLog::PointsEvents(), true, good},
        {"a file without a network keeps the old one", [&] { range->LoadDeembeddingFile(0, single); }, {}, true, good,
         true},
        // The points show it: the network in use is gone.
        {"network lost with its file", [&] { range->LoadDeembeddingFile(0, none); }, RangeEventLog::PointsEvents(),
         false, ""},
        {"good file while off", [&] { range->LoadDeembeddingFile(0, good); }, RangeEventLog::ChangeOnly(), false, good},
        {"network lost while off", [&] { range->LoadDeembeddingFile(0, none); }, RangeEventLog::ChangeOnly(), false,
         ""},
        {"bad port", [&] { range->SetDeembedding(2, true); }, {}, false, ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        if (s.refused)
            EXPECT_THROW(s.action(), FileError);
        else
            s.action();
        // Checked after refused loads as well: a load that throws must raise no event.
        EXPECT_EQ(log.Take(), s.events);
        EXPECT_EQ(range->GetDeembedding(0), s.on);
        EXPECT_EQ(range->Params().DeembFile[0], s.file);
    }
    // All steps acted on de-embedding, so the embedding of the same port must still be off.
    EXPECT_FALSE(range->GetEmbedding(0));
}

// `text` with `line` put in before its line number `at` (from 1).
std::string WithLineAt(const std::string& text, int at, const std::string& line)
{
    // Each pass moves `pos` to the start of the next line, so for `at` = 4 three line ends are
    // passed and the text goes in before the fourth line. The text must hold at least `at` - 1
    // line ends, as a failed find would wrap `pos` round to 0.
    size_t pos = 0;
    for (int n = 1; n < at; ++n)
        pos = text.find('\n', pos) + 1;
    return text.substr(0, pos) + line + text.substr(pos);
}

// Line length matters only for data: an overlong comment is passed over, while an overlong data
// line makes the load throw and leaves the port's network, switch and name as they were.
TEST_F(FixtureSimTest, ALongCommentIsSkippedAndALongDataLineLeavesThePortAsItWas)
{
    // A pad with a note of 700 characters after its second frequency, and a
    // thru whose third frequency's line runs to 700 characters.
    const std::string pad = Network("pad.s2p", test::MatchedPad(6));
    test::WriteText(pad, WithLineAt(test::ReadText(pad), 4, "!" + std::string(699, 'n') + "\n"));
    const std::string thru = Network("thru.s2p", test::Thru());
    std::string text = test::ReadText(thru);
    const size_t third = text.find("700 ");
    const size_t end = text.find('\n', third);
    text.insert(end, std::string(700 - (end - third), ' '));
    test::WriteText(thru, text);

    range->SetEnabled(true);
    // Member pointers let the same checks run on both kinds of fixture, which have separate but
    // matching methods.
    const struct {
        const char* name;
        void (TRange::*load)(int, const std::string&);
        void (TRange::*set)(int, bool);
        const TFixtParam* (TRange::*network)(int) const;
        bool (TRange::*on)(int) const;
    } ports[] = {
        {"de-embedding", &TRange::LoadDeembeddingFile, &TRange::SetDeembedding, &TRange::DeembeddingNetwork,
         &TRange::GetDeembedding},
        {"embedding", &TRange::LoadEmbeddingFile, &TRange::SetEmbedding, &TRange::EmbeddingNetwork,
         &TRange::GetEmbedding},
    };
    RangeEventLog log(*range);
    for (const auto& p : ports) {
        SCOPED_TRACE(p.name);
        TRange& r = *range;
        (r.*p.load)(1, pad);
        (r.*p.set)(1, true);
        // The pointer is the network's identity: finding the same one after the failed load shows
        // that it was neither replaced nor read again.
        const TFixtParam* kept = (r.*p.network)(1);
        ASSERT_NE(kept, nullptr);
        // All four frequencies are there, including the two after the long comment, so the skip
        // ended at the end of that line.
        EXPECT_EQ(kept->Frequencies, (std::vector<double>{50.0, 300.0, 700.0, 1000.0}));

        log.Take();
        // Caught by hand so that the path and reason can be checked; reaching ADD_FAILURE means
        // the load accepted the file.
        try {
            (r.*p.load)(1, thru);
            ADD_FAILURE() << "read";
        } catch (const TouchstoneError& e) {
            EXPECT_EQ(e.path(), thru);
            EXPECT_EQ(e.reason(), "Line 4 is longer than 639 characters");
        }
        EXPECT_EQ((r.*p.network)(1), kept);
        EXPECT_TRUE((r.*p.on)(1));
        EXPECT_TRUE(log.Take().empty());
    }
    EXPECT_EQ(range->Params().DeembFile[1], pad);
    EXPECT_EQ(range->Params().EmbFile[1], pad);

    // A set that names the file, as a state does, leaves that port without
    // a network, as it does for a file that is not there.
    RangeParam p;
    // GetParams fills in the current segments and parameters, so the set still names the pad at
    // index 1 and differs only in the bad file at index 0.
    TSegments s;
    range->GetParams(p, s);
    p.EmbFile[0] = thru;
    p.EmbEnabled[0] = true;
    EXPECT_NO_THROW(range->ApplyParams(false, s, p));
    EXPECT_EQ(range->EmbeddingNetwork(0), nullptr);
    EXPECT_NE(range->EmbeddingNetwork(1), nullptr);
}

// A file over the reader's bound, and one without a network, are refused
// with what is wrong with them, in both languages; the port keeps its
// network, and a set that names such a file leaves the port without one.
TEST_F(FixtureSimTest, AFileTooLargeOrWithoutANetworkIsRefusedWithItsReason)
{
    const std::string pad = Network("pad.s2p", test::MatchedPad(6));
    const std::string huge = dir.File("huge.s2p");
    // The content is a valid network, which leaves the size as the only reason to refuse it.
    test::WriteText(huge, test::ReadText(pad));
    // 64 << 20 is 67108864 bytes, and the one byte more puts the file just over the 64 MB bound.
    std::filesystem::resize_file(huge, (64u << 20) + 1); // sparse: nothing is written
    const std::string garbage = dir.File("garbage.s2p");
    // The option line is correct, but no data line follows it.
    test::WriteText(garbage, "# MHz S RI R 50\nno numbers here\n");
    const struct {
        const char* name;
        std::string file;
        bool tooLarge;
        std::string english;
        std::string russian;
    } cases[] = {
        {"over the bound", huge, true, "File too large to load (larger than 64 MB): " + huge,
         "Файл слишком велик для загрузки (больше 64 МБ): " + huge},
        {"no network", garbage, false, "No two-port network in the file: " + garbage,
         "В файле нет двухпортовой цепи: " + garbage},
    };
    range->SetEnabled(true);
    for (const auto& c : cases)
        for (bool embedding : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (embedding ? " embedding" : " de-embedding"));
            TRange& r = *range;
            // Loads the good network afresh for each combination, so `kept` belongs to this round
            // and the refusal has something to leave in place.
            embedding ? r.LoadEmbeddingFile(1, pad) : r.LoadDeembeddingFile(1, pad);
            const TFixtParam* kept = embedding ? r.EmbeddingNetwork(1) : r.DeembeddingNetwork(1);
            ASSERT_NE(kept, nullptr);
            // With the language function returning false, what() gives the Russian text, while
            // English() gives the English one whatever the setting. One exception is enough to
            // check both.
            SetPlatformTextLanguage([] { return false; });
            try {
                embedding ? r.LoadEmbeddingFile(1, c.file) : r.LoadDeembeddingFile(1, c.file);
                ADD_FAILURE() << "read";
            } catch (const FileError& e) {
                EXPECT_EQ(dynamic_cast<const FileTooLargeError*>(&e) != nullptr, c.tooLarge);
                EXPECT_EQ(std::string(e.English()), c.english);
                EXPECT_EQ(std::string(e.what()), c.russian);
            }
            // Removes the function again, so later checks and tests do not run with this language
            // choice.
            SetPlatformTextLanguage(nullptr);
            EXPECT_EQ(embedding ? r.EmbeddingNetwork(1) : r.DeembeddingNetwork(1), kept);
            EXPECT_EQ(embedding ? r.Params().EmbFile[1] : r.Params().DeembFile[1], pad);

            RangeParam p;
            TSegments s;
            r.GetParams(p, s);
            (embedding ? p.EmbFile : p.DeembFile)[0] = c.file;
            EXPECT_NO_THROW(r.ApplyParams(false, s, p));
            EXPECT_EQ(embedding ? r.EmbeddingNetwork(0) : r.DeembeddingNetwork(0), nullptr);
            // The set also names the unchanged pad at index 1, so applying it must keep that very
            // network while index 0 is left without one.
            EXPECT_EQ(embedding ? r.EmbeddingNetwork(1) : r.DeembeddingNetwork(1), kept);
        }
}

// Frequency offset mode excludes the three simulations. The order in which they go off is visible
// to listeners, so it is fixed here.
TEST_F(FixtureSimTest, FrequencyOffsetModeGoesOnFirstThenEachFixtureOffWithItsOwnEvents)
{
    const std::string pad = Network("pad.s2p", test::MatchedPad(6));
    range->LoadDeembeddingFile(0, pad);
    range->SetDeembedding(0, true);
    range->LoadEmbeddingFile(1, pad);
    range->SetEmbedding(1, true);
    range->SetZConvValue(0, 75);
    range->SetZConversion(true);
    range->SetEnabled(true);

    std::vector<std::string> seen;
    // Records the state as a listener sees it during each event. The parts after "fom" carry their
    // own leading space, so a state without the mode starts with one, as in " de z".
    range->OnChange = [&](TFObject*) {
        seen.push_back(std::string(range->Params().FOMState ? "fom" : "") +
                       (range->GetDeembedding(0) ? " de" : "") + (range->GetEmbedding(1) ? " em" : "") +
                       (range->Params().ZConvEnabled ? " z" : ""));
    };
    range->SetFOMState(true);
    // One event for the mode itself with all three still on, then one each as de-embedding,
    // embedding and conversion go off.
    EXPECT_EQ(seen, (std::vector<std::string>{"fom de em z", "fom em z", "fom z", "fom"}));

    // A set with the mode and the fixtures on applies none of them.
    RangeParam p = range->Params();
    // `p` was copied with the mode on, so these lines ask for both at once; ApplyParams must then
    // leave the simulations inactive.
    p.DeembEnabled[0] = true;
    p.ZConvEnabled = true;
    range->ApplyParams(true, range->Segments(), p);
    EXPECT_FALSE(range->ZConvActive || range->DeembActive || range->EmbActive);
    for (const auto& s : Measure(0.25, 0.5)) {
        EXPECT_EQ(s[0], TComplex(0.25));
        EXPECT_EQ(s[1], TComplex(0.5));
    }
    // Drops what ApplyParams raised, so that only leaving the mode is recorded.
    seen.clear();
    range->SetFOMState(false);
    // The switches given in the set show again once the mode is off, in a single event. Embedding
    // is missing because it was already off when `p` was copied.
    EXPECT_EQ(seen, (std::vector<std::string>{" de z"}));
}

// A state block names the file, so loading the keys reads it again, whereas copying a range takes
// over the network already in memory.
TEST_F(FixtureSimTest, StateKeysNamingAFileLoadItAndCopiesShareTheNetworks)
{
    const std::string pad = Network("pad.s2p", test::MatchedPad(3));
    RangeParam p = range->Params();
    p.EmbFile[1] = pad;
    p.EmbEnabled[1] = true;
    TFastIni ini;
    // A temporary range writes the keys, so `range` itself has no network until LoadRangeKeys
    // reads the file.
    CreateOwned<TRange>(nullptr, range->Segments(), p)->SaveRangeKeys(ini, "R");
    range->LoadRangeKeys(ini, "R");
    EXPECT_TRUE(range->IsEmbeddingActive());
    ASSERT_NE(range->EmbeddingNetwork(1), nullptr);

    // Copies keep the network even when the file is gone.
    std::filesystem::remove(pad);
    FOwned<TRange> copy = CreateOwned<TRange>(nullptr, *range);
    // Equal pointers show that the copy shares the network; with the file removed it could not
    // have read its own.
    EXPECT_EQ(copy->EmbeddingNetwork(1), range->EmbeddingNetwork(1));
    EXPECT_TRUE(copy->IsEmbeddingActive());
    // 3 dB corresponds to 10^(-3/20), about 0.708, which is what a full transmission of 1.0 must
    // become on the copy.
    const double loss = std::pow(10.0, -3.0 / 20);
    for (const auto& s : Measure(0.0, 1.0, copy.get()))
        ExpectClose(s[1], loss);
}

// Applying the same set again depends on the file's present state: unchanged keeps the network,
// changed reads it again, removed drops it.
TEST_F(FixtureSimTest, AnAppliedSetReadsAChangedFileAgainAndKeepsAnUnchangedOne)
{
    const std::string pad = Network("pad.s2p", test::MatchedPad(3));
    RangeParam p = range->Params();
    p.DeembFile[1] = pad;
    range->ApplyParams(false, range->Segments(), p);
    const TFixtParam* first = range->DeembeddingNetwork(1);
    ASSERT_NE(first, nullptr);
    // The first argument forces the set to be applied although nothing in it differs; even then an
    // unchanged file keeps its network object.
    range->ApplyParams(true, range->Segments(), p);
    EXPECT_EQ(range->DeembeddingNetwork(1), first);

    // Writes to the same path with five frequencies instead of four, so the count below tells
    // which content is in use. A pointer comparison could not prove it, as a freed address may be
    // used again.
    Network("pad.s2p", test::MatchedPad(10), {50.0, 300.0, 700.0, 1000.0, 1200.0});
    range->ApplyParams(true, range->Segments(), p);
    ASSERT_NE(range->DeembeddingNetwork(1), nullptr);
    EXPECT_EQ(range->DeembeddingNetwork(1)->Frequencies.size(), 5u);
    std::filesystem::remove(pad);
    range->ApplyParams(true, range->Segments(), p);
    EXPECT_EQ(range->DeembeddingNetwork(1), nullptr);
}

// A set naming network files that are gone keeps their names with the
// switches off, so that no reader claims a network nothing applies; the
// files back, the same set turns both switches on again.
TEST_F(FixtureSimTest, ASetWhoseNetworkFilesAreGoneKeepsTheirNamesWithTheSwitchesOff)
{
    const std::string deemb = Network("deemb.s2p", test::MatchedPad(3));
    const std::string emb = Network("emb.s2p", test::MatchedPad(6));
    const RangeParam p = NamingNetworks(deemb, emb);
    TFastIni stored;
    // Stored through a temporary range while both files still exist, so the keys carry both names
    // with both switches on.
    CreateOwned<TRange>(nullptr, range->Segments(), p)->SaveRangeKeys(stored, "R");

    // Lives outside the table because the last entry returns a reference to the range it owns.
    // Applying that entry again destroys the earlier range, so `gone` must not be used after
    // `back` is made.
    FOwned<TRange> made;
    const struct {
        const char* how;
        std::function<TRange&()> apply;
    } ways[] = {
        {"applied", [&]() -> TRange& { range->ApplyParams(false, range->Segments(), p); return *range; }},
        {"applied by force", [&]() -> TRange& { range->ApplyParams(true, range->Segments(), p); return *range; }},
        {"state keys", [&]() -> TRange& { range->LoadRangeKeys(stored, "R"); return *range; }},
        {"constructed",
         [&]() -> TRange& {
             made = CreateOwned<TRange>(nullptr, range->Segments(), p);
             return *made;
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        // Moved aside instead of deleted, so that the very same files can return in the second
        // half of the round. From the second round on, `range` may still hold networks from the
        // one before, and those must go too.
        for (const std::string& file : {deemb, emb})
            std::filesystem::rename(file, file + ".away");
        TRange& gone = way.apply();
        EXPECT_FALSE(gone.GetDeembedding(0));
        EXPECT_FALSE(gone.GetEmbedding(1));
        EXPECT_FALSE(gone.Params().DeembEnabled[0]);
        EXPECT_FALSE(gone.Params().EmbEnabled[1]);
        EXPECT_FALSE(gone.IsDeembeddingActive() || gone.IsEmbeddingActive());
        EXPECT_EQ(gone.Params().DeembFile[0], deemb);
        EXPECT_EQ(gone.Params().EmbFile[1], emb);
        // Names are listed with de-embedding before embedding, and the list is empty again once
        // both files have been read.
        EXPECT_EQ(gone.UnreadNetworkFiles(), (std::vector<std::string>{deemb, emb}));
        // A key cannot turn a switch on without its network either.
        gone.SetDeembedding(0, true);
        EXPECT_FALSE(gone.GetDeembedding(0));
        for (const auto& s : Measure(0.0, 1.0, &gone))
            ExpectClose(s[1], 1.0);

        for (const std::string& file : {deemb, emb})
            std::filesystem::rename(file + ".away", file);
        // The same set is applied a second time with nothing in it changed, so the files' return
        // alone has to bring both switches on. S21 then becomes 10^(3/20) * 10^(-6/20), about
        // 0.708.
        TRange& back = way.apply();
        EXPECT_TRUE(back.GetDeembedding(0));
        EXPECT_TRUE(back.GetEmbedding(1));
        EXPECT_TRUE(back.IsDeembeddingActive() && back.IsEmbeddingActive());
        EXPECT_EQ(back.UnreadNetworkFiles(), std::vector<std::string>{});
        // 3 dB taken off, 6 dB put on.
        for (const auto& s : Measure(0.0, 1.0, &back))
            ExpectClose(s[1], std::pow(10.0, -3.0 / 20), 1e-9);
    }
}

// A name a set keeps while its file is gone is no loaded network: it reads
// empty, and a load that gives no network (another missing file, or no name
// at all) clears it with one change event, so that a set stored then names
// no file for that port; the other port keeps its own name.
TEST_F(FixtureSimTest, ALoadThatGivesNoNetworkClearsANameKeptWithoutItsNetwork)
{
    const std::string deemb = Network("deemb.s2p", test::MatchedPad(3));
    const std::string emb = Network("emb.s2p", test::MatchedPad(6));
    const RangeParam p = NamingNetworks(deemb, emb);
    range->ApplyParams(false, range->Segments(), p);
    EXPECT_EQ(range->DeembeddingFileName(0), deemb);
    EXPECT_EQ(range->EmbeddingFileName(1), emb);
    EXPECT_EQ(range->DeembeddingFileName(1), "");
    // From here on the files are away, and each round applies the set again to get back to names
    // without networks.
    for (const std::string& file : {deemb, emb})
        std::filesystem::rename(file, file + ".away");

    RangeEventLog log(*range);
    range->SetEnabled(true);
    const struct {
        const char* what;
        bool embedding;
        std::string name;
    } loads[] = {
        {"de-embedding, another missing file", false, dir.File("missing2.s2p")},
        {"de-embedding, no name", false, ""},
        {"embedding, another missing file", true, dir.File("missing2.s2p")},
        {"embedding, no name", true, ""},
    };
    for (const auto& l : loads) {
        SCOPED_TRACE(l.what);
        range->ApplyParams(true, range->Segments(), p);
        const int port = l.embedding ? 1 : 0;
        const std::string kept = l.embedding ? emb : deemb;
        // `stored` is the name kept in the parameters, `read` the name of a network actually
        // loaded. They differ exactly in the state under test, where the first still names the
        // file and the second is empty.
        auto stored = [&] { return l.embedding ? range->Params().EmbFile[1] : range->Params().DeembFile[0]; };
        auto read = [&] { return l.embedding ? range->EmbeddingFileName(1) : range->DeembeddingFileName(0); };
        auto load = [&] {
            if (l.embedding)
                range->LoadEmbeddingFile(port, l.name);
            else
                range->LoadDeembeddingFile(port, l.name);
        };
        ASSERT_EQ(stored(), kept);
        EXPECT_EQ(read(), "");
        log.Take();

        load();
        EXPECT_EQ(log.Take(), RangeEventLog::ChangeOnly());
        EXPECT_EQ(stored(), "");
        EXPECT_EQ(read(), "");
        EXPECT_FALSE(range->GetDeembedding(0) || range->GetEmbedding(1));
        // The other port, whose file is also away, must not lose its kept name through this load.
        EXPECT_EQ(l.embedding ? range->Params().DeembFile[0] : range->Params().EmbFile[1], l.embedding ? deemb : emb);
        TFastIni keys;
        range->SaveRangeKeys(keys, "R");
        // The default "?" would show up if the key were absent, so an empty result means the key
        // was written without a name.
        EXPECT_EQ(keys.ReadString("R", l.embedding ? "EmbFile1" : "DeembFile0", "?"), "");
        EXPECT_EQ(keys.ReadString("R", l.embedding ? "DeembFile0" : "EmbFile1", "?"), l.embedding ? deemb : emb);
        // Nothing is left to clear.
        load();
        EXPECT_EQ(log.Take(), std::vector<std::string>{});
    }
}

// Compares resampling of a network over a whole range with InterpolateNetwork called separately at
// each frequency; the two must agree exactly.
TEST_F(FixtureSimTest, ResamplingPicksTheIntervalOfTheLinearSearch)
{
    // Rising, and out of order (the search then stops at the first larger frequency).
    const std::vector<std::vector<double>> grids = {{50, 150, 151, 400, 980}, {500, 100, 700, 300, 1200}};
    // In the second grid, 600 MHz passes 500 and 100 and stops at 700, so its interval runs from
    // 100 to 700. A search that relies on rising order could choose another one.
    for (const auto& grid : grids) {
        const std::string path = Network("grid.s2p", [](double f) {
            // Magnitude and phase both change with frequency and the four entries are different
            // multiples of t, so a wrong interval or swapped parameters change the result.
            const TComplex t = std::polar(0.9 - f / 5000, -f / 300);
            return std::array<TComplex, 4>{t * 0.1, t, t * TComplex(0, 1), -t * 0.2};
        }, grid);
        TFixtParam network;
        network.LoadTouchstone2Port(path);
        // Runs from 10 to 1300 MHz in steps of 12.9, so there are also points below and above the
        // frequencies of both files.
        FOwned<TRange> wide = test::SweepRange(kSweepLin, 10.0, 1300.0, 101);
        const auto fixture = LoadFixtureRange(*wide, network);
        ASSERT_EQ(fixture->Points.size(), 101u);
        for (int i = 0; i < 101; ++i) {
            std::array<TComplex, 4> expected;
            network.InterpolateNetwork(wide->Point(i)->Frequency, expected[0], expected[1], expected[2], expected[3]);
            EXPECT_EQ(fixture->Points[static_cast<size_t>(i)].SParams, expected) << i;
        }
    }
}

// Holds the range to finite output for networks whose arithmetic leaves the range of a double; the
// values themselves are not checked.
TEST_F(FixtureSimTest, ExtremeNetworksKeepEveryPointFinite)
{
    // The product of two transmissions of 1e-300 underflows to 0, which matters wherever it is a
    // divisor, and products of values near 1e300 overflow to infinity.
    struct Case {
        const char* name;
        std::array<TComplex, 4> s;
    } cases[] = {
        {"transmission near 0", {TComplex(0.1), TComplex(1e-300), TComplex(1e-300), TComplex(0.1)}},
        {"overflowing reflection", {TComplex(1e300, 1e300), TComplex(1e300), TComplex(1e300), TComplex(1e300)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Network("x.s2p", [&](double) { return c.s; });
        // De-embedding and embedding are on at both ports together, so each extreme network passes
        // through both calculations at each end.
        for (int port : {0, 1}) {
            range->LoadDeembeddingFile(port, path);
            range->SetDeembedding(port, true);
            range->LoadEmbeddingFile(port, path);
            range->SetEmbedding(port, true);
        }
        for (const auto& s : Measure(0.2, 0.3))
            for (const TComplex& v : s)
                EXPECT_TRUE(std::isfinite(v.real()) && std::isfinite(v.imag())) << v;
    }
}

} // namespace
} // namespace zl
