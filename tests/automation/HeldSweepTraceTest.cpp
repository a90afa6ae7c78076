#include "acquisition/Scanner.h"
#include "acquisition/ScannerModule.h"
#include "automation/AutomationServer.h"
#include "automation/AutomationTable.h"
#include "automation/MainFrmChannels.h"
#include "platform/ScriptedModalWait.h"
#include "tests/ui/DemoApp.h"
#include "traces/MeasMode.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/RangeView.h"
#include "ui/MainFrm.h"
#include "ui/keys/KeyHandlers.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace zl
