/*
 * Drives the marker, trace-analysis and statistics nodes of the SCPI tree by path, with Get, Set
 * and Call, and checks the replies against the channel, trace and marker objects behind them. The
 * fixture gives the first channel a computed resonance, so expected levels and widths come from a
 * formula instead of stored readings. Tests about exact point frequencies replace that data with a
 * falling, turning S11 on a linear, logarithmic or segmented sweep. Steps inside a test share one
 * channel and build on each other, so their order matters. The tree speaks hertz while the sweep
 * points and markers hold megahertz, hence the factors of 1e6.
 */
#include "calibration/SweepBorrow.h"
#include "model/Range.h"
#include "tests/automation/AutomationFixture.h"
#include "traces/Marker.h"
#include "traces/MarkerList.h"
#include "traces/MeasMode.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/RangeView.h"
#include "traces/TraceFormat.h"
#include "traces/TracePartsFactory.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace zl::test {
namespace {

constexpr const char* kSelected = "SCPI/CALCulate1/SELected";

// Builds a node path: Marker(3, "FUNCtion") gives SCPI/CALCulate1/SELected/MARKer3/FUNCtion. The
// number counts from 1 while List().GetMarker() counts from 0, so MARKer3 is GetMarker(2).
std::string Marker(int mk, const std::string& below = "")
{
    return std::string(kSelected) + "/MARKer" + std::to_string(mk) + (below.empty() ? "" : "/" + below);
}

const std::string kFunction = std::string(kSelected) + "/FUNCtion";
const std::string kStatistics = std::string(kSelected) + "/MSTatistics";

// The sweeps of 51 points from 10 MHz to 1 GHz that the next tests run:
// the logarithmic one and the second segment put their points off the
// whole hertz, where the trace's stimuli are rounded.
struct SweepCase {
    const char* type;
    std::vector<double> segments; // SENSe:SEGMent:DATA, for SEGM
};
// The segment row ends in start, stop and point count for each segment: 10 to 300 MHz in 21
// points, then 400 MHz to 1 GHz in 30, together the 51 points the tests assert. The second step,
// 600 MHz / 29, is no whole number of hertz.
const SweepCase kSweeps[] = {
    {"LIN", {}},
    {"LOG", {}},
    {"SEGM", {5, 0, 0, 0, 0, 0, 2, 10e6, 300e6, 21, 400e6, 1e9, 30}},
};

// The tree over real channels whose traces have markers, channel 1 showing
// a resonance: S11 in Log Mag peaking at the sweep's middle.
class MarkerCommandsTest : public AutomationTest {
protected:
    // The factory goes in before Reset() so that the traces made there get their markers.
    // Resonance() comes last because it recalculates the active trace, which has to exist by then.
    MarkerCommandsTest()
    {
        TraceParts = &parts;
        Traces().Reset();
        Resonance();
    }
    // TraceParts is a global that points at a member of this fixture. It is cleared here because
    // `parts` is destroyed right after this body and the pointer would dangle.
    ~MarkerCommandsTest() override { TraceParts = nullptr; }

    // These three look the objects up on each call, so a test that adds a trace or changes the
    // active one gets the current object and no stale reference.
    TMeasureList& Traces() { return channels->GetView(0).Measurements(); }
    TMeasurement& Active() { return *Traces().GetActiveMeasurement(); }
    TMarkerList& List() { return *Active().Markers(); }

    // |S| = 1 / sqrt(1 + (2 (f - f0) / w)^2): its 3 dB width is w.
    void Resonance(double width = 50.0)
    {
        TRange& range = Range(0);
        center = (range.Params().MinFrequency + range.Params().MaxFrequency) / 2;
        for (int i = 0; i < range.PointCount(); ++i) {
            TFPoint& p = *range.Point(i);
            // Half a width off the centre gives u = 1: with width 50 and an offset of 25 MHz the
            // level is 0.5 / sqrt(2) = 0.354, 3 dB under the peak.
            const double u = 2 * (p.Frequency - center) / width;
            p.SParam[0] = TComplex(0.5 / std::sqrt(1 + u * u), 0.0);
        }
        // The points were written behind the trace's back; this makes the trace take them up.
        Active().Recalculate();
    }
    std::vector<double> Numbers(const std::string& below, const std::string& property)
    {
        return Value<std::vector<double>>(below, property);
    }
    // Checks the error's name and its text, both derived from the code, so a refusal for another
    // reason does not pass.
    void ExpectScpiError(const TAutoReply& r, int code)
    {
        EXPECT_FALSE(r.Ok());
        EXPECT_EQ(r.errorName, BusErrorName(code)) << r.errorText;
        EXPECT_EQ(r.errorText, ScpiErrorText(code));
    }
    // Marker places in list order and in the marker's own unit, which is MHz on a frequency axis;
    // the X property gives the same place in hertz.
    std::vector<double> Positions()
    {
        std::vector<double> x;
        for (int i = 0; i < List().GetCount(); ++i)
            x.push_back(List().GetMarker(i)->GetArgument());
        return x;
    }

