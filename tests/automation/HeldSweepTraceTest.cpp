#include "acquisition/Scanner.h"
#include "acquisition/ScannerModule.h"
#include "automation/AutomationServer.h"
#include "automation/AutomationTable.h"
#include "automation/MainFrmChannels.h"
#include "model/Range.h"
#include "platform/ScriptedModalWait.h"
#include "tests/model/FixtureNetworks.h"
#include "tests/ui/DemoApp.h"
#include "traces/MeasMode.h"
#include "traces/MeasureList.h"
#include "traces/MemoryList.h"
#include "traces/Measurement.h"
#include "traces/RangeView.h"
#include "ui/MainFrm.h"
#include "ui/keys/KeyHandlers.h"
#include "ui/keys/SegmentTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zl {
namespace {

constexpr const char* kData = "/SCPI/CALCulate1/SELected/DATA";
constexpr const char* kParameter = "/SCPI/CALCulate1/PARameter1";
constexpr const char* kMarker = "/SCPI/CALCulate1/SELected/MARKer1";
constexpr const char* kSmoothing = "/SCPI/CALCulate1/SELected/SMOothing";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";

// S11 of a matched port seen from a port of `ohm` in place of 50 ohm.
std::function<TComplex(TComplex)> Reflection(double ohm)
{
    const double g = (ohm - 50) / (ohm + 50);
    return [g](TComplex s) { return (s - g) / (1.0 - g * s); };
}

// The demo program with the automation tree served in-process, held after
// one pass under the bus trigger: the points stay as that pass left them.
class HeldSweepTraceTest : public ::testing::Test, protected test::DemoApp {
protected:
    HeldSweepTraceTest() { wait.threaded = true; }
    ~HeldSweepTraceTest() override
    {
        server.SetChannels(nullptr);
        Stop();
    }

    void SetUp() override
    {
        ASSERT_TRUE(Start(wait));
        channels = std::make_unique<TMainFrmChannels>(*MainFrm);
        server.SetChannels(channels.get());
        Ok(Set("/SCPI/INITiate1", "CONTinuous", false));
        Ok(Set("/SCPI/TRIGger/SEQuence", "SOURce", std::string("BUS")));
        Ok(Request("/SCPI/INITiate1", "", "IMMediate"));
        Ok(Request("/SCPI/TRIGger/SEQuence", "", "SINGle"));
        ASSERT_EQ(ScannerModule->Scanner->TriggerMode(), kTriggerHold);
        held = Numbers(kData, "FDATa");
        ASSERT_EQ(held.size(), 402u);
        // The demo's reflection, a few tenths of a dB down: measured.
        ASSERT_LT(held[200], -0.01);
    }

    // A member answered once the loop ran it.
    TAutoReply Request(const std::string& below, const std::string& interface, const std::string& member,
                       std::vector<TAutoValue> args = {})
    {
        std::optional<TAutoReply> answer;
        server.Handle({std::string(TAutomationServer::kRootPath) + below, interface, member, std::move(args)},
                      [&](TAutoReply r) { answer = std::move(r); });
        EXPECT_TRUE(loop.PumpUntil(
            [&] {
                loop.PumpFor(5);
                return answer.has_value();
            },
            60000));
        return answer.value_or(TAutoReply::Error("none", "no reply"));
    }
    TAutoReply Set(const std::string& below, const std::string& property, TAutoValue value)
    {
        return Request(below, kProperties, "Set", {std::string(), property, std::move(value)});
    }
    std::vector<double> Numbers(const std::string& below, const std::string& property)
    {
        TAutoReply r = Request(below, kProperties, "Get", {std::string(), property});
        Ok(r);
        const auto* numbers = std::get_if<std::vector<double>>(&r.value.Value);
        return numbers ? *numbers : std::vector<double>{};
    }
    static void Ok(const TAutoReply& r) { EXPECT_TRUE(r.Ok()) << r.errorName << ": " << r.errorText; }

    TMeasureList& Traces() { return MainFrm->ActiveView()->Measurements(); }
    // The held S11 as measured (SDATa).
    std::vector<TComplex> HeldS11()
    {
        std::vector<TComplex> s11;
        const std::vector<double> sdata = Numbers(kData, "SDATa");
        for (size_t i = 0; i + 1 < sdata.size(); i += 2)
            s11.push_back(TComplex(sdata[i], sdata[i + 1]));
        return s11;
    }
    // The display values of a trace as FDATa lists them.
    static std::vector<double> Shown(const TMeasurement& trace)
    {
        std::vector<double> values;
        for (const TComplex& v : trace.DisplayData()) {
            values.push_back(v.real());
            values.push_back(v.imag());
        }
        return values;
    }

