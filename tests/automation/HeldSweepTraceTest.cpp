#include "acquisition/EmulationBackend.h"
#include "acquisition/Scanner.h"
#include "acquisition/ScannerModule.h"
#include "automation/AutomationServer.h"
#include "automation/AutomationTable.h"
#include "automation/MainFrmChannels.h"
#include "calibration/CalKitsModule.h"
#include "calibration/Calibr.h"
#include "calibration/CalibratorModule.h"
#include "calibration/StandardResponses.h"
#include "display/plane/DrawingPlane.h"
#include "display/plane/TraceTitle.h"
#include "model/FastIni.h"
#include "model/Range.h"
#include "platform/ScriptedModalWait.h"
#include "tests/model/FixtureNetworks.h"
#include "tests/support/TestEnv.h"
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
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace zl {
namespace {

constexpr const char* kData = "/SCPI/CALCulate1/SELected/DATA";
constexpr const char* kParameter = "/SCPI/CALCulate1/PARameter1";
constexpr const char* kMarker = "/SCPI/CALCulate1/SELected/MARKer1";
constexpr const char* kSmoothing = "/SCPI/CALCulate1/SELected/SMOothing";
constexpr const char* kLimit = "/SCPI/CALCulate1/SELected/LIMit";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";

// A file loaded over the bus or from the keys, on a sweep held under either
// trigger source.
struct TRecallWay {
    const char* name;
    uint8_t source;
    bool fromTheKeys;
};
constexpr TRecallWay kRecallWays[] = {
    {"over the bus, under the bus trigger", kTriggerBus, false},
    {"over the bus, under the internal trigger", kTriggerInternal, false},
    {"from the keys, under the bus trigger", kTriggerBus, true},
    {"from the keys, under the internal trigger", kTriggerInternal, true},
};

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
    bool Flag(const std::string& below, const std::string& property)
    {
        TAutoReply r = Request(below, kProperties, "Get", {std::string(), property});
        Ok(r);
        const auto* flag = std::get_if<bool>(&r.value.Value);
        return flag && *flag;
    }
    static void Ok(const TAutoReply& r) { EXPECT_TRUE(r.Ok()) << r.errorName << ": " << r.errorText; }

    template <typename T>
    T Read(const std::string& below, const std::string& property)
    {
        TAutoReply r = Request(below, kProperties, "Get", {std::string(), property});
        Ok(r);
        const T* value = std::get_if<T>(&r.value.Value);
        return value ? *value : T{};
    }

    TScanner& Scanner() { return *ScannerModule->Scanner; }
    // What the channel's points measured.
    std::vector<std::array<TComplex, 2>> MeasuredPoints()
    {
        std::vector<std::array<TComplex, 2>> measured;
        const TRange& range = MainFrm->ActiveView()->Range();
        for (int i = 0; i < range.PointCount(); ++i)
            measured.push_back(range.Point(i)->MeasuredSParam);
        return measured;
    }
    // One sweep under the bus trigger, held afterwards.
    void SweepOnce()
    {
        Ok(Request("/SCPI/INITiate1", "", "IMMediate"));
        Ok(Request("/SCPI/TRIGger/SEQuence", "", "SINGle"));
        ASSERT_EQ(Scanner().TriggerMode(), kTriggerHold);
    }
    // One sweep under the trigger source in force (Stimulus > Trigger >
    // Single under the internal one), held afterwards; its time is kept for
    // the waits after.
    void SingleSweep()
    {
        const auto start = std::chrono::steady_clock::now();
        if (Scanner().TriggerSource() == kTriggerBus) {
            ASSERT_NO_FATAL_FAILURE(SweepOnce());
        } else {
            const uint64_t done = Scanner().CompletedSweeps() + 1;
            const TKeySender single{"", kTriggerSingle};
            MainFrm->KeyHandlers().Click("btTriggerModeClick")(&single);
            ASSERT_TRUE(loop.PumpUntil(
                [&] {
                    loop.PumpFor(5);
                    return Scanner().CompletedSweeps() >= done && Scanner().TriggerMode() == kTriggerHold;
                },
                60000));
        }
        passTime = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    }
    // Held after one sweep under the internal trigger.
    void HoldUnderTheInternalTrigger() { ASSERT_NO_FATAL_FAILURE(HoldUnder(kTriggerInternal)); }
    // Held after one sweep under the trigger source `source` (chosen from the keys).
    void HoldUnder(uint8_t source)
    {
        const TKeySender key{"", source};
        MainFrm->KeyHandlers().Click("btTriggerSourceClick")(&key);
        ASSERT_EQ(Scanner().TriggerSource(), source);
        // In hold a new internal source starts a pass of its own: it ends first.
        ASSERT_NO_FATAL_FAILURE(Settle());
        ASSERT_NO_FATAL_FAILURE(SingleSweep());
    }
    // Under the internal trigger, until a pass started in hold has ended.
    void Settle()
    {
        if (Scanner().TriggerSource() == kTriggerBus)
            return;
        ASSERT_TRUE(loop.PumpUntil(
            [&] {
                loop.PumpFor(5);
                return Scanner().Sweeping() == kSweepIdle;
            },
            60000));
    }
    // What the points of every shown channel measured.
    std::vector<std::array<TComplex, 2>> ShownChannelsMeasured()
    {
        std::vector<std::array<TComplex, 2>> measured;
        for (int c = 0; c < MainFrm->ChannelCount; ++c) {
            const TRange& range = MainFrm->GetView(c)->Range();
            for (int i = 0; i < range.PointCount(); ++i)
                measured.push_back(range.Point(i)->MeasuredSParam);
        }
        return measured;
    }
    // From here on the instrument counts the records it takes, and answers
    // as before.
    void CountRecords()
    {
        emulation->SetReplyModel(TEmulationBackend::RecordModel(
            [this](const TCmdRequest&) -> std::optional<std::array<TComplex, 3>> {
                ++records;
                return std::nullopt;
            }));
    }
    // A thru and a matched 6 dB pad over the whole band, as thru.s2p and
    // pad6.s2p in the fixture folder, whose path it gives.
    std::string WriteThruAndPad()
    {
        const std::string folder = home.DataFolder() + "FixtureSim/";
        std::filesystem::create_directories(folder);
        test::WriteNetwork(folder + "thru.s2p", {0.3, 1300.0}, test::Thru());
        test::WriteNetwork(folder + "pad6.s2p", {0.3, 1300.0}, test::MatchedPad(6));
        return folder;
    }
    // Twice as long as the held sweep took: a pass started would have run.
    void WaitLongerThanAPass() { loop.PumpUntil([] { return false; }, 2 * passTime.count() + 200); }
    // Right after a load that keeps the held points: they stay, nothing is
    // armed (the bus trigger's *TRG measures none) and no pass runs.
    void ExpectTheHeldPointsKept(uint8_t source, const std::vector<std::array<TComplex, 2>>& measured,
                                 uint64_t sweeps, int taken)
    {
        EXPECT_EQ(Scanner().Sweeping(), kSweepIdle);
        EXPECT_EQ(MeasuredPoints(), measured);
        if (source == kTriggerBus)
            Ok(Request("/SCPI/IEEE4882", "", "TRG"));
        WaitLongerThanAPass();
        EXPECT_EQ(Scanner().CompletedSweeps(), sweeps);
        EXPECT_EQ(records, taken);
        EXPECT_EQ(MeasuredPoints(), measured);
    }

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
    std::atomic<int> records{0};
    std::chrono::milliseconds passTime{1000};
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

// Smoothing on, a state recalled from the keys on a sweep held at other
// points: its points stand unmeasured until the single sweep reaches them,
// and the pass that ends shows every point smoothed over that pass's
// neighbours, as switching smoothing off and on again recomputes it; its
// marker reads it.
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
        Ok(Set("/SCPI/SENSe1/SWEep", "POINts", int64_t{101}));
        ASSERT_NO_FATAL_FAILURE(SweepOnce());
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
    const std::string folder = WriteThruAndPad();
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


// A one-path error box in front of port 1 (directivity, source match,
// reflection tracking) with its transmission tracking to a matched port 2.
TComplex Directivity(double f) { return std::polar(0.05, 0.4 + f * 0.003); }
TComplex SourceMatch(double f) { return std::polar(0.1, 1.2 + f * 0.002); }
TComplex Tracking(double f) { return std::polar(0.85 - f * 1e-4, -f * 0.01); }
TComplex Transmission(double f) { return std::polar(0.7 - f * 1e-4, -f * 0.008); }

// What the receivers read over R = 1 for a device of s11 and s21 behind the box.
std::array<TComplex, 3> ThroughTheBox(double f, TComplex s11, TComplex s21)
{
    const TComplex m = 1.0 - SourceMatch(f) * s11;
    return {Directivity(f) + Tracking(f) * s11 / m, Transmission(f) * s21 / m, TComplex(1, 0)};
}

// What a held sweep shows of the points, and exports.
struct THeldReading {
    std::vector<double> sdata, fdata, transmission, marker, report;
    bool fail = false;
    std::string columns;            // a Touchstone file's column titles
    std::vector<double> touchstone; // and its numbers
};

// The first place where `b` is off `a` by more than `tolerance`, as text.
std::string Off(const char* what, const std::vector<double>& a, const std::vector<double>& b, double tolerance)
{
    if (a.size() != b.size())
        return std::string(what) + ": " + std::to_string(a.size()) + " values against " + std::to_string(b.size());
    for (size_t i = 0; i < a.size(); ++i)
        if (!(std::abs(a[i] - b[i]) <= tolerance))
            return std::string(what) + "[" + std::to_string(i) + "]: " + std::to_string(a[i]) + " against " +
                   std::to_string(b[i]);
    return {};
}

// A held sweep of the demo's port 1 and 2 behind an error box, 51 points:
// traces S11 and S21, a marker, a limit line tested on S11. Every change of
// the correction in force (a calibration applied from the keys or saved over
// the bus, the user or system correction switched from the keys or the bus,
// a calibration cleared, loaded from a file or recalled with a state over
// the bus, a factory calibration read or cleared), for a response, a full one-port and a one-path two-port
// calibration, shows at once, in traces, marker, limit verdict, the bus and a
// Touchstone file, what a new sweep of the same settings measures; and the
// sweep stays held.
TEST_F(HeldSweepTraceTest, ACorrectionChangedOnAHeldSweepShowsAtOnceWhatTheNextSweepMeasures)
{
    const TCalKit& kit = *CalKitsModule->CurrentKit();
    const auto device = [](double f) {
        return ThroughTheBox(f, std::polar(0.4 + f * 2e-4, -0.5 - f * 0.006), std::polar(0.5, -f * 0.02));
    };
    const auto standard = [&kit](int type) -> TEmulationBackend::ReplyModel {
        return [&kit, type](double f) {
            const double hz = f * 1e6;
            switch (type) {
            case CalStdType::Open: return ThroughTheBox(f, OpenResponse(kit, hz), 0.0);
            case CalStdType::Short: return ThroughTheBox(f, ShortResponse(kit, hz), 0.0);
            case CalStdType::Load: return ThroughTheBox(f, LoadResponse(kit, hz), 0.0);
            default: return ThroughTheBox(f, 0.0, ThruResponse(kit, hz));
            }
        };
    };
    const std::string correction = "/SCPI/SENSe1/CORRection";
    const std::string limit = "/SCPI/CALCulate1/SELected/LIMit";
    Ok(Set("/SCPI/SENSe1/SWEep", "POINts", int64_t{51}));
    Ok(Set(kParameter, "COUNt", int64_t{2}));
    Ok(Set("/SCPI/CALCulate1/PARameter2", "DEFine", std::string("S21")));
    Ok(Request("/SCPI/CALCulate1/PARameter1", "", "SELect"));
    Ok(Set(kMarker, "STATe", true));
    Ok(Set(limit, "DATA", std::vector<double>{1, 1, 0.3e6, 1300e6, -6, -6}));
    Ok(Set(limit, "STATe", true));
    Ok(Set("/SCPI/MMEMory/STORe/SNP/TYPE", "S2P", std::vector<double>{1, 2}));
    emulation->SetReplyModel(device);
    ASSERT_NO_FATAL_FAILURE(SweepOnce());
    Ok(Set(kMarker, "X", Numbers("/SCPI/SENSe1/FREQuency", "DATA").at(20)));

    const auto read = [&](const std::string& file) {
        THeldReading r;
        r.sdata = Numbers(kData, "SDATa");
        r.fdata = Numbers(kData, "FDATa");
        r.marker = Numbers(kMarker, "Y");
        r.fail = Flag(limit, "FAIL");
        r.report = Numbers(limit + "/REPort", "DATA");
        Ok(Request("/SCPI/CALCulate1/PARameter2", "", "SELect"));
        r.transmission = Numbers(kData, "FDATa");
        Ok(Request("/SCPI/CALCulate1/PARameter1", "", "SELect"));
        Ok(Request("/SCPI/MMEMory/STORe/SNP", "", "DATA", {file}));
        std::istringstream text(test::ReadText(home.DataFolder() + "Touchstone/" + file + ".s2p"));
        for (std::string line; std::getline(text, line);) {
            if (line.rfind("! Freq", 0) == 0)
                r.columns = line;
            if (line.empty() || line[0] == '!' || line[0] == '#')
                continue;
            std::istringstream numbers(line);
            for (double x; numbers >> x;)
                r.touchstone.push_back(x);
        }
        return r;
    };
    // The change shows on the held sweep at once, as the next sweep has it.
    const auto expectShownAtOnce = [&](const std::string& what, const std::function<void()>& change) {
        SCOPED_TRACE(what);
        const THeldReading before = read("before");
        change();
        const THeldReading held = read("held");
        EXPECT_EQ(ScannerModule->Scanner->TriggerMode(), kTriggerHold);
        EXPECT_FALSE(Off("SDATa", before.sdata, held.sdata, 1e-6).empty() &&
                     Off("Touchstone", before.touchstone, held.touchstone, 1e-6).empty())
            << "the change changes nothing";
        ASSERT_NO_FATAL_FAILURE(SweepOnce());
        const THeldReading swept = read("swept");
        EXPECT_EQ(Off("SDATa", swept.sdata, held.sdata, 1e-9), "");
        EXPECT_EQ(Off("FDATa", swept.fdata, held.fdata, 1e-9), "");
        EXPECT_EQ(Off("S21 FDATa", swept.transmission, held.transmission, 1e-9), "");
        EXPECT_EQ(Off("marker", swept.marker, held.marker, 1e-9), "");
        EXPECT_EQ(swept.fail, held.fail);
        EXPECT_EQ(swept.report, held.report);
        EXPECT_EQ(swept.columns, held.columns);
        EXPECT_EQ(Off("Touchstone", swept.touchstone, held.touchstone, 1e-9), "");
    };
    const TKeyHandlers& keys = MainFrm->KeyHandlers();
    const auto press = [&keys](const char* handler) {
        const TKeySender key{"", 0};
        keys.Click(handler)(&key);
    };

    // A standard's key, its ACQuire member and its type.
    struct Standard {
        const char* key;
        const char* member;
        int type;
    };
    const Standard open{"btRespOpenClick", "OPEN", CalStdType::Open};
    const Standard shorted{"btRespShortClick", "SHORt", CalStdType::Short};
    const Standard load{"btRespLoad1Click", "LOAD", CalStdType::Load};
    const Standard thru{"btRespThruClick", "THRU", CalStdType::Thru};
    const struct Kind {
        const char* name;
        std::vector<Standard> standards;
        const char* apply;
        const char* methodNode; // below COLLect:METHod
        const char* method;
        TAutoValue port;
    } kinds[] = {
        {"response (Open)", {open}, "btRespOpenApplyClick", "/RESPonse", "OPEN", int64_t{1}},
        {"full one-port", {open, shorted, load}, "btRespF1ApplyClick", "", "SOLT1", int64_t{1}},
        {"one-path two-port", {open, shorted, load, thru}, "btRespERApplyClick", "", "ERESponse",
         std::vector<double>{2, 1}},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        CalibratorModule->ClearUserCalibration();
        CalibratorModule->ClearFactoryCalibration();
        for (const Standard& measured : kind.standards) {
            emulation->SetReplyModel(standard(measured.type));
            press(measured.key);
        }
        emulation->SetReplyModel(device);
        ASSERT_NO_FATAL_FAILURE(SweepOnce());
        expectShownAtOnce("Apply from the keys", [&] { press(kind.apply); });
        EXPECT_FALSE(CalibratorModule->CalibrationInfoText(0).empty());
        const std::string file = home.DataFolder() + "held.cal";
        ASSERT_TRUE(CalibratorModule->SaveUserCalibration(file));

        expectShownAtOnce("the user correction off from the keys", [&] { press("btUserCorrectionClick"); });
        expectShownAtOnce("the user correction on from the keys", [&] { press("btUserCorrectionClick"); });
        expectShownAtOnce("the user correction off over the bus", [&] { Ok(Set(correction, "STATe", false)); });
        expectShownAtOnce("the user correction on over the bus", [&] { Ok(Set(correction, "STATe", true)); });
        // The calibration just taken, as the instrument's memory would give it.
        const std::vector<uint8_t> factory = CalibratorModule->GetUserCalibration().WriteCalStream();
        expectShownAtOnce("a factory calibration read",
                          [&] { CalibratorModule->GetFactoryCalibration().ReadCalStream(factory); });
        expectShownAtOnce("the system correction off from the keys", [&] { press("btSystemCorrectionClick"); });
        expectShownAtOnce("the system correction on over the bus",
                          [&] { Ok(Set("/SCPI/SYSTem/CORRection", "STATe", true)); });
        expectShownAtOnce("the factory calibration cleared", [&] { CalibratorModule->ClearFactoryCalibration(); });
        expectShownAtOnce("the calibration cleared over the bus", [&] { Ok(Request(correction, "", "CLEar")); });
        expectShownAtOnce("a calibration file loaded from the keys", [&] {
            ui.fileAnswers.push_back(file);
            press("btRecallCalibrationClick");
        });
        // States of this very sweep, one with the calibration and one
        // without: a recall over the bus brings its own correction.
        const auto store = [&](const char* type, const char* name) {
            Ok(Set("/SCPI/MMEMory/STORe", "STYPe", std::string(type)));
            Ok(Request("/SCPI/MMEMory/STORe", "", "STATe", {std::string(name)}));
        };
        // The type in force says whether a recall reads the calibration.
        const auto recall = [&](const char* type, const char* name) {
            Ok(Set("/SCPI/MMEMory/STORe", "STYPe", std::string(type)));
            Ok(Request("/SCPI/MMEMory/LOAD", "", "STATe", {std::string(name)}));
        };
        store("CST", "calibrated");
        store("STAT", "plain");
        expectShownAtOnce("a state without the calibration recalled", [&] { recall("STAT", "plain"); });
        expectShownAtOnce("a state with its calibration recalled", [&] { recall("CST", "calibrated"); });

        Ok(Request(correction, "", "CLEar"));
        Ok(Request(correction + "/COLLect/METHod" + kind.methodNode, "", kind.method, {kind.port}));
        for (const Standard& measured : kind.standards) {
            emulation->SetReplyModel(standard(measured.type));
            const TAutoValue port = measured.type == CalStdType::Thru ? TAutoValue{std::vector<double>{2, 1}}
                                                                      : TAutoValue{int64_t{1}};
            Ok(Request(correction + "/COLLect/ACQuire", "", measured.member, {port}));
        }
        emulation->SetReplyModel(device);
        ASSERT_NO_FATAL_FAILURE(SweepOnce());
        expectShownAtOnce("COLLect:SAVE", [&] { Ok(Request(correction + "/COLLect", "", "SAVE")); });
    }
}


// A fixture setting and the system impedance send the instrument nothing
// new. Held under the internal trigger, each from the keys and over the bus
// measures no pass: the noise on, a pass would show in every point, yet
// none is counted, the instrument takes no record, and what SDATa reads at
// once it reads a pass's time later.
TEST_F(HeldSweepTraceTest, AFixtureSettingInHoldMeasuresNoPass)
{
    const std::string folder = WriteThruAndPad();
    const std::string fsim = "/SCPI/CALCulate1/FSIMulator/SENDed/";
    const std::string deemb = fsim + "DEEMbed/PORT1", emb = fsim + "PMCircuit/PORT2";
    const std::string zconv = fsim + "ZCONversion";
    const std::string z0 = "/SCPI/SENSe1/CORRection/IMPedance/INPut";
    ASSERT_NO_FATAL_FAILURE(HoldUnderTheInternalTrigger());
    emulation->SetNoise(true);
    CountRecords();
    const std::vector<double> heldData = Numbers(kData, "SDATa");

    const TKeyHandlers& keys = MainFrm->KeyHandlers();
    const auto press = [&keys](const char* handler, int tag = 0) {
        const TKeySender key{"", tag};
        keys.Click(handler)(&key);
    };
    const auto choose = [&](const char* handler, int port, const std::string& file) {
        ui.fileAnswers.push_back(folder + file);
        press(handler, port);
    };
    const struct Case {
        const char* name;
        std::function<void()> set;
        bool showsHeld; // SDATa as held
    } cases[] = {
        {"bus: conversion on, port 1 at 50 ohm", [&] { Ok(Set(zconv, "STATe", true)); }, true},
        {"bus: port 1 at 75 ohm", [&] { Ok(Set(zconv + "/PORT1/Z0", "R", 75.0)); }, false},
        {"bus: the system impedance", [&] { Ok(Set(z0, "MAGNitude", 75.0)); }, false},
        {"keys: the system impedance", [&] { keys.SetValue("btSystemZ0SetValue")(50.0); }, false},
        {"keys: port 1 at 50 ohm", [&] { keys.SetValue("btPort1ConvZ0SetValue")(50.0); }, true},
        {"keys: conversion off", [&] { press("btPortZConvOnClick"); }, true},
        {"keys: conversion on", [&] { press("btPortZConvOnClick"); }, true},
        {"bus: a network loaded while de-embedding is off",
         [&] { Ok(Set(deemb + "/USER", "FILename", std::string("pad6"))); }, true},
        {"bus: de-embedding on", [&] { Ok(Set(deemb, "STATe", true)); }, false},
        {"keys: a network loaded while de-embedding is on", [&] { choose("btDeembPortFileClick", 0, "thru.s2p"); },
         false},
        {"keys: de-embedding off", [&] { press("btDeembPort1OnClick"); }, true},
        {"keys: de-embedding on", [&] { press("btDeembPort1OnClick"); }, false},
        {"bus: de-embedding off", [&] { Ok(Set(deemb, "STATe", false)); }, true},
        {"keys: a network loaded for embedding", [&] { choose("btEmbPortFileClick", 1, "pad6.s2p"); }, true},
        {"keys: embedding on", [&] { press("btEmbPort2OnClick"); }, false},
        {"bus: a network loaded while embedding is on",
         [&] { Ok(Set(emb + "/USER", "FILename", std::string("thru"))); }, false},
        {"bus: embedding off", [&] { Ok(Set(emb, "STATe", false)); }, true},
        {"bus: embedding on", [&] { Ok(Set(emb, "STATe", true)); }, false},
        {"keys: embedding off", [&] { press("btEmbPort2OnClick"); }, true},
        {"bus: conversion off", [&] { Ok(Set(zconv, "STATe", false)); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint64_t sweeps = Scanner().CompletedSweeps();
        const int taken = records;
        const std::vector<std::array<TComplex, 2>> measured = MeasuredPoints();
        c.set();
        EXPECT_EQ(Scanner().Sweeping(), kSweepIdle);
        const std::vector<double> atOnce = Numbers(kData, "SDATa");
        if (c.showsHeld) {
            EXPECT_EQ(atOnce, heldData);
        }
        WaitLongerThanAPass();
        EXPECT_EQ(Scanner().CompletedSweeps(), sweeps);
        EXPECT_EQ(records, taken);
        EXPECT_EQ(MeasuredPoints(), measured);
        EXPECT_EQ(Numbers(kData, "SDATa"), atOnce);
        EXPECT_EQ(Scanner().TriggerMode(), kTriggerHold);
    }
    // The noise is on: a pass shows.
    const uint64_t sweeps = Scanner().CompletedSweeps();
    const std::vector<std::array<TComplex, 2>> measured = MeasuredPoints();
    press("btTriggerModeClick", kTriggerSingle);
    ASSERT_TRUE(loop.PumpUntil(
        [&] {
            loop.PumpFor(5);
            return Scanner().CompletedSweeps() > sweeps && Scanner().TriggerMode() == kTriggerHold;
        },
        60000));
    EXPECT_GT(records, 0);
    EXPECT_NE(MeasuredPoints(), measured);
}

// The correction switched or a calibration applied on a sweep held under
// the internal trigger, averaging on: the average is of what the receivers
// read, so it stays, shown through the new correction, and no pass is
// measured for it.
TEST_F(HeldSweepTraceTest, ACorrectionChangedInHoldUnderAveragingMeasuresNoPass)
{
    const std::string correction = "/SCPI/SENSe1/CORRection";
    Ok(Set("/SCPI/SENSe1/SWEep", "POINts", int64_t{51}));
    Ok(Set("/SCPI/SENSe1/AVERage", "COUNt", int64_t{4}));
    Ok(Set("/SCPI/SENSe1/AVERage", "STATe", true));
    ASSERT_NO_FATAL_FAILURE(HoldUnderTheInternalTrigger());
    const TKeyHandlers& keys = MainFrm->KeyHandlers();
    const auto press = [&keys](const char* handler) {
        const TKeySender key{"", 0};
        keys.Click(handler)(&key);
    };
    // A standard borrows the sweep and gives it back held.
    const auto measureOpen = [&] {
        Ok(Request(correction + "/COLLect/ACQuire", "", "OPEN", {int64_t{1}}));
        ASSERT_TRUE(loop.PumpUntil(
            [&] {
                loop.PumpFor(5);
                return Scanner().Sweeping() == kSweepIdle;
            },
            60000));
    };
    Ok(Request(correction + "/COLLect/METHod/RESPonse", "", "OPEN", {int64_t{1}}));
    ASSERT_NO_FATAL_FAILURE(measureOpen());
    CountRecords();
    const struct Case {
        const char* name;
        std::function<void()> change;
        bool measureOpenFirst = false;
    } cases[] = {
        {"COLLect:SAVE", [&] { Ok(Request(correction + "/COLLect", "", "SAVE")); }},
        {"the user correction off from the keys", [&] { press("btUserCorrectionClick"); }},
        {"the user correction on over the bus", [&] { Ok(Set(correction, "STATe", true)); }},
        {"the calibration cleared", [&] { Ok(Request(correction, "", "CLEar")); }},
        {"Apply from the keys", [&] { press("btRespOpenApplyClick"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.measureOpenFirst) {
            ASSERT_NO_FATAL_FAILURE(measureOpen());
        }
        const uint64_t sweeps = Scanner().CompletedSweeps();
        const int taken = records;
        c.change();
        const std::vector<double> atOnce = Numbers(kData, "SDATa");
        WaitLongerThanAPass();
        EXPECT_EQ(Scanner().CompletedSweeps(), sweeps);
        EXPECT_EQ(records, taken);
        EXPECT_EQ(Numbers(kData, "SDATa"), atOnce);
        EXPECT_EQ(Scanner().TriggerMode(), kTriggerHold);
    }
}

// What a client reads of the active trace.
struct TraceReadings {
    std::vector<double> sdata, fdata, marker;
    bool fail = false;
    int64_t failing = 0;
};

void ExpectNear(const std::vector<double>& actual, const std::vector<double>& expected, double tolerance)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        ASSERT_NEAR(actual[i], expected[i], tolerance) << i;
}

// The same measurement, but for the last bits that a pass averaged anew gives.
bool SameMeasurement(const std::vector<std::array<TComplex, 2>>& a, const std::vector<std::array<TComplex, 2>>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t k = 0; k < 2; ++k)
            if (!(std::abs(a[i][k] - b[i][k]) <= 1e-12 * std::abs(b[i][k]) + 1e-15))
                return false;
    return true;
}

void ExpectNear(const TraceReadings& actual, const TraceReadings& expected)
{
    ExpectNear(actual.sdata, expected.sdata, 1e-9);
    ExpectNear(actual.fdata, expected.fdata, 1e-9);
    ExpectNear(actual.marker, expected.marker, 1e-9);
    EXPECT_EQ(actual.fail, expected.fail);
    EXPECT_EQ(actual.failing, expected.failing);
}

// A state recalled over the bus on a held sweep, at the stimulus in force,
// keeps what the channel measured and arms no pass: with the settings in
// force, and with other trace settings (a format, a marker, a limit line on),
// the trace, the marker and the limit test read at once what a new pass
// under them reads, and a bus trigger then measures nothing. Held under the
// bus trigger and under the internal one alike, and with a calibration
// stored and recalled with the state. A state of other points starts them
// unmeasured.
TEST_F(HeldSweepTraceTest, AStateRecalledOverTheBusKeepsTheHeldMeasurement)
{
    const std::vector<double> frequencies = Numbers("/SCPI/SENSe1/FREQuency", "DATA");
    ASSERT_EQ(frequencies.size(), 201u);
    const std::string selected = "/SCPI/CALCulate1/SELected";
    const auto store = [&](const char* name) { Ok(Request("/SCPI/MMEMory/STORe", "", "STATe", {std::string(name)})); };
    const auto recall = [&](const char* name) { Ok(Request("/SCPI/MMEMory/LOAD", "", "STATe", {std::string(name)})); };
    const auto read = [&] {
        TraceReadings r{Numbers(kData, "SDATa"), Numbers(kData, "FDATa"), Numbers(kMarker, "Y"),
                        Read<bool>(kLimit, "FAIL"), Read<int64_t>(std::string(kLimit) + "/REPort", "POINts")};
        return r;
    };
    // "plain": Log Mag, a marker at the middle; "other": the phase, the
    // marker elsewhere, a limit line through the middle of the phase.
    const auto storeBoth = [&] {
        Ok(Set(selected, "FORMat", std::string("MLOG")));
        Ok(Set(kLimit, "STATe", false));
        Ok(Set(kMarker, "STATe", true));
        Ok(Set(kMarker, "X", frequencies[100]));
        store("plain");
        Ok(Set(selected, "FORMat", std::string("PHAS")));
        Ok(Set(kMarker, "X", frequencies[50]));
        std::vector<double> phases;
        const std::vector<double> shown = Numbers(kData, "FDATa");
        for (size_t i = 0; i < shown.size(); i += 2)
            phases.push_back(shown[i]);
        std::nth_element(phases.begin(), phases.begin() + 100, phases.end());
        Ok(Set(kLimit, "DATA",
               std::vector<double>{1, 1, frequencies.front(), frequencies.back(), phases[100], phases[100]}));
        Ok(Set(kLimit, "STATe", true));
        EXPECT_TRUE(Read<bool>(kLimit, "FAIL"));
        store("other");
    };
    const TKeyHandlers& keys = MainFrm->KeyHandlers();
    const TKeySender key{"", 0};

    const struct {
        const char* name;
        std::function<void()> hold;
    } conditions[] = {
        {"held under the bus trigger", [] {}},
        {"held under the internal trigger", [&] { ASSERT_NO_FATAL_FAILURE(HoldUnderTheInternalTrigger()); }},
        {"a response calibration in force, stored with the state",
         [&] {
             keys.Click("btRespOpenClick")(&key);
             keys.Click("btRespOpenApplyClick")(&key);
             ASSERT_NE(CalibratorModule->GetUserCalibration().ErrorTerms, nullptr);
             // The procedure gives the sweep back started.
             ASSERT_TRUE(loop.PumpUntil(
                 [&] {
                     loop.PumpFor(5);
                     return Scanner().Sweeping() == kSweepIdle;
                 },
                 60000));
             ASSERT_NO_FATAL_FAILURE(SingleSweep());
             Ok(Set("/SCPI/MMEMory/STORe", "STYPe", std::string("CST")));
         }},
    };
    for (const auto& condition : conditions) {
        SCOPED_TRACE(condition.name);
        ASSERT_NO_FATAL_FAILURE(condition.hold());
        storeBoth();
        CountRecords();
        const std::vector<std::array<TComplex, 2>> measured = MeasuredPoints();
        const std::vector<double> heldData = Numbers(kData, "SDATa");
        const struct {
            const char* name;
            const char* file;
        } cases[] = {
            {"the settings in force", "other"},
            {"Log Mag, the marker elsewhere, no limit line", "plain"},
            {"the phase, the marker elsewhere, a limit line", "other"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const uint64_t sweeps = Scanner().CompletedSweeps();
            const int taken = records;
            recall(c.file);
            EXPECT_EQ(Scanner().Sweeping(), kSweepIdle);
            EXPECT_EQ(MeasuredPoints(), measured);
            EXPECT_EQ(Numbers(kData, "SDATa"), heldData);
            const TraceReadings recalled = read();
            Ok(Request("/SCPI/IEEE4882", "", "TRG"));
            WaitLongerThanAPass();
            EXPECT_EQ(Scanner().CompletedSweeps(), sweeps);
            EXPECT_EQ(records, taken);
            EXPECT_EQ(Scanner().TriggerMode(), kTriggerHold);

            ASSERT_NO_FATAL_FAILURE(SingleSweep());
            ExpectNear(recalled, read());
        }
    }

    // Lines recalled with their tests off give the verdicts their tables
    // give when put over the points held, as the test switch only decides
    // whether a pass tests them again.
    // The raw phases, which the calibration in force brought near 0.
    Ok(Set("/SCPI/SENSe1/CORRection", "STATe", false));
    const std::string ripple = std::string(selected) + "/RLIMit";
    Ok(Set(ripple, "DATA", std::vector<double>{1, 1, frequencies.front(), frequencies.back(), 1}));
    for (const std::string& line : {std::string(kLimit), ripple})
        Ok(Set(line, "STATe", false));
    const std::vector<double> report = Numbers(std::string(kLimit) + "/REPort", "DATA");
    const std::vector<double> rippleReport = Numbers(ripple + "/REPort", "DATA");
    ASSERT_TRUE(Read<bool>(kLimit, "FAIL"));
    ASSERT_TRUE(Read<bool>(ripple, "FAIL"));
    store("untested");
    for (const std::string& line : {std::string(kLimit), ripple}) {
        Ok(Set(line, "DATA", std::vector<double>{0}));
        ASSERT_FALSE(Read<bool>(line, "FAIL"));
    }
    recall("untested");
    for (const std::string& line : {std::string(kLimit), ripple}) {
        EXPECT_FALSE(Read<bool>(line, "STATe"));
        EXPECT_TRUE(Read<bool>(line, "FAIL")) << line;
    }
    EXPECT_EQ(Numbers(std::string(kLimit) + "/REPort", "DATA"), report);
    EXPECT_EQ(Numbers(ripple + "/REPort", "DATA"), rippleReport);

    // Other points: nothing of them measured yet.
    const TKeySender bus{"", kTriggerBus};
    keys.Click("btTriggerSourceClick")(&bus);
    Ok(Set("/SCPI/SENSe1/SWEep", "POINts", int64_t{101}));
    store("moved");
    Ok(Set("/SCPI/SENSe1/SWEep", "POINts", int64_t{201}));
    ASSERT_NO_FATAL_FAILURE(SingleSweep());
    recall("moved");
    const std::vector<std::array<TComplex, 2>> fresh(101, {TComplex(kFreshPointValue, 0.0),
                                                           TComplex(kFreshPointValue, 0.0)});
    EXPECT_EQ(MeasuredPoints(), fresh);
}

// `value` as a state file writes it.
std::string FifteenDigits(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

// The sweep in force stored in a state file, whose 15 digits give its
// numbers back only equal within the comparison's tolerance (centre 150.3 MHz
// and span 100.1 MHz; a start of 1e9/3 Hz). Recalled over the bus on the held
// sweep it keeps every point and the sweep's own numbers and arms or measures
// nothing, under the bus trigger and under the internal one; recalled from
// the keys every point stays until the pass the keys start measures it. The
// points kept read what a new pass reads. A state whose start differs starts
// its points unmeasured.
TEST_F(HeldSweepTraceTest, AStateOfTheSweepInForceKeepsItsPointsThoughItsNumbersRound)
{
    const std::string frequency = "/SCPI/SENSe1/FREQuency";
    const auto store = [&](const char* name) { Ok(Request("/SCPI/MMEMory/STORe", "", "STATe", {std::string(name)})); };
    const auto recall = [&](const char* name) { Ok(Request("/SCPI/MMEMory/LOAD", "", "STATe", {std::string(name)})); };
    const TKeySender key{"", 0};
    const struct {
        const char* name;
        std::function<void()> set;
    } sweeps[] = {
        {"centre 150.3 MHz, span 100.1 MHz",
         [&] {
             Ok(Set(frequency, "CENTer", 150.3e6));
             Ok(Set(frequency, "SPAN", 100.1e6));
         }},
        {"start 1e9/3 Hz", [&] { Ok(Set(frequency, "STARt", 1e9 / 3)); }},
    };
    Ok(Set("/SCPI/SENSe1/SWEep", "POINts", int64_t{21}));
    CountRecords();
    for (const auto& sweep : sweeps) {
        SCOPED_TRACE(sweep.name);
        for (const TRecallWay& way : kRecallWays) {
            SCOPED_TRACE(way.name);
            // From another sweep: a recall may have left the rounded numbers.
            Ok(Set(frequency, "STARt", 5e8));
            Ok(Set(frequency, "STOP", 1.3e9));
            sweep.set();
            ASSERT_NO_FATAL_FAILURE(HoldUnder(way.source));
            const double start = Read<double>(frequency, "STARt");
            const double stop = Read<double>(frequency, "STOP");
            ASSERT_NE(std::stod(FifteenDigits(start)), start);
            store("cs");
            const std::vector<std::array<TComplex, 2>> measured = MeasuredPoints();
            const std::vector<double> heldData = Numbers(kData, "SDATa");
            const uint64_t sweeps = Scanner().CompletedSweeps();
            const int taken = records;
            if (way.fromTheKeys) {
                ui.fileAnswers.push_back(home.DataFolder() + "State/cs.cfg");
                MainFrm->KeyHandlers().Click("btRecallSetupClick")(&key);
                // The pass the keys start has measured nothing yet.
                EXPECT_EQ(MeasuredPoints(), measured);
                if (way.source == kTriggerBus) {
                    EXPECT_EQ(Scanner().Sweeping(), kSweepArmed);
                    Ok(Request("/SCPI/IEEE4882", "", "TRG"));
                }
                ASSERT_TRUE(loop.PumpUntil(
                    [&] {
                        loop.PumpFor(5);
                        return Scanner().CompletedSweeps() > sweeps && Scanner().Sweeping() == kSweepIdle;
                    },
                    60000));
                EXPECT_GT(records, taken);
            } else {
                recall("cs");
                ExpectTheHeldPointsKept(way.source, measured, sweeps, taken);
            }
            EXPECT_EQ(Read<double>(frequency, "STARt"), start);
            EXPECT_EQ(Read<double>(frequency, "STOP"), stop);
            EXPECT_EQ(Scanner().TriggerMode(), kTriggerHold);
            const std::vector<double> shown = Numbers(kData, "SDATa");
            ASSERT_NO_FATAL_FAILURE(SingleSweep());
            ExpectNear(shown, Numbers(kData, "SDATa"), 1e-9);
            ExpectNear(shown, heldData, 1e-9);
        }
    }

    // A start that differs: nothing of its points measured yet.
    ASSERT_NO_FATAL_FAILURE(HoldUnder(kTriggerBus));
    const double start = Read<double>(frequency, "STARt");
    Ok(Set(frequency, "STARt", start + 1e5));
    store("moved");
    Ok(Set(frequency, "STARt", start));
    ASSERT_NO_FATAL_FAILURE(SingleSweep());
    recall("moved");
    const std::vector<std::array<TComplex, 2>> fresh(21, {TComplex(kFreshPointValue, 0.0),
                                                          TComplex(kFreshPointValue, 0.0)});
    EXPECT_EQ(MeasuredPoints(), fresh);
}

// The segment table in force recalled from its file on a held segment sweep,
// over the bus and from the keys (Segment Table > Recall), with and without an
// IF bandwidth column and when the table in force came from that very file:
// the table and the frequencies read as before, every point keeps what it
// measured, as a new pass reads it, and nothing is armed or measured, under
// the bus trigger and under the internal one.
TEST_F(HeldSweepTraceTest, TheSegmentTableInForceRecalledFromItsFileKeepsTheHeldPoints)
{
    const std::string sense = "/SCPI/SENSe1/";
    const auto storeTable = [&] { Ok(Request("/SCPI/MMEMory/STORe", "", "SEGMent", {std::string("same")})); };
    const auto loadTable = [&] { Ok(Request("/SCPI/MMEMory/LOAD", "", "SEGMent", {std::string("same")})); };
    const std::vector<double> plain{5, 0, 0, 0, 0, 0, 2, 100e6, 300e6, 11, 600e6, 900e6, 15};
    const std::vector<double> bandwidths{5, 0, 1, 0, 0, 0, 2, 100e6, 300e6, 11, 1000, 600e6, 900e6, 15, 3000};
    const struct {
        const char* name;
        const std::vector<double>& table;
        bool fromTheFile;
    } tables[] = {
        {"no columns", plain, false},
        {"an IF bandwidth column", bandwidths, false},
        {"the table in force from that file", bandwidths, true},
    };
    Ok(Set(sense + "SWEep", "TYPE", std::string("SEGM")));
    CountRecords();
    for (const auto& t : tables) {
        SCOPED_TRACE(t.name);
        for (const TRecallWay& way : kRecallWays) {
            SCOPED_TRACE(way.name);
            Ok(Set(sense + "SEGMent", "DATA", t.table));
            if (t.fromTheFile) {
                storeTable();
                Ok(Set(sense + "SEGMent", "DATA", plain));
                loadTable();
            }
            ASSERT_NO_FATAL_FAILURE(HoldUnder(way.source));
            if (!t.fromTheFile)
                storeTable();
            const std::vector<double> segments = Numbers(sense + "SEGMent", "DATA");
            const std::vector<double> frequencies = Numbers(sense + "FREQuency", "DATA");
            ASSERT_EQ(frequencies.size(), 26u);
            const std::vector<std::array<TComplex, 2>> measured = MeasuredPoints();
            const uint64_t sweeps = Scanner().CompletedSweeps();
            const int taken = records;
            if (way.fromTheKeys) {
                ui.fileAnswers.push_back(home.DataFolder() + "Segment/same.seg");
                const TKeySender key{"", 0};
                MainFrm->KeyHandlers().Click("btSegmLoadClick")(&key);
            } else {
                loadTable();
            }
            ExpectTheHeldPointsKept(way.source, measured, sweeps, taken);
            EXPECT_EQ(Numbers(sense + "SEGMent", "DATA"), segments);
            EXPECT_EQ(Numbers(sense + "FREQuency", "DATA"), frequencies);
            EXPECT_EQ(Scanner().TriggerMode(), kTriggerHold);
            const std::vector<double> shown = Numbers(kData, "SDATa");
            ASSERT_NO_FATAL_FAILURE(SingleSweep());
            ExpectNear(shown, Numbers(kData, "SDATa"), 1e-9);
        }
    }
}

// A state recalled over the bus that differs from the held sweep only in
// settings whose setters keep the held points: the IF bandwidth, the point
// delay, averaging switched, its factor, the common IF bandwidth of a
// segment or power sweep, a segment's own IF bandwidth, the IF bandwidth of
// channel 2 of two. Each setter keeps the points and arms a pass or not (the
// factor with averaging off arms nothing); the state recalled back keeps every
// point of every channel too, reading what a new pass reads, and arms a pass
// exactly where its setters do. Under the internal trigger a pass is measured
// exactly there.
TEST_F(HeldSweepTraceTest, AStateDifferingInSettingsThatKeepThePointsKeepsThemAndArmsWhereItsSettersDo)
{
    const std::string sense = "/SCPI/SENSe1/", sense2 = "/SCPI/SENSe2/";
    const auto store = [&] { Ok(Request("/SCPI/MMEMory/STORe", "", "STATe", {std::string("two")})); };
    const auto recall = [&] { Ok(Request("/SCPI/MMEMory/LOAD", "", "STATe", {std::string("two")})); };
    const auto bandwidth = [&](const std::string& channel, double hz) {
        return [=, this] { Ok(Set(channel + "BANDwidth", "RESolution", hz)); };
    };
    const auto averaging = [&](bool on, int64_t factor) {
        return [=, this] {
            Ok(Set(sense + "AVERage", "COUNt", factor));
            Ok(Set(sense + "AVERage", "STATe", on));
        };
    };
    const auto segments = [&](const std::vector<double>& table) {
        return [=, this] {
            Ok(Set(sense + "SEGMent", "DATA", table));
            Ok(Set(sense + "SWEep", "TYPE", std::string("SEGM")));
        };
    };
    const std::vector<double> plainTable{5, 0, 0, 0, 0, 0, 2, 100e6, 300e6, 11, 600e6, 900e6, 15};
    const std::vector<double> bandwidthTable{5, 0, 1, 0, 0, 0, 2, 100e6, 300e6, 11, 1000, 600e6, 900e6, 15, 3000};
    std::vector<double> otherBandwidths = bandwidthTable;
    otherBandwidths.back() = 300;
    const struct Case {
        const char* name;
        std::function<void()> sweep, setters;
        bool arms;
        const char* data = kData; // the channel's trace data
    } cases[] = {
        {"the IF bandwidth", [] {}, bandwidth(sense, 1000), true},
        {"the point delay", [] {}, [&] { Ok(Set(sense + "SWEep/POINt", "TIME", 1e-3)); }, true},
        {"averaging switched on", [] {}, [&] { Ok(Set(sense + "AVERage", "STATe", true)); }, true},
        {"averaging switched off", averaging(true, 2), [&] { Ok(Set(sense + "AVERage", "STATe", false)); }, true},
        {"the averaging factor, averaging off", [] {}, [&] { Ok(Set(sense + "AVERage", "COUNt", int64_t{4})); },
         false},
        {"the averaging factor, averaging on", averaging(true, 2),
         [&] { Ok(Set(sense + "AVERage", "COUNt", int64_t{3})); }, true},
        {"the common IF bandwidth of a segment sweep", segments(plainTable), bandwidth(sense, 1000), true},
        {"a segment's own IF bandwidth", segments(bandwidthTable),
         [&] { Ok(Set(sense + "SEGMent", "DATA", otherBandwidths)); }, true},
        {"the common IF bandwidth of a power sweep", [&] { Ok(Set(sense + "SWEep", "TYPE", std::string("POW"))); },
         bandwidth(sense, 1000), true},
        {"the IF bandwidth of channel 2 of two",
         [&] {
             Ok(Set("/SCPI/DISPlay", "SPLit", int64_t{2}));
             Ok(Request("/SCPI/DISPlay/WINDow2", "", "ACTivate"));
             Ok(Set(sense2 + "SWEep", "POINts", int64_t{51}));
             bandwidth(sense2, 3000)();
         },
         bandwidth(sense2, 1000), true, "/SCPI/CALCulate2/SELected/DATA"},
    };
    CountRecords();
    for (const uint8_t source : {kTriggerBus, kTriggerInternal}) {
        SCOPED_TRACE(source == kTriggerBus ? "under the bus trigger" : "under the internal trigger");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // 51 points at 3 kHz, no delay, no averaging, one channel.
            Ok(Set("/SCPI/DISPlay", "SPLit", int64_t{1}));
            Ok(Set(sense + "SWEep", "TYPE", std::string("LIN")));
            Ok(Set(sense + "SWEep", "POINts", int64_t{51}));
            Ok(Set(sense + "SWEep/POINt", "TIME", 0.0));
            bandwidth(sense, 3000)();
            averaging(false, 10)();
            c.sweep();
            ASSERT_NO_FATAL_FAILURE(HoldUnder(source));
            store();
            std::vector<std::array<TComplex, 2>> measured = ShownChannelsMeasured();

            // The setters keep the points, and arm or start a pass or not.
            uint64_t sweeps = Scanner().CompletedSweeps();
            c.setters();
            if (source == kTriggerBus) {
                EXPECT_EQ(ShownChannelsMeasured(), measured);
                EXPECT_EQ(Scanner().Sweeping() == kSweepArmed, c.arms);
                if (c.arms) {
                    ASSERT_NO_FATAL_FAILURE(SweepOnce());
                }
            } else {
                // A pass measuring them again may have begun.
                EXPECT_TRUE(SameMeasurement(ShownChannelsMeasured(), measured));
                ASSERT_NO_FATAL_FAILURE(Settle());
                EXPECT_EQ(Scanner().CompletedSweeps() > sweeps, c.arms);
            }

            // The state recalled back does what they do.
            measured = ShownChannelsMeasured();
            sweeps = Scanner().CompletedSweeps();
            const int taken = records;
            recall();
            if (source == kTriggerBus) {
                EXPECT_EQ(ShownChannelsMeasured(), measured);
                EXPECT_EQ(Scanner().Sweeping() == kSweepArmed, c.arms);
            }
            EXPECT_TRUE(SameMeasurement(ShownChannelsMeasured(), measured));
            const std::vector<double> shown = Numbers(c.data, "SDATa");
            ASSERT_FALSE(shown.empty());
            if (source == kTriggerBus)
                Ok(Request("/SCPI/IEEE4882", "", "TRG"));
            ASSERT_NO_FATAL_FAILURE(Settle());
            WaitLongerThanAPass();
            EXPECT_EQ(Scanner().CompletedSweeps() > sweeps, c.arms);
            EXPECT_EQ(records > taken, c.arms);
            EXPECT_TRUE(SameMeasurement(ShownChannelsMeasured(), measured));
            EXPECT_EQ(Scanner().TriggerMode(), kTriggerHold);
            ASSERT_NO_FATAL_FAILURE(SingleSweep());
            ExpectNear(shown, Numbers(c.data, "SDATa"), 1e-9);
        }
    }
}

// Freq. Offset on, the sweep held and measured. The keys of a setting that
// moves no port (Contin. Adjust, Select Port and Adjust Period, Adjust Value
// while the adjustment is off, Offset Adjust switched on while its port's
// value is 0) keep every point and what it measured, shown at once, and arm
// nothing; so does a state differing from the sweep only in that setting,
// recalled over the bus either way. The adjusted port moved to a value not 0
// starts the points unmeasured and arms a pass, from the keys and recalled.
TEST_F(HeldSweepTraceTest, AFrequencyOffsetSettingThatMovesNoPortKeepsTheHeldPoints)
{
    const auto store = [&](const char* name) { Ok(Request("/SCPI/MMEMory/STORe", "", "STATe", {std::string(name)})); };
    const auto recall = [&](const char* name) { Ok(Request("/SCPI/MMEMory/LOAD", "", "STATe", {std::string(name)})); };
    const TKeyHandlers& keys = MainFrm->KeyHandlers();
    const auto press = [&keys](const char* handler) {
        return [&keys, handler] {
            const TKeySender key{"", 0};
            keys.Click(handler)(&key);
        };
    };
    const auto unmeasured = [](const std::vector<double>& fdata) {
        int count = 0;
        for (size_t i = 0; i < fdata.size(); i += 2)
            count += fdata[i] <= -199.99 ? 1 : 0;
        return count;
    };
    // Right after a step: every point as it was, or every point unmeasured
    // with a pass armed.
    const auto expect = [&](bool keeps, const std::vector<std::array<TComplex, 2>>& measured,
                            const std::vector<double>& shown) {
        if (keeps) {
            EXPECT_EQ(MeasuredPoints(), measured);
            EXPECT_EQ(Scanner().Sweeping(), kSweepIdle);
            EXPECT_EQ(Numbers(kData, "FDATa"), shown);
        } else {
            const TComplex fresh(kFreshPointValue, 0.0);
            const std::vector<std::array<TComplex, 2>> unmeasuredPoints(measured.size(), {fresh, fresh});
            EXPECT_EQ(MeasuredPoints(), unmeasuredPoints);
            EXPECT_EQ(Scanner().Sweeping(), kSweepArmed);
            EXPECT_EQ(unmeasured(Numbers(kData, "FDATa")), 201);
        }
    };
    press("btFOMStatusClick")();
    ASSERT_TRUE(MainFrm->ActiveView()->Range().Params().FOMState);
    ASSERT_NO_FATAL_FAILURE(SweepOnce());

    // Each step from where the step before left the settings.
    const struct {
        const char* name;
        std::function<void()> step;
        bool keeps;
    } cases[] = {
        {"Contin. Adjust on", press("btFOMAutoAdjustClick"), true},
        {"Select Port 2", press("btFOMAdjPortClick"), true},
        {"Adjust Period 100 sec", press("btFOMAdjPeriod100sClick"), true},
        {"Offset Adjust on, both values 0", press("btFOMAdjustONClick"), true},
        {"Offset Adjust off", press("btFOMAdjustONClick"), true},
        {"Adjust Value 1 kHz for port 2, Offset Adjust off",
         [&keys] { keys.SetValue("btFOMAdjValueSetValue")(0.001); }, true},
        {"Select Port 1", press("btFOMAdjPortClick"), true},
        {"Offset Adjust on, port 1's value 0", press("btFOMAdjustONClick"), true},
        {"Contin. Adjust off", press("btFOMAutoAdjustClick"), true},
        {"Select Port 2, its value 1 kHz", press("btFOMAdjPortClick"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(unmeasured(Numbers(kData, "FDATa")), 0);
        store("from");
        std::vector<std::array<TComplex, 2>> measured = MeasuredPoints();
        std::vector<double> shown = Numbers(kData, "FDATa");
        c.step();
        expect(c.keeps, measured, shown);

        store("to");
        measured = MeasuredPoints();
        shown = Numbers(kData, "FDATa");
        recall("from");
        expect(c.keeps, measured, shown);
        ASSERT_NO_FATAL_FAILURE(SweepOnce());
        measured = MeasuredPoints();
        shown = Numbers(kData, "FDATa");
        recall("to");
        expect(c.keeps, measured, shown);
        if (!c.keeps) {
            ASSERT_NO_FATAL_FAILURE(SweepOnce());
        }
    }
}

// A state file edited to hold an adjustment value that the keys cannot give
// (1e300, -7.25 and 0.75 MHz on the source), recalled over the bus: the value
// in force and stored again is the one Adjust Value would store, and the
// sweep keeps its 201 points, LIN, LOG and segment sweep alike.
TEST_F(HeldSweepTraceTest, ARecalledAdjustmentValueIsLimitedAsItsKeyLimitsIt)
{
    const std::string sense = "/SCPI/SENSe1/";
    const auto statePath = [this](const char* name) { return home.DataFolder() + "State/" + name + ".cfg"; };
    const char* const types[] = {"LIN", "LOG", "SEGM"};
    const struct {
        const char* text;
        double value;
    } values[] = {{"1e300", 1e300}, {"-7.25", -7.25}, {"0.75", 0.75}};
    // A LOG sweep from 0.3 MHz would lose the points below 0.8 MHz to -0.5 MHz.
    Ok(Set(sense + "FREQuency", "STARt", 1e6));
    Ok(Set(sense + "SEGMent", "DATA", std::vector<double>{5, 0, 0, 0, 0, 0, 2, 0.3e6, 400e6, 101, 500e6, 1300e6, 100}));
    for (const char* type : types) {
        for (const auto& v : values) {
            SCOPED_TRACE(std::string(type) + ", " + v.text);
            Ok(Set(sense + "SWEep", "TYPE", std::string(type)));
            Ok(Request("/SCPI/MMEMory/STORe", "", "STATe", {std::string("edited")}));
            {
                TFastIni state(statePath("edited"));
                for (const auto& [key, value] : {std::pair<const char*, const char*>{"FOMState", "1"},
                                                 {"FOMAdjust", "1"}, {"FOMAdjPort", "0"}, {"FOMAdjValue0", v.text}})
                    state.ReplaceKey("RangeView0Range", key, value);
                state.UpdateFile();
            }
            Ok(Request("/SCPI/MMEMory/LOAD", "", "STATe", {std::string("edited")}));
            EXPECT_EQ(Numbers(sense + "FREQuency", "DATA").size(), 201u);
            Ok(Request("/SCPI/MMEMory/STORe", "", "STATe", {std::string("again")}));

            // What the key stores, typed on the recalled sweep.
            TRange& range = MainFrm->ActiveView()->Range();
            const RangeParam recalled = range.Params();
            MainFrm->KeyHandlers().SetValue("btFOMAdjValueSetValue")(v.value);
            EXPECT_EQ(range.Params().FOMAdjValue, recalled.FOMAdjValue);
            const TFastIni again(statePath("again"));
            EXPECT_EQ(again.ReadFloat("RangeView0Range", "FOMAdjValue0", 0.0), range.Params().FOMAdjValue[0]);
            range.SetFOMState(false);
        }
    }
}

// A network lost on a port in use (its file named anew as "" or as a
// missing file, or a state recalled whose file the reader now refuses) is a
// fixture change like any other: the held trace, its title, a marker and a
// Touchstone file show at once what a new pass without the network shows. A
// file the reader refuses named on the bus is answered with an error and
// leaves the network in use, as a new pass shows it too.
TEST_F(HeldSweepTraceTest, ANetworkLostOnAPortInUseLeavesTheHeldTraceAsANewPassShowsIt)
{
    const std::string folder = home.DataFolder() + "FixtureSim/";
    std::filesystem::create_directories(folder);
    const std::string pad = folder + "pad6.s2p";
    const std::string fsim = "/SCPI/CALCulate1/FSIMulator/SENDed/";
    const std::string snp = "/SCPI/MMEMory/STORe/SNP";
    Ok(Set("/SCPI/SENSe1/FREQuency", "STARt", 100e6));
    Ok(Set("/SCPI/SENSe1/FREQuency", "STOP", 200e6));
    Ok(Set("/SCPI/SENSe1/SWEep", "POINts", int64_t{11}));
    ASSERT_NO_FATAL_FAILURE(SweepOnce());
    Ok(Set(kMarker, "STATe", true));
    Ok(Set(kMarker, "X", 150e6));
    Ok(Set(snp + "/TYPE", "S2P", std::vector<double>{1, 2}));
    // Read anew each time: a recalled state builds the trace list anew.
    const auto title = [this] { return ComposeTagGroup(TagsOf(*Traces().GetActiveMeasurement())); };
    int exports = 0;
    const auto read = [&] {
        const std::string name = "export" + std::to_string(++exports);
        Ok(Request(snp, "", "DATA", {name}));
        return std::make_pair(
            TraceReadings{Numbers(kData, "SDATa"), Numbers(kData, "FDATa"), Numbers(kMarker, "Y")},
            test::ReadText(home.DataFolder() + "Touchstone/" + name + ".s2p"));
    };

    enum class Loss { EmptyName, MissingFile, RefusedFile, RecalledRefusedFile };
    const struct Network {
        const char* port; // below SENDed
        const char* parameter;
        const char* tag;
    } networks[] = {
        {"DEEMbed/PORT1", "S11", "Dmb"}, {"DEEMbed/PORT1", "S21", "Dmb"}, {"PMCircuit/PORT1", "S11", "Emb"},
        {"PMCircuit/PORT1", "S21", "Emb"}, {"DEEMbed/PORT2", "S21", "Dmb"}, {"PMCircuit/PORT2", "S21", "Emb"},
    };
    const struct {
        const char* name;
        Loss loss;
    } losses[] = {
        {"the empty name", Loss::EmptyName},
        {"a missing file", Loss::MissingFile},
        {"the file replaced by one the reader refuses", Loss::RefusedFile},
        {"a state recalled whose file the reader now refuses", Loss::RecalledRefusedFile},
    };
    for (const Network& n : networks) {
        for (const auto& l : losses) {
            SCOPED_TRACE(std::string(n.port) + " on " + n.parameter + ", " + l.name);
            const std::string port = fsim + n.port;
            Ok(Set(kParameter, "DEFine", std::string(n.parameter)));
            test::WriteNetwork(pad, {0.3, 1300.0}, test::MatchedPad(6));
            Ok(Set(port + "/USER", "FILename", std::string("pad6")));
            Ok(Set(port, "STATe", true));
            ASSERT_NE(title().find(n.tag), std::string::npos);
            if (l.loss == Loss::RecalledRefusedFile)
                Ok(Request("/SCPI/MMEMory/STORe", "", "STATe", {std::string("network")}));
            if (l.loss == Loss::RefusedFile || l.loss == Loss::RecalledRefusedFile)
                test::WriteText(pad, "# MHz S RI R 50\nnot a number\n");

            switch (l.loss) {
            case Loss::EmptyName:
                Ok(Set(port + "/USER", "FILename", std::string()));
                break;
            case Loss::MissingFile:
                Ok(Set(port + "/USER", "FILename", std::string("missing")));
                break;
            case Loss::RefusedFile:
                EXPECT_FALSE(Set(port + "/USER", "FILename", std::string("pad6")).Ok());
                break;
            case Loss::RecalledRefusedFile:
                Ok(Request("/SCPI/MMEMory/LOAD", "", "STATe", {std::string("network")}));
                break;
            }
            const bool kept = l.loss == Loss::RefusedFile;
            EXPECT_EQ(Scanner().Sweeping(), kSweepIdle);
            EXPECT_EQ(Read<bool>(port, "STATe"), kept);
            EXPECT_EQ(title().find(n.tag) != std::string::npos, kept) << title();
            const auto held = read();
            const std::string heldTitle = title();

            ASSERT_NO_FATAL_FAILURE(SweepOnce());
            const auto swept = read();
            ExpectNear(held.first.sdata, swept.first.sdata, 1e-9);
            ExpectNear(held.first.fdata, swept.first.fdata, 1e-9);
            ExpectNear(held.first.marker, swept.first.marker, 1e-9);
            EXPECT_EQ(held.second, swept.second);
            EXPECT_EQ(heldTitle, title());
            Ok(Set(port, "STATe", false));
        }
    }
}

} // namespace
} // namespace zl