    // Channel 1 swept as `sweep` says, 51 points from 10 MHz to 1 GHz, its
    // S11 falling in level and turning tens of degrees from point to point;
    // the frequencies of its points as FREQuency:DATA gives them.
    std::vector<double> Sweep(const SweepCase& sweep)
    {
        const std::string sense = "SCPI/SENSe1";
        ExpectSet(sense + "/FREQuency", "STARt", 10e6);
        ExpectSet(sense + "/FREQuency", "STOP", 1e9);
        ExpectSet(sense + "/SWEep", "POINts", int64_t{51});
        // The segment table is put before the sweep type, so that switching to SEGM finds the
        // segments already in place.
        if (!sweep.segments.empty())
            ExpectSet(sense + "/SEGMent", "DATA", sweep.segments);
        ExpectSet(sense + "/SWEep", "TYPE", std::string(sweep.type));
        TRange& range = Range(0);
        for (int i = 0; i < range.PointCount(); ++i) {
            TFPoint& p = *range.Point(i);
            // With the frequency in MHz the level runs from 0.895 at 10 MHz down to 0.4 at 1 GHz
            // and stays positive, as std::polar requires. The phase turns 0.02 rad per MHz, about
            // 23 degrees for a linear step of 19.8 MHz.
            p.SParam[0] = std::polar(0.9 - p.Frequency / 2000.0, -p.Frequency * 0.02);
        }
        Active().Recalculate();
        return Numbers(sense + "/FREQuency", "DATA");
    }