    ScriptedModalWait wait{loop};
    TAutomationServer server{AutomationTable()};
    std::unique_ptr<TMainFrmChannels> channels;
    std::vector<double> held; // FDATa of the channel's S11 trace after the pass
};

TEST_F(HeldSweepTraceTest, ATraceAddedOverTheBusShowsTheHeldPointsAtOnce)
{
    Ok(Set(kParameter, "COUNt", int64_t{2}));
    ASSERT_EQ(Traces().MeasurementCount(), 2);
    ASSERT_EQ(Traces().ActiveMeasurement(), 1);
    EXPECT_EQ(Traces().GetActiveMeasurement()->Settings().MeasMode, kMeasS11);
    EXPECT_EQ(Numbers(kData, "FDATa"), held);

    // A marker on the new trace reads the point it stands on.
    Ok(Set(kMarker, "STATe", true));
    const std::vector<double> frequencies = Numbers("/SCPI/SENSe1/FREQuency", "DATA");
    ASSERT_EQ(frequencies.size(), 201u);
    Ok(Set(kMarker, "X", frequencies[100]));
    const std::vector<double> y = Numbers(kMarker, "Y");
    ASSERT_EQ(y.size(), 2u);
    EXPECT_NEAR(y[0], held[200], 1e-12);
    EXPECT_EQ(ScannerModule->Scanner->TriggerMode(), kTriggerHold);
}

TEST_F(HeldSweepTraceTest, TracesAddedFromTheKeysShowTheHeldPointsAtOnce)
{
    const TKeySender key{"", 0};
    // The first press adds S21, the second S11 again.
    MainFrm->KeyHandlers().Click("btAddTraceClick")(&key);
    MainFrm->KeyHandlers().Click("btAddTraceClick")(&key);
    ASSERT_EQ(Traces().MeasurementCount(), 3);
    const TMeasurement& s21 = *Traces().GetMeasurement(1);
    const TMeasurement& s11 = *Traces().GetMeasurement(2);
    EXPECT_EQ(s21.Settings().MeasMode, kMeasS21);
    EXPECT_EQ(s11.Settings().MeasMode, kMeasS11);
    EXPECT_EQ(Shown(s11), held);
    EXPECT_EQ(ScannerModule->Scanner->TriggerMode(), kTriggerHold);
}

// Smoothing on, a state recalled (of the settings in force) on the held
// sweep: its points stand unmeasured until the single sweep reaches them, and
// the pass that ends shows every point smoothed over that pass's neighbours,
// as switching smoothing off and on again recomputes it; its marker reads it.
TEST_F(HeldSweepTraceTest, ASingleSweepAfterAStateRecalledFromTheKeysShowsItsOwnPassSmoothed)
{
    Ok(Set(kSmoothing, "STATe", true));
    Ok(Set(kMarker, "STATe", true));
    const std::vector<double> frequencies = Numbers("/SCPI/SENSe1/FREQuency", "DATA");
    ASSERT_EQ(frequencies.size(), 201u);
    Ok(Set(kMarker, "X", frequencies[100]));
    for (const bool divideByMemory : {false, true}) {
        SCOPED_TRACE(divideByMemory ? "D/M" : "plain");
        if (divideByMemory) {
            Ok(Request("/SCPI/CALCulate1/SELected/MATH", "", "MEMorize"));
            Ok(Set("/SCPI/CALCulate1/SELected/MATH", "FUNCtion", std::string("DIV")));
        }
        MainFrm->SaveState("held");
        ui.fileAnswers.push_back(home.DataFolder() + "State/held.cfg");
        const TKeySender key{"", 0};
        MainFrm->KeyHandlers().Click("btRecallSetupClick")(&key);
        Ok(Request("/SCPI/INITiate1", "", "IMMediate"));
        Ok(Request("/SCPI/TRIGger/SEQuence", "", "SINGle"));
        ASSERT_EQ(ScannerModule->Scanner->TriggerMode(), kTriggerHold);
        const std::vector<double> swept = Numbers(kData, "FDATa");
        const std::vector<double> marked = Numbers(kMarker, "Y");
        Ok(Set(kSmoothing, "STATe", false));
        Ok(Set(kSmoothing, "STATe", true));
        EXPECT_EQ(Numbers(kData, "FDATa"), swept);
        ASSERT_EQ(marked.size(), 2u);
        EXPECT_EQ(marked, Numbers(kMarker, "Y"));
        EXPECT_NEAR(marked[0], swept[200], 1e-12);
    }
}

// A held sweep brings no point that would show a new simulation or a delay:
// a setting that leaves every point's frequency shows the held points at
// once, simulated as the setting has it, and taken back it gives them back.
TEST_F(HeldSweepTraceTest, ASettingThatLeavesThePointsShowsTheHeldPointsAtOnce)
{
    const std::string folder = home.DataFolder() + "FixtureSim/";
    std::filesystem::create_directories(folder);
    test::WriteNetwork(folder + "thru.s2p", {0.3, 1300.0}, test::Thru());
    test::WriteNetwork(folder + "pad6.s2p", {0.3, 1300.0}, test::MatchedPad(6));
    const std::string fsim = "/SCPI/CALCulate1/FSIMulator/SENDed/";
    const std::string deemb = fsim + "DEEMbed/PORT1", emb = fsim + "PMCircuit/PORT1";
    const std::string zconv = fsim + "ZCONversion", z1 = zconv + "/PORT1/Z0";
    const std::string pointTime = "/SCPI/SENSe1/SWEep/POINt";
    const std::vector<TComplex> s11 = HeldS11();
    ASSERT_EQ(s11.size(), 201u);
    Ok(Set(kMarker, "STATe", true));
    Ok(Set(kMarker, "X", Numbers("/SCPI/SENSe1/FREQuency", "DATA").at(100)));

    using Step = std::pair<std::string, std::pair<std::string, TAutoValue>>;
    const double pad = std::pow(10.0, -6.0 / 20);
    const struct Case {
        const char* name;
        std::vector<Step> set, off;
        std::function<TComplex(TComplex)> shown; // S11 as the setting has it
    } cases[] = {
        {"conversion on, port 1 at 75 ohm",
         {{z1, {"R", 75.0}}, {zconv, {"STATe", true}}},
         {{zconv, {"STATe", false}}},
         Reflection(75)},
        {"an impedance changed while it is on",
         {{zconv, {"STATe", true}}, {z1, {"R", 100.0}}},
         {{zconv, {"STATe", false}}},
         Reflection(100)},
        {"an ideal thru de-embedded",
         {{deemb + "/USER", {"FILename", std::string("thru")}}, {deemb, {"STATe", true}}},
         {{deemb, {"STATe", false}}},
         [](TComplex s) { return s; }},
        // The thru of the case before is loaded.
        {"a 6 dB pad loaded while de-embedding is on",
         {{deemb, {"STATe", true}}, {deemb + "/USER", {"FILename", std::string("pad6")}}},
         {{deemb, {"STATe", false}}},
         [pad](TComplex s) { return s / (pad * pad); }},
        {"a 6 dB pad embedded",
         {{emb + "/USER", {"FILename", std::string("pad6")}}, {emb, {"STATe", true}}},
         {{emb, {"STATe", false}}},
         [pad](TComplex s) { return s * (pad * pad); }},
        {"the point delay 1 ms",
         {{pointTime, {"TIME", 1e-3}}},
         {{pointTime, {"TIME", 0.0}}},
         [](TComplex s) { return s; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [path, put] : c.set)
            Ok(Set(path, put.first, put.second));
        const std::vector<double> shown = Numbers(kData, "FDATa");
        ASSERT_EQ(shown.size(), held.size());
        for (size_t i = 0; i < s11.size(); ++i)
            ASSERT_NEAR(shown[2 * i], 20 * std::log10(std::abs(c.shown(s11[i]))), 1e-9) << i;
        const std::vector<double> y = Numbers(kMarker, "Y");
        ASSERT_EQ(y.size(), 2u);
        EXPECT_EQ(y[0], shown[200]);

        for (const auto& [path, put] : c.off)
            Ok(Set(path, put.first, put.second));
        EXPECT_EQ(Numbers(kData, "FDATa"), held);
        EXPECT_EQ(Numbers(kMarker, "Y").at(0), held[200]);
    }
    EXPECT_EQ(ScannerModule->Scanner->TriggerMode(), kTriggerHold);
}

// The fixture keys on the held sweep: the same at once.
TEST_F(HeldSweepTraceTest, TheFixtureKeysShowTheHeldPointsAtOnce)
{
    const std::string thru = home.DataFolder() + "thru.s2p";
    test::WriteNetwork(thru, {0.3, 1300.0}, test::Thru());
    MainFrm->ActiveView()->Range().LoadDeembeddingFile(0, thru);
    const std::vector<TComplex> s11 = HeldS11();
    const TMeasurement& trace = *Traces().GetMeasurement(0);
    const TKeyHandlers& keys = MainFrm->KeyHandlers();
    const TKeySender key{"", 0};

    keys.SetValue("btPort1ConvZ0SetValue")(75.0);
    EXPECT_EQ(Shown(trace), held); // conversion still off
    const struct {
        const char* key;
        std::function<TComplex(TComplex)> shown;
    } cases[] = {{"btPortZConvOnClick", Reflection(75)}, {"btDeembPort1OnClick", [](TComplex s) { return s; }}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        keys.Click(c.key)(&key);
        const std::vector<double> shown = Shown(trace);
        ASSERT_EQ(shown.size(), 2 * s11.size());
        for (size_t i = 0; i < s11.size(); ++i)
            ASSERT_NEAR(shown[2 * i], 20 * std::log10(std::abs(c.shown(s11[i]))), 1e-9) << i;
        keys.Click(c.key)(&key);
        EXPECT_EQ(Shown(trace), held);
    }
    EXPECT_EQ(ScannerModule->Scanner->TriggerMode(), kTriggerHold);
}

// A held segment sweep: the columns of levels, IF bandwidths and delays
// switched from the keys, a segment's IF bandwidth, power and delay written in
// the table, and the same table with other columns over the bus move no
// point, and its traces go on showing the held points.
TEST_F(HeldSweepTraceTest, ASegmentLevelBandwidthOrDelayKeepsTheHeldPoints)
{
    const std::string sense = "/SCPI/SENSe1/";
    Ok(Set(sense + "SEGMent", "DATA", std::vector<double>{5, 0, 0, 0, 0, 0, 2, 100e6, 400e6, 31, 500e6, 800e6, 21}));
    Ok(Set(sense + "SWEep", "TYPE", std::string("SEGM")));
    Ok(Request("/SCPI/INITiate1", "", "IMMediate"));
    Ok(Request("/SCPI/TRIGger/SEQuence", "", "SINGle"));
    ASSERT_EQ(ScannerModule->Scanner->TriggerMode(), kTriggerHold);
    const std::vector<double> segmentHeld = Numbers(kData, "FDATa");
    ASSERT_EQ(segmentHeld.size(), 104u);
    ASSERT_LT(segmentHeld[60], -0.01);

    TRange& range = MainFrm->ActiveView()->Range();
    const TKeyHandlers& keys = MainFrm->KeyHandlers();
    const TKeySender key{"", 0};
    const struct {
        const char* name;
        std::function<void()> set;
    } cases[] = {
        {"the IF bandwidth column on", [&] { keys.Click("btListIFBWClick")(&key); }},
        {"the power column on", [&] { keys.Click("btListPowerClick")(&key); }},
        {"the delay column on", [&] { keys.Click("btListDelayClick")(&key); }},
        {"a segment's IF bandwidth in the table", [&] { SetSegmentCellValue(range, 1, TSegmentColumn::IFBW, 1000); }},
        {"a segment's power in the table", [&] { SetSegmentCellValue(range, 1, TSegmentColumn::Power, -20); }},
        {"a segment's delay in the table", [&] { SetSegmentCellValue(range, 1, TSegmentColumn::Delay, 1.5); }},
        {"the table with other columns over the bus",
         [&] {
             Ok(Set(sense + "SEGMent", "DATA",
                    std::vector<double>{5, 0, 1, 1, 0, 0, 2, 100e6, 400e6, 31, 300, -15, 500e6, 800e6, 21, 3000, -5}));
         }},
        {"the columns off", [&] {
             keys.Click("btListIFBWClick")(&key);
             keys.Click("btListPowerClick")(&key);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.set();
        EXPECT_EQ(Numbers(kData, "FDATa"), segmentHeld);
    }
    EXPECT_EQ(range.GetSegmentIFBW(1), 3000);
    EXPECT_EQ(range.GetSegmentPower(0), -15);
    EXPECT_EQ(ScannerModule->Scanner->TriggerMode(), kTriggerHold);
}

// The system impedance, over the bus or from its key, re-refers the held
// channel at once: a trace's conversion and its memory read the new
// impedance, and port impedance conversion refers the held points to it.
TEST_F(HeldSweepTraceTest, TheSystemImpedanceReRefersTheHeldChannelAtOnce)
{
    const std::string z0 = "/SCPI/SENSe1/CORRection/IMPedance/INPut";
    const std::string selected = "/SCPI/CALCulate1/SELected";
    const std::string zconv = "/SCPI/CALCulate1/FSIMulator/SENDed/ZCONversion";
    const TKeyHandlers& keys = MainFrm->KeyHandlers();
    const auto scaled = [](std::vector<double> v, double factor) {
        for (double& x : v)
            x *= factor;
        return v;
    };
    // The first value of `a` off `b`, or -1.
    const auto off = [](const std::vector<double>& a, const std::vector<double>& b) {
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (std::abs(a[i] - b[i]) > 1e-9 * std::abs(b[i]))
                return static_cast<int>(i);
        return a.size() == b.size() ? -1 : static_cast<int>(std::min(a.size(), b.size()));
    };

    // |Z| of a reflection, and of the memory, grow with the system impedance.
    Ok(Request(selected + "/MATH", "", "MEMorize"));
    Ok(Set(selected + "/CONVersion", "FUNCtion", std::string("IMP")));
    Ok(Set(selected + "/CONVersion", "STATe", true));
    Ok(Set(selected, "FORMat", std::string("MLIN")));
    const std::vector<double> at50 = Numbers(kData, "FDATa");
    const std::vector<double> memoryAt50 = Numbers(kData, "FMEMory");
    Ok(Set(z0, "MAGNitude", 75.0));
    EXPECT_EQ(off(Numbers(kData, "FDATa"), scaled(at50, 1.5)), -1);
    EXPECT_EQ(off(Numbers(kData, "FMEMory"), scaled(memoryAt50, 1.5)), -1);
    keys.SetValue("btSystemZ0SetValue")(50.0);
    EXPECT_EQ(off(Numbers(kData, "FDATa"), at50), -1);
    Ok(Set(selected + "/CONVersion", "STATe", false));
    Ok(Set(selected, "FORMat", std::string("MLOG")));
    ASSERT_EQ(Numbers(kData, "FDATa"), held);

    // Both ports at 75 ohm: simulated at 50 ohm, as measured at 75 ohm.
    Ok(Set(zconv + "/PORT1/Z0", "R", 75.0));
    Ok(Set(zconv + "/PORT2/Z0", "R", 75.0));
    Ok(Set(zconv, "STATe", true));
    const std::vector<double> converted = Numbers(kData, "FDATa");
    EXPECT_NE(converted, held);
    Ok(Set(z0, "MAGNitude", 75.0));
    EXPECT_EQ(Numbers(kData, "FDATa"), held);
    keys.SetValue("btSystemZ0SetValue")(50.0);
    EXPECT_EQ(Numbers(kData, "FDATa"), converted);
    EXPECT_EQ(ScannerModule->Scanner->TriggerMode(), kTriggerHold);
}

// A client normalising again takes a new memory under D/M: the trace goes on
// dividing, by the new memory at once, as the next pass divides by it.
TEST_F(HeldSweepTraceTest, MemorizeUnderDataMathDividesByTheNewMemoryAtOnce)
{
    const std::string math = "/SCPI/CALCulate1/SELected/MATH";
    const auto ones = [](const std::vector<double>& sdata) {
        for (size_t i = 0; i + 1 < sdata.size(); i += 2)
            if (std::abs(sdata[i] - 1.0) > 1e-12 || std::abs(sdata[i + 1]) > 1e-12)
                return false;
        return !sdata.empty();
    };
    Ok(Request(math, "", "MEMorize"));
    Ok(Set(math, "FUNCtion", std::string("DIV")));
    ASSERT_TRUE(ones(Numbers(kData, "SDATa")));

    // Another device measured: the first memory no longer matches the data.
    emulation->SetReplyModel([](double f) -> std::array<TComplex, 3> {
        return {std::polar(0.4, -0.017 * f), std::polar(0.2, -0.011 * f), TComplex(0.9, 0.1)};
    });
    Ok(Request("/SCPI/INITiate1", "", "IMMediate"));
    Ok(Request("/SCPI/TRIGger/SEQuence", "", "SINGle"));
    ASSERT_FALSE(ones(Numbers(kData, "SDATa")));

    Ok(Request(math, "", "MEMorize"));
    EXPECT_EQ(Traces().GetActiveMeasurement()->Memories()->MemoryCount(), 1);
    TAutoReply function = Request(math, kProperties, "Get", {std::string(), std::string("FUNCtion")});
    Ok(function);
    EXPECT_EQ(std::get<std::string>(function.value.Value), "DIV");
    const std::vector<double> divided = Numbers(kData, "SDATa");
    EXPECT_TRUE(ones(divided));
    const std::vector<double> shown = Numbers(kData, "FDATa");

    Ok(Request("/SCPI/INITiate1", "", "IMMediate"));
    Ok(Request("/SCPI/TRIGger/SEQuence", "", "SINGle"));
    EXPECT_EQ(Numbers(kData, "SDATa"), divided);
    EXPECT_EQ(Numbers(kData, "FDATa"), shown);
    EXPECT_EQ(ScannerModule->Scanner->TriggerMode(), kTriggerHold);
}

} // namespace
} // namespace zl