    ITracePartsFactory parts;
    // In MHz, set by Resonance(). Sweep() does not update it, so it means nothing after a test has
    // changed the sweep that way.
    double center = 0.0;
};

TEST_F(MarkerCommandsTest, StateCountAndActivateCreateAndRemoveMarkers)
{
    // Each row starts from `before` markers, does one put or call on MARKer`mk`, and gives the
    // expected count and zero-based active index. With no markers left the index is not one fixed
    // value: 0 after counting down from 3, -1 where the list was empty already. ACTivate takes no
    // value, so its `put` stays empty.
    const struct Case {
        const char* what;
        int before;   // normal markers first, the last one active
        int mk;
        std::string member; // "STATe", "COUNt" or "ACTivate"
        TAutoValue put;
        int count, active;
    } cases[] = {
        {"on creates up to Mk", 0, 3, "STATe", true, 3, 2},
        {"on for an existing one", 4, 2, "STATe", true, 4, 3},
        {"off keeps those below", 5, 3, "STATe", false, 2, 1},
        {"off for a missing one", 2, 5, "STATe", false, 2, 1},
        {"count down", 10, 1, "COUNt", int64_t{4}, 4, 3},
        {"count up holds at 15", 0, 1, "COUNt", int64_t{20}, 15, 14},
        {"count saturates", 2, 1, "COUNt", 1e12, 15, 14},
        {"negative count is none", 3, 1, "COUNt", int64_t{-3}, 0, 0},
        {"count of an empty list", 0, 1, "COUNt", int64_t{0}, 0, -1},
        {"activate creates", 0, 2, "ACTivate", {}, 2, 1},
        {"activate picks", 5, 2, "ACTivate", {}, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        List().DeleteAllMarkers();
        for (int i = 0; i < c.before; ++i)
            List().AddMarker();
        // Distinct places, 300, 310, 320 and so on, make a marker that was moved, swapped or
        // recreated show up in the comparison below.
        for (int i = 0; i < c.before; ++i)
            List().GetMarker(i)->SetArgument(300.0 + 10 * i);
        const std::vector<double> before = Positions();
        // ACTivate is a method and has to be called; the other two members are properties.
        const TAutoReply r = c.member == "ACTivate" ? Call(Marker(c.mk), "ACTivate")
                                                   : Set(Marker(c.mk), c.member, c.put);
        EXPECT_TRUE(r.Ok()) << r.errorText;
        EXPECT_EQ(Value<int64_t>(Marker(c.mk), "COUNt"), c.count);
        EXPECT_EQ(List().ActiveMarker, c.active);
        // Markers that stay keep their places.
        const std::vector<double> after = Positions();
        // Compares the common front part of both lists, since markers are removed from the end:
        // switching off MARKer3 of five leaves the first two.
        for (size_t i = 0; i < before.size() && i < after.size(); ++i)
            EXPECT_EQ(after[i], before[i]) << i;
    }
}

// The reference marker answers both as MARKer16 and as REFerence below another marker number; it
// is put through one path and read through the other. COUNt leaves it out, and putting the count
// to 0 does not switch it off.
TEST_F(MarkerCommandsTest, TheReferenceMarkerStandsApartFromTheCount)
{
    List().AddMarker();
    EXPECT_FALSE(Value<bool>(Marker(16), "STATe"));
    ExpectSet(Marker(16), "STATe", true);
    EXPECT_TRUE(Value<bool>(Marker(16), "STATe"));
    EXPECT_TRUE(Value<bool>(Marker(1, "REFerence"), "STATe"));
    EXPECT_EQ(Value<int64_t>(Marker(1), "COUNt"), 1);
    ExpectSet(Marker(1), "COUNt", int64_t{0});
    EXPECT_TRUE(List().EnableReference);
    ExpectSet(Marker(5, "REFerence"), "STATe", false);
    EXPECT_FALSE(List().EnableReference);
    // Marker 17 is no marker; the server refuses it before any member runs.
    ExpectScpiError(Get(Marker(17), "STATe"), kErrMarkerIndex);
}

TEST_F(MarkerCommandsTest, XYAndSetMoveAndReadTheAddressedMarker)
{
    ExpectSet(Marker(2), "STATe", true);
    const RangeParam& p = Range(0).Params();
    // Far above the sweep's stop, so the marker is held at the highest frequency and the put still
    // succeeds.
    ExpectSet(Marker(1), "X", 1e12);
    EXPECT_DOUBLE_EQ(Value<double>(Marker(1), "X"), p.MaxFrequency * 1e6);
    ExpectSet(Marker(1), "X", center * 1e6);
    EXPECT_NEAR(Value<double>(Marker(1), "X"), center * 1e6, 1e-3);
    // The peak of -6.02 dB, and 0 beside it in Log Mag.
    const std::vector<double> y = Numbers(Marker(1), "Y");
    ASSERT_EQ(y.size(), 2u);
    EXPECT_NEAR(y[0], 20 * std::log10(0.5), 0.01);
    EXPECT_NEAR(y[1], 0.0, 1e-12);
    // A missing marker number reads the last marker.
    EXPECT_DOUBLE_EQ(Value<double>(Marker(9), "X"), List().GetMarker(1)->GetArgument() * 1e6);
    // Non-finite values never reach the marker.
    ExpectScpiError(Set(Marker(1), "X", std::numeric_limits<double>::infinity()), kErrDataOutOfRange);

    ExpectSet(Marker(1), "X", 700e6);
    // The keyword is taken in lower case. The marker at 700 MHz becomes the centre of the sweep.
    EXPECT_TRUE(Call(Marker(1), "SET_", {std::string("center")}).Ok());
    EXPECT_NEAR(Range(0).GetCenterFrequency(), 700.0, 1e-6);
    const double start = Range(0).Params().MinFrequency;
    // A word that names no setting is answered with success and changes nothing, which the
    // unchanged start frequency shows.
    EXPECT_TRUE(Call(Marker(1), "SET_", {std::string("middle")}).Ok());
    EXPECT_EQ(Range(0).Params().MinFrequency, start);

    // Coupling belongs to the channel's trace list and not to one marker: put through marker 1, it
    // reads true through MARKer3, which is not even on.
    ExpectSet(Marker(1), "COUPle", true);
    EXPECT_TRUE(Traces().MarkerCouple());
    EXPECT_TRUE(Value<bool>(Marker(3), "COUPle"));
}

// While a procedure holds the sweep a marker may still set the reference
// level, or a time-domain window, but not the channel's stimulus.
TEST_F(MarkerCommandsTest, WhileAProcedureHoldsTheSweepSetLeavesTheStimulusAlone)
{
    ExpectSet(Marker(1), "STATe", true);
    ExpectSet(Marker(1), "X", 700e6);
    // Stays in scope to the end of the test, so the calls below all run while the sweep is held.
    const TSweepBorrow borrow(*scannerModule.Scanner, SweepHolder::StandardMeasurement);
    // A copy, not a reference, so the comparisons below are against the values from before the
    // calls.
    const RangeParam before = Range(0).Params();
    for (const char* stimulus : {"STARt", "stop", "CENTer"})
        ExpectError(Call(Marker(1), "SET_", {std::string(stimulus)}), BusErrorName(kErrExecution),
                    "Execution error. The sweep is in use by a standard measurement");
    EXPECT_EQ(Range(0).Params().MinFrequency, before.MinFrequency);
    EXPECT_EQ(Range(0).Params().MaxFrequency, before.MaxFrequency);

    // The marker sits at 700 MHz, off the peak, and its level differs from the present reference
    // value, so a put that did nothing would be caught.
    const double level = Active().GetRefValue();
    EXPECT_TRUE(Call(Marker(1), "SET_", {std::string("RLEVel")}).Ok());
    EXPECT_NE(Active().GetRefValue(), level);
    EXPECT_TRUE(Call(Marker(1), "SET_", {std::string("middle")}).Ok());

    ExpectSet(std::string(kSelected) + "/TRANsform/TIME", "STATe", true);
    // The rest makes sense on a time axis alone, hence ASSERT: there STARt moves the window and
    // the channel's start frequency must stay as it was.
    ASSERT_TRUE(Active().ShowsTimeAxis());
    ExpectSet(Marker(1), "STATe", true); // the transform took the markers away
    const TAutoReply window = Call(Marker(1), "SET_", {std::string("STARt")});
    EXPECT_TRUE(window.Ok()) << window.errorName << ": " << window.errorText;
    EXPECT_EQ(Range(0).Params().MinFrequency, before.MinFrequency);
}

TEST_F(MarkerCommandsTest, WithoutAnyMarkerMarkerMembersAnswerMarkerNotActive)
{
    // The rows run in order on one fixture. The BWIDth REFerence row has to stay ahead of DATA:
    // with the default reference, the maximum, DATA answers without markers and the last row would
    // fail.
    const struct Case {
        std::string node, member;
        char kind; // g get, s set, c call
        TAutoValue value;
    } needMarker[] = {
        {Marker(1), "X", 'g', {}},
        {Marker(1), "X", 's', 1e8},
        {Marker(1), "Y", 'g', {}},
        {Marker(1), "SET_", 'c', std::string("STAR")},
        {Marker(1, "FUNCtion"), "TYPE", 'g', {}},
        {Marker(1, "FUNCtion"), "TYPE", 's', std::string("MAX")},
        {Marker(1, "FUNCtion"), "EXECute", 'c', {}},
        {Marker(1, "FUNCtion"), "TRACking", 's', true},
        {Marker(1, "FUNCtion/DOMain"), "STARt", 'g', {}},
        {Marker(1, "FUNCtion/DOMain"), "COUPle", 'g', {}},
        {Marker(1, "BWIDth"), "REFerence", 's', std::string("MARK")},
        {Marker(1, "BWIDth"), "DATA", 'g', {}},
    };
    for (const Case& c : needMarker) {
        SCOPED_TRACE(c.node + " " + c.member);
        // A row without a value holds the first alternative, index 0, and is called with an empty
        // argument list; the SET_ row passes its word as the single argument.
        const TAutoReply r = c.kind == 'g'   ? Get(c.node, c.member)
                             : c.kind == 's' ? Set(c.node, c.member, c.value)
                                             : Call(c.node, c.member,
                                                    c.value.index() ? std::vector<TAutoValue>{c.value}
                                                                    : std::vector<TAutoValue>{});
        if (c.member == "REFerence")
            EXPECT_TRUE(r.Ok()); // a list setting: it works, and makes DATA need marker 1
        else
            ExpectScpiError(r, kErrMarkerNotActive);
    }
    // List-level members work without markers.
    EXPECT_FALSE(Value<bool>(Marker(4), "STATe"));
    EXPECT_EQ(Value<int64_t>(Marker(4), "COUNt"), 0);
    EXPECT_FALSE(Value<bool>(Marker(4), "COUPle"));
    EXPECT_FALSE(Value<bool>(Marker(4, "REFerence"), "STATe"));
    // Bandwidth search can be switched on without markers, and its threshold already reads -3 dB.
    ExpectSet(Marker(4, "BWIDth"), "STATe", true);
    EXPECT_DOUBLE_EQ(Value<double>(Marker(4, "BWIDth"), "THReshold"), -3.0);
}

TEST_F(MarkerCommandsTest, SearchKeywordsAndTheActiveMarkersRange)
{
    // Creates markers 1 to 3 and leaves the third, index 2, active.
    ExpectSet(Marker(3), "STATe", true);
    const std::string function = Marker(3, "FUNCtion");
    // Each row builds on the one before. An unknown word is accepted but keeps the type: "bogus"
    // still reads PEAK, and "m" still reads LPE. Reads give the short form in capitals, however
    // the word was put.
    const struct Case {
        const char* put;
        const char* reads;
    } types[] = {{"rtarget", "RTAR"}, {"PEAK", "PEAK"}, {"bogus", "PEAK"}, {"lpeak", "LPE"}, {"m", "LPE"},
                 {"MINIMUM", "MIN"}};
    for (const Case& c : types) {
        ExpectSet(function, "TYPE", std::string(c.put));
        EXPECT_EQ(Value<std::string>(function, "TYPE"), c.reads) << c.put;
    }
    // Set on the object directly, to show that the node reads the marker's own search type and not
    // a copy of the last put.
    List().GetMarker(2)->SetMarkerSearch(kSearchMaxPeak);
    EXPECT_EQ(Value<std::string>(function, "TYPE"), "PEAK");
    ExpectSet(function, "PPOLarity", std::string("negative"));
    ExpectSet(function, "TTRansition", std::string("x"));
    EXPECT_EQ(Value<std::string>(function, "PPOLarity"), "NEG");
    EXPECT_EQ(Value<std::string>(function, "TTRansition"), "BOTH");

    // EXECute finds the maximum, found or not it succeeds.
    ExpectSet(function, "TYPE", std::string("MAX"));
    EXPECT_TRUE(Call(function, "EXECute").Ok());
    // The tolerance, a hundredth of the stop frequency, allows for the maximum being found at a
    // sweep point beside the computed centre.
    EXPECT_NEAR(Value<double>(Marker(3), "X"), center * 1e6, Range(0).Params().MaxFrequency * 1e6 / 100);

    // DOMain acts on the active marker, whichever Mk the path names.
    List().SetActiveMarker(0);
    const std::string domain = Marker(3, "FUNCtion/DOMain");
    // 1 Hz lies below the sweep, so the start is held at the lowest frequency. SearchStart keeps
    // it in MHz, the property gives hertz.
    ExpectSet(domain, "STARt", 1.0);
    EXPECT_DOUBLE_EQ(List().GetMarker(0)->SearchStart, Range(0).Params().MinFrequency);
    EXPECT_DOUBLE_EQ(Value<double>(domain, "STARt"), Range(0).Params().MinFrequency * 1e6);
    ExpectSet(domain, "STOP", 400e6);
    ExpectSet(domain, "STATe", true);
    EXPECT_DOUBLE_EQ(List().GetMarker(0)->SearchStop, 400.0);
    EXPECT_TRUE(List().GetMarker(0)->SearchRangeOn);
    EXPECT_FALSE(List().GetMarker(2)->SearchRangeOn);
    // The put is accepted without an error, yet the search domain still reads as uncoupled.
    ExpectSet(domain, "COUPle", true);
    EXPECT_FALSE(Value<bool>(domain, "COUPle"));
}

TEST_F(MarkerCommandsTest, AMarkerPutAtAPointsFrequencyReadsThatPointInEverySweepType)
{
    for (const SweepCase& sweep : kSweeps) {
        const std::vector<double> frequencies = Sweep(sweep);
        // The loops index by point, so a wrong point count has to end the test here.
        ASSERT_EQ(frequencies.size(), 51u);
        ExpectSet(Marker(1), "STATe", true);
        for (const char* format : {"MLOG", "PHAS", "SLIN"}) {
            SCOPED_TRACE(std::string(sweep.type) + " " + format);
            ExpectSet(kSelected, "FORMat", std::string(format));
            // FDATa holds two numbers for each point: point k is at 2k and 2k + 1, matching the
            // two numbers of the marker's Y.
            const std::vector<double> shown = Numbers(std::string(kSelected) + "/DATA", "FDATa");
            for (size_t k = 0; k < frequencies.size(); ++k) {
                ExpectSet(Marker(1), "X", frequencies[k]);
                // Compared without tolerance: the frequency has to come back bit for bit, also
                // where it is not a whole number of hertz.
                EXPECT_EQ(Value<double>(Marker(1), "X"), frequencies[k]) << k;
                const std::vector<double> y = Numbers(Marker(1), "Y");
                ASSERT_EQ(y.size(), 2u);
                for (size_t part = 0; part < 2; ++part) {
                    const double point = shown[2 * k + part];
                    // Relative above 1, absolute below. It is tight enough to catch a marker
                    // placed on a rounded frequency: half a hertz turns the phase by about 6e-7
                    // degrees, while the tolerance at 180 degrees is 1.8e-11.
                    EXPECT_NEAR(y[part], point, 1e-13 * std::max(1.0, std::abs(point))) << k << " " << part;
                }
            }
        }
    }
}

// A search range put from the points' own frequencies takes in both end points.
TEST_F(MarkerCommandsTest, ASearchRangeFromPointsFrequenciesHoldsBothEndPoints)
{
    for (const SweepCase& sweep : kSweeps) {
        SCOPED_TRACE(sweep.type);
        const std::vector<double> frequencies = Sweep(sweep);
        ASSERT_EQ(frequencies.size(), 51u);
        // Log Mag falls with frequency: a range's maximum is its first point, its minimum its last.
        ExpectSet(Marker(1), "STATe", true);
        ExpectSet(kSelected, "FORMat", std::string("MLOG"));
        const std::string function = Marker(1, "FUNCtion");
        ExpectSet(function + "/DOMain", "STATe", true);
        // Collects the indexes of wrong points instead of failing at the first, so one failure
        // message shows the whole pattern.
        std::vector<size_t> wrong;
        // Slides a window of four points over the sweep, 48 windows for 51 points. Writing k + 3 <
        // size avoids subtracting from an unsigned size.
        for (size_t k = 0; k + 3 < frequencies.size(); ++k) {
            // The start can go first because the old stop, point k + 2, is still above the new
            // start, point k.
            ExpectSet(function + "/DOMain", "STARt", frequencies[k]);
            ExpectSet(function + "/DOMain", "STOP", frequencies[k + 3]);
            // Pairs each search with the index it must find: the first point of the window for the
            // maximum, the last for the minimum.
            for (const auto& [type, at] : {std::pair{"MAX", k}, std::pair{"MIN", k + 3}}) {
                ExpectSet(function, "TYPE", std::string(type));
                EXPECT_TRUE(Call(function, "EXECute").Ok());
                if (Value<double>(Marker(1), "X") != frequencies[at])
                    wrong.push_back(at);
            }
        }
        EXPECT_EQ(wrong, std::vector<size_t>{});
    }
}

// An analysis domain put from the points' own frequencies holds those points
// and no more, and reads back as put.
TEST_F(MarkerCommandsTest, AnAnalysisDomainFromPointsFrequenciesHoldsExactlyThosePoints)
{
    const std::string function = std::string(kSelected) + "/FUNCtion";
    for (const SweepCase& sweep : kSweeps) {
        SCOPED_TRACE(sweep.type);
        const std::vector<double> frequencies = Sweep(sweep);
        ASSERT_EQ(frequencies.size(), 51u);
        ExpectSet(kSelected, "FORMat", std::string("MLOG"));
        const std::vector<double> shown = Numbers(std::string(kSelected) + "/DATA", "FDATa");
        ExpectSet(function + "/DOMain", "STATe", true);
        ExpectSet(function, "TYPE", std::string("MEAN"));
        std::vector<size_t> wrong;
        for (size_t k = 0; k + 3 < frequencies.size(); ++k) {
            ExpectSet(function + "/DOMain", "STARt", frequencies[k]);
            ExpectSet(function + "/DOMain", "STOP", frequencies[k + 3]);
            EXPECT_EQ(Value<double>(function + "/DOMain", "STARt"), frequencies[k]) << k;
            EXPECT_EQ(Value<double>(function + "/DOMain", "STOP"), frequencies[k + 3]) << k;
            EXPECT_TRUE(Call(function, "EXECute").Ok());
            // The expected mean is taken over the displayed dB values, the first number of each
            // pair, for the four points k to k + 3. A point lost or gained at either edge would
            // shift it, as the level falls from point to point.
            double mean = 0.0;
            for (size_t j = k; j <= k + 3; ++j)
                mean += shown[2 * j] / 4.0;
            const std::vector<double> data = Numbers(function, "DATA");
            ASSERT_FALSE(data.empty());
            if (std::abs(data[0] - mean) > 1e-12 * std::max(1.0, std::abs(mean)))
                wrong.push_back(k);
        }
        EXPECT_EQ(wrong, std::vector<size_t>{});
    }
}

TEST_F(MarkerCommandsTest, BandwidthDataAroundTheMaximumOrTheActiveMarker)
{
    const std::string bw = Marker(1, "BWIDth");
    // The width of the resonance at -3 dB below its peak of -6.02 dB.
    const std::vector<double> d = Numbers(bw, "DATA");
    ASSERT_EQ(d.size(), 4u);
    EXPECT_NEAR(d[0], 50e6, 2e6);
    EXPECT_NEAR(d[1], center * 1e6, 2e6);
    EXPECT_NEAR(d[2], d[1] / d[0], 1e-9);
    EXPECT_NEAR(d[3], 20 * std::log10(0.5), 0.1);

    // Around a marker: marker Mk must be on, the active one is the centre.
    ExpectSet(bw, "REFerence", std::string("marker"));
    EXPECT_EQ(Value<std::string>(bw, "REFerence"), "MARK");
    ExpectSet(Marker(2), "STATe", true);
    // The active marker sits on the peak and marker 2 at the start of the sweep. The request
    // through MARKer2 must still find the peak, which shows that the path's marker only has to be
    // on.
    List().GetMarker(0)->SetArgument(center);
    List().GetMarker(1)->SetArgument(Range(0).Params().MinFrequency);
    List().SetActiveMarker(0);
    EXPECT_NEAR(Numbers(Marker(2, "BWIDth"), "DATA")[1], center * 1e6, 2e6);
    ExpectScpiError(Get(Marker(3, "BWIDth"), "DATA"), kErrMarkerNotActive);

    // A threshold the trace never reaches: no edges, the loss all the same.
    ExpectSet(bw, "REFerence", std::string("MAX"));
    // At 80 dB under the peak u would have to be 10000, which for a width of 50 MHz is 250 GHz
    // from the centre.
    ExpectSet(bw, "THReshold", -80.0);
    const std::vector<double> none = Numbers(bw, "DATA");
    EXPECT_EQ(std::vector<double>(none.begin(), none.begin() + 3), std::vector<double>(3, 0.0));
    EXPECT_NEAR(none[3], 20 * std::log10(0.5), 0.1);

    // An unknown word here selects NOTC instead of keeping the type: "anything" follows BPAS and
    // still reads NOTC. The marker search type behaves the other way.
    const struct Case {
        const char* put;
        const char* reads;
    } types[] = {{"notch", "NOTC"}, {"bpass", "BPAS"}, {"anything", "NOTC"}, {"BPAS", "BPAS"}};
    for (const Case& c : types) {
        ExpectSet(bw, "TYPE", std::string(c.put));
        EXPECT_EQ(Value<std::string>(bw, "TYPE"), c.reads) << c.put;
    }
}

TEST_F(MarkerCommandsTest, AnalysisFunctionsRunOnlyOnExecute)
{
    EXPECT_EQ(Value<std::string>(kFunction, "TYPE"), "PTP");
    EXPECT_EQ(Value<std::string>(kFunction, "PPOLarity"), "POS");
    EXPECT_EQ(Value<std::string>(kFunction, "TTRansition"), "BOTH");
    EXPECT_EQ(Value<int64_t>(kFunction, "POINts"), 0);

    // Choosing a type computes nothing; the point count stays 0 until EXECute and is then 1, for
    // one pair of numbers in DATA.
    ExpectSet(kFunction, "TYPE", std::string("max"));
    EXPECT_EQ(Value<int64_t>(kFunction, "POINts"), 0);
    EXPECT_TRUE(Call(kFunction, "EXECute").Ok());
    EXPECT_EQ(Value<int64_t>(kFunction, "POINts"), 1);
    const std::vector<double> max = Numbers(kFunction, "DATA");
    ASSERT_EQ(max.size(), 2u);
    EXPECT_NEAR(max[0], 20 * std::log10(0.5), 0.01);
    EXPECT_EQ(max[1], 0.0);
    // An unknown type is kept and read back as written. EXECute succeeds with it but leaves the
    // result of the previous run in DATA.
    ExpectSet(kFunction, "TYPE", std::string("median"));
    EXPECT_TRUE(Call(kFunction, "EXECute").Ok());
    EXPECT_EQ(Numbers(kFunction, "DATA"), max);
    EXPECT_EQ(Value<std::string>(kFunction, "TYPE"), "median");

    const struct Case {
        const char* put;
        const char* reads;
    } polarities[] = {{"NEGATIVE", "NEG"}, {"N", "NEG"}, {"both", "BOTH"}, {"", "BOTH"}};
    for (const Case& c : polarities) {
        ExpectSet(kFunction, "PPOLarity", std::string(c.put));
        EXPECT_EQ(Value<std::string>(kFunction, "PPOLarity"), c.reads) << c.put;
    }

    // Coupling copies the active trace's domain to the channel's other traces.
    Traces().AddMeasurement(kMeasS21, kFormatLogMag);
    const std::string domain = kFunction + "/DOMain";
    ExpectSet(domain, "STARt", 200e6);
    ExpectSet(domain, "STOP", 600e6);
    ExpectSet(domain, "STATe", true);
    ExpectSet(domain, "COUPle", true);
    EXPECT_TRUE(Value<bool>(domain, "COUPle"));
    const TMeasurement& other = *Traces().GetMeasurement(0);
    EXPECT_TRUE(other.FunctionDomainState);
    // The analysis domain is kept in hertz on the trace, unlike a marker's search range, which is
    // in MHz.
    EXPECT_DOUBLE_EQ(other.GetFunctionDomainStart(), 200e6);
    EXPECT_DOUBLE_EQ(other.GetFunctionDomainStop(), 600e6);
}

TEST_F(MarkerCommandsTest, StatisticsBetweenMarkersAndTheLastFigures)
{
    ExpectSet(Marker(3), "STATe", true);
    const std::string range = kStatistics + "/DOMain/MARKer";
    // These numbers are zero-based marker indexes, and a fraction is cut off: 2.9 reads back as 2,
    // the third marker.
    ExpectSet(range, "STARt", 2.9);
    EXPECT_DOUBLE_EQ(Value<double>(range, "STARt"), 2.0);
    // The range now runs from marker 2 to marker 0; a start above the stop is accepted and the
    // range can be switched on.
    ExpectSet(range, "STOP", 0.0);
    ExpectSet(kStatistics + "/DOMain", "STATe", true);
    EXPECT_TRUE(Value<bool>(kStatistics + "/DOMain", "STATe"));
    ExpectSet(range, "STOP", 2.0); // no range between one marker
    EXPECT_FALSE(Value<bool>(kStatistics + "/DOMain", "STATe"));

    ExpectSet(kStatistics, "STATe", true);
    const std::vector<double> on = Numbers(kStatistics, "DATA");
    ASSERT_EQ(on.size(), 3u);
    EXPECT_LT(on[0], 0.0);  // mean of a trace below 0 dB
    EXPECT_GT(on[1], 0.0);  // spread
    EXPECT_GT(on[2], 10.0); // the resonance stands out
    ExpectSet(kStatistics, "STATe", false);
    // A much narrower resonance would give other figures, so equal ones prove that DATA returns
    // the last result and does not recompute while statistics are off.
    Resonance(5.0);
    EXPECT_EQ(Numbers(kStatistics, "DATA"), on);
    EXPECT_FALSE(Value<bool>(kStatistics, "STATe"));
}

TEST_F(MarkerCommandsTest, StatisticsMarkersReadBackAsGivenAndKeepTheRangeOffWithoutTheirMarkers)
{
    ExpectSet(Marker(3), "STATe", true);  // markers 0..2; 3 is off
    ExpectSet(Marker(16), "STATe", true); // and the reference marker, 15
    ExpectSet(kStatistics, "STATe", true);
    const std::string domain = kStatistics + "/DOMain";
    const std::string range = domain + "/MARKer";
    for (const char* end : {"STARt", "STOP"})
        for (const double number : {3.0, 16.0, 20.0, -3.0}) {
            SCOPED_TRACE(std::string(end) + " " + std::to_string(number));
            // Each pass first restores a valid range and switches it on, so that the single put
            // below is what turns it off.
            ExpectSet(range, "STARt", 0.0);
            ExpectSet(range, "STOP", 1.0);
            ExpectSet(domain, "STATe", true);
            ASSERT_TRUE(Value<bool>(domain, "STATe"));
            ExpectSet(range, end, number);
            EXPECT_EQ(Value<double>(range, end), number);
            EXPECT_FALSE(Value<bool>(domain, "STATe"));
            // Switching on again raises no error but has no effect while one end names a marker
            // that is not there. Statistics still deliver their three figures.
            ExpectSet(domain, "STATe", true);
            EXPECT_FALSE(Value<bool>(domain, "STATe"));
            EXPECT_EQ(Numbers(kStatistics, "DATA").size(), 3u);
        }
}

} // namespace
} // namespace zl::test
