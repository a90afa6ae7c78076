#pragma once

#include "acquisition/EmulationBackend.h"
#include "acquisition/EmulationData.h"
#include "acquisition/Scanner.h"
#include "acquisition/ScannerModule.h"
#include "automation/AutomationServer.h"
#include "automation/AutomationTable.h"
#include "automation/MainFrmChannels.h"
#include "calibration/CalKitsModule.h"
#include "calibration/CalibratorModule.h"
#include "calibration/StandardResponses.h"
#include "model/FastIni.h"
#include "model/Range.h"
#include "platform/ScriptedModalWait.h"
#include "tests/model/FixtureNetworks.h"
#include "tests/ui/ChannelSettingsDraw.h"
#include "tests/ui/DemoApp.h"
#include "traces/MarkerList.h"
#include "traces/Marker.h"
#include "traces/MeasMode.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/MemoryList.h"
#include "traces/RangeView.h"
#include "traces/TraceFormat.h"
#include "ui/MainFrm.h"
#include "ui/keys/KeyHandlers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace zl::test {

// A number from the environment (the long searches set them), else `fallback`.
inline uint64_t EnvNumber(const char* name, uint64_t fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

inline const char* SweepTypeName(uint8_t type)
{
    switch (type) {
    case kSweepLin: return "Linear";
    case kSweepLog: return "Log";
    case kSweepSegm: return "Segment";
    default: return "Power";
    }
}

// The demo program with its first channel in one sweep type (the test's
// parameter): user calibrations kept in files (a response calibration of
// the demo's standards in force; a full one-port and a one-path two-port
// measured on an error box the emulation puts in front of each standard),
// the one-path one also in force as the factory calibration; fixture
// networks loaded on both ports (switched off); traces S11, S21 and Abs A,
// each with three memories (one of a linear sweep of other points, which
// data math refuses; one of another device; one of the demo's), a marker,
// a limit line and a ripple limit, the markers not coupled; a second
// channel of a linear sweep of other points, with traces S11 and S21, its
// own networks and memories; then held after one sweep under the bus
// trigger, the emulation's noise off. Both channels' sweeps hold numbers a
// state file's 15 digits round (a start of 1e9/3 Hz; a linear first
// channel by a centre and span of many digits). The automation tree is served
// in-process, and the emulation counts the points it is asked to measure.
class DemoChannelFixture : public ::testing::TestWithParam<uint8_t>, protected DemoApp {
protected:
    DemoChannelFixture() { wait.threaded = true; }
    ~DemoChannelFixture() override
    {
        server.SetChannels(nullptr);
        Stop();
    }

    void SetUp() override
    {
        ASSERT_TRUE(Start(wait));
        channels = std::make_unique<TMainFrmChannels>(*MainFrm);
        server.SetChannels(channels.get());
        Shape({});
        ASSERT_NO_FATAL_FAILURE(Calibrate());
        LoadNetworks(0);
        TMeasureList& traces = View().Measurements();
        ASSERT_NE(traces.AddMeasurement(kMeasS21, kFormatLogMag), nullptr);
        ASSERT_NE(traces.AddMeasurement(kMeasAbsA, kFormatLogMag), nullptr);
        traces.SetMarkerCouple(false);

        // The second channel: other points, an S21 trace in phase.
        MainFrm->SetChannelLayout(1);
        MainFrm->SetChannelCount(2);
        TRangeView& second = *MainFrm->GetView(1);
        second.Range().SetPoints(21);
        second.Range().SetStartFrequency(1000.0 / 3);
        ASSERT_NE(second.Measurements().AddMeasurement(kMeasS21, kFormatPhase), nullptr);
        LoadNetworks(1);
        MainFrm->SetActiveChannel(0);

        Scanner().SetTriggerSource(kTriggerBus);
        SetSweep(kSweepLin, 50.0, 800.0, 31);
        ASSERT_NO_FATAL_FAILURE(SweepOnceAndHold());
        Memorize();
        SetSweep(GetParam(), 10.0, 1000.0, GetParam() == kSweepPow ? 21 : 51, true);
        // A device unlike the demo's for the second memories, the demo's for the third.
        Shape([](double f) -> std::array<TComplex, 3> {
            return {std::polar(0.3 + 0.2 * std::sin(f / 97.0), -0.021 * f),
                    std::polar(0.1 + 0.05 * std::cos(f / 61.0), -0.013 * f - 0.4), TComplex(0.9, 0.1)};
        });
        ASSERT_NO_FATAL_FAILURE(SweepOnceAndHold());
        Memorize();
        Shape({});
        ASSERT_NO_FATAL_FAILURE(SweepOnceAndHold());
        Memorize();
        KeepMemories();
        RestoreMemories();
        for (int c = 0; c < 2; ++c) {
            PlaceMarkers(*MainFrm->GetView(c));
            limits[static_cast<size_t>(c)] = PlaceLimits(*MainFrm->GetView(c));
        }
        // How long a whole pass takes, on the program's clock and in real time.
        const int64_t started = clock.SteadyMs();
        const auto startedReal = std::chrono::steady_clock::now();
        ASSERT_NO_FATAL_FAILURE(SweepOnceAndHold());
        passMs = clock.SteadyMs() - started;
        passReal = std::chrono::steady_clock::now() - startedReal;
        ASSERT_EQ(Scanner().TriggerMode(), kTriggerHold);
    }

    TScanner& Scanner() { return *ScannerModule->Scanner; }
    // The first channel, whichever is active.
    TRangeView& View() { return *MainFrm->GetView(0); }
    TRange& Range() { return View().Range(); }

    // What the draw may reach on both channels: the first has three memories
    // per trace (the first of another sweep), the second three of its own
    // sweep; the first channel's settings that plan the sweep anew.
    TDrawScope Scope()
    {
        TDrawScope scope;
        for (int c = 0; c < 2; ++c) {
            TChannelScope& channel = scope.channels[static_cast<size_t>(c)];
            const TMeasurement& s11 = *MainFrm->GetView(c)->Measurements().GetMeasurement(0);
            channel.sweepType = MainFrm->GetView(c)->Range().Params().SweepMode;
            channel.timeDomain = s11.IsTimeDomainAllowed();
            channel.timeMin = s11.GetTimeMin();
            channel.timeMax = s11.GetTimeMax();
            channel.planning = c == 0;
            channel.limits = limits[static_cast<size_t>(c)];
        }
        scope.calibrationFiles = calibrationFiles;
        scope.networkFolder = home.DataFolder();
        scope.press = [this](const char* handler, int tag) { Press(handler, tag); };
        scope.busBool = [this](const std::string& node, const std::string& property, bool value) {
            Put(node, property, value);
        };
        scope.busNumber = [this](const std::string& node, const std::string& property, double value) {
            Put(node, property, value);
        };
        scope.busText = [this](const std::string& node, const std::string& property, const std::string& value,
                               bool refused) { Put(node, property, value, refused); };
        scope.busCall = [this](const std::string& node, const std::string& member) { Bus(node, "", member, {}); };
        return scope;
    }

    void Press(const char* handler, int tag = 0)
    {
        const TKeySender key{"", tag};
        MainFrm->KeyHandlers().Click(handler)(&key);
    }

    // A member of a node below the root, answered once the loop ran it.
    TAutoReply Bus(const std::string& node, const std::string& interface, const std::string& member,
                   std::vector<TAutoValue> args, bool refused = false)
    {
        std::optional<TAutoReply> answer;
        server.Handle({std::string(TAutomationServer::kRootPath) + node, interface, member, std::move(args)},
                      [&](TAutoReply r) { answer = std::move(r); });
        EXPECT_TRUE(loop.PumpUntil(
            [&] {
                loop.PumpFor(1);
                return answer.has_value();
            },
            60000));
        TAutoReply r = answer.value_or(TAutoReply::Error("none", "no reply"));
        EXPECT_EQ(r.Ok(), !refused) << node << " " << member << ": " << r.errorName << ": " << r.errorText;
        return r;
    }
    void Put(const std::string& node, const std::string& property, TAutoValue value, bool refused = false)
    {
        Bus(node, "org.freedesktop.DBus.Properties", "Set", {std::string(), property, std::move(value)}, refused);
    }

    // One sweep under the bus trigger; the instrument holds afterwards.
    void SweepOnceAndHold()
    {
        const uint64_t done = Scanner().CompletedSweeps() + 1;
        Scanner().SetTriggerMode(kTriggerSingle);
        ASSERT_TRUE(loop.PumpUntil(
            [&] {
                loop.PumpFor(5);
                return Scanner().Sweeping() == kSweepArmed;
            },
            60000));
        Scanner().Trigger();
        ASSERT_TRUE(loop.PumpUntil(
            [&] {
                loop.PumpFor(5);
                return Scanner().CompletedSweeps() >= done && Scanner().TriggerMode() == kTriggerHold;
            },
            60000));
    }
    // One sweep as the keys make it with the internal trigger: Single, which
    // ends in Hold.
    void SingleSweepFromTheKeys()
    {
        const uint64_t done = Scanner().CompletedSweeps() + 1;
        Press("btTriggerModeClick", kTriggerSingle);
        ASSERT_TRUE(loop.PumpUntil(
            [&] {
                loop.PumpFor(5);
                return Scanner().CompletedSweeps() >= done && Scanner().TriggerMode() == kTriggerHold;
            },
            60000));
    }
    // Pumps until `count` more sweeps have ended.
    void Sweeps(int count)
    {
        const uint64_t done = Scanner().CompletedSweeps() + static_cast<uint64_t>(count);
        ASSERT_TRUE(loop.PumpUntil(
            [&] {
                loop.PumpFor(5);
                return Scanner().CompletedSweeps() >= done;
            },
            120000));
    }
    // Pumps the loop as long as a whole pass takes.
    void PumpForAPass()
    {
        const int64_t started = clock.SteadyMs();
        const auto startedReal = std::chrono::steady_clock::now();
        loop.PumpUntil(
            [&] {
                loop.PumpFor(5);
                return clock.SteadyMs() - started > passMs
                    && std::chrono::steady_clock::now() - startedReal > passReal;
            },
            60000);
    }

    // The points the emulation was asked to measure so far.
    uint64_t MeasuredPoints() const { return measuredPoints->load(); }

    // Every trace's memories as kept after the set-up, back.
    void RestoreMemories()
    {
        for (int c = 0; c < 2; ++c) {
            TMeasureList& list = MainFrm->GetView(c)->Measurements();
            for (int i = 0; i < list.MeasurementCount(); ++i) {
                TMeasurement& trace = *list.GetMeasurement(i);
                trace.Memories()->LoadFromIni(keptMemories, SectionOf(c, i));
                trace.RecalculateAll();
            }
        }
    }

    ScriptedModalWait wait{loop};
    std::array<std::vector<TTraceLimits>, 2> limits;
    TAutomationServer server{AutomationTable()};
    std::unique_ptr<TMainFrmChannels> channels;
    std::array<std::string, kCalibrations> calibrationFiles;
    int64_t passMs = 0;
    std::chrono::steady_clock::duration passReal{};

private:
    // From now on the emulation answers point records with `shape` (the
    // demo's table when empty), counting them.
    void Shape(TEmulationBackend::ReplyModel shape)
    {
        emulation->SetReplyModel(TEmulationBackend::RecordModel(
            [count = measuredPoints, shape](const TCmdRequest& record) -> std::optional<std::array<TComplex, 3>> {
                if (record.Code() >= 0xFF00)
                    return std::nullopt;
                ++*count;
                if (!shape)
                    return std::nullopt;
                return shape(EmulatedFrequency(record));
            }));
    }

    // The response calibration of reflection (Open) and transmission (Thru)
    // from the demo's standards, taken on the channel's first sweep (each
    // sweep type uses it interpolated); a full one-port and a one-path
    // two-port of an error box, whose standards the emulation tells apart.
    // Each kept in a file; the response stays in force, the one-path one
    // becomes the factory calibration.
    void Calibrate()
    {
        const std::string folder = home.DataFolder();
        Press("btRespOpenClick");
        Press("btRespOpenApplyClick");
        Press("btRespThruClick");
        Press("btRespThruApplyClick");
        ASSERT_NE(CalibratorModule->GetUserCalibration().ErrorTerms, nullptr);
        calibrationFiles[kCalibrationResponse] = folder + "response.cal";
        ASSERT_TRUE(CalibratorModule->SaveUserCalibration(calibrationFiles[kCalibrationResponse]));

        const TCalKit& kit = *CalKitsModule->CurrentKit();
        const auto box = [](double f, TComplex g) {
            const TComplex directivity = std::polar(0.05, 0.4 + f * 0.003);
            const TComplex match = std::polar(0.1, 1.2 + f * 0.002);
            const TComplex tracking = std::polar(0.85 - f * 1e-4, -f * 0.01);
            return directivity + tracking * g / (1.0 - match * g);
        };
        const auto standard = [&](const char* key, std::function<TComplex(double)> g, TComplex through) {
            Shape([box, g, through](double f) -> std::array<TComplex, 3> {
                return {box(f, g(f)), through * std::polar(1.0, -0.004 * f), TComplex(1.0, 0.0)};
            });
            Press(key);
        };
        const auto measure = [&](bool thru) {
            standard("btRespOpenClick", [&kit](double f) { return OpenResponse(kit, f * 1e6); }, 0.01);
            standard("btRespShortClick", [&kit](double f) { return ShortResponse(kit, f * 1e6); }, 0.01);
            standard("btRespLoad1Click", [&kit](double f) { return LoadResponse(kit, f * 1e6); }, 0.01);
            if (thru)
                standard("btRespThruClick", [](double) { return TComplex(0.0, 0.0); }, 0.7);
        };
        measure(false);
        Press("btRespF1ApplyClick");
        calibrationFiles[kCalibrationOnePort] = folder + "oneport.cal";
        ASSERT_TRUE(CalibratorModule->SaveUserCalibration(calibrationFiles[kCalibrationOnePort]));
        ASSERT_EQ(CalibratorModule->GetUserCalibration().Method[0], CalMethod::Solt1);
        measure(true);
        Press("btRespERApplyClick");
        calibrationFiles[kCalibrationOnePath] = folder + "onepath.cal";
        ASSERT_TRUE(CalibratorModule->SaveUserCalibration(calibrationFiles[kCalibrationOnePath]));
        ASSERT_EQ(CalibratorModule->GetUserCalibration().Method[0], CalMethod::OnePath);
        Shape({});
        ASSERT_EQ(CalibratorModule->GetFactoryCalibration().LoadFromFile(calibrationFiles[kCalibrationOnePath]),
                  CalReadResult::Loaded);
        ASSERT_EQ(CalibratorModule->LoadUserCalibration(calibrationFiles[kCalibrationResponse]), CalReadResult::Loaded);
    }

    // `rounded`: with numbers a state file's 15 digits round, as a user
    // reaches them: a centre and span of many digits, a start of 1e9/3 Hz.
    void SetSweep(uint8_t type, double start, double stop, int points, bool rounded = false)
    {
        RangeParam p;
        TSegments segments;
        Range().GetParams(p, segments);
        p.SweepMode = type;
        p.MinFrequency = start;
        p.MaxFrequency = stop;
        p.NPoints = points;
        p.FixedFreq = 500.0;
        p.MinPower = -20.0;
        p.MaxPower = 0.0;
        segments = {{10.0, 100.0, 11, 10000, 0.0, -10.0}, {300.0, 600.0, 15, 10000, 0.0, -10.0},
                    {800.0, 1000.0, 11, 10000, 0.0, -10.0}};
        if (rounded) {
            p.MinFrequency = 1000.0 / 3;
            p.FixedFreq = 1000.0 / 3;
            segments[1].Start = 1000.0 / 3;
        }
        Range().ApplyParams(true, segments, p);
        if (rounded && type == kSweepLin) {
            Range().SetCenterFrequency(150.3);
            Range().SetSpanFrequency(100.1);
        }
    }

    void Memorize()
    {
        for (int c = 0; c < 2; ++c) {
            TMeasureList& traces = MainFrm->GetView(c)->Measurements();
            for (int i = 0; i < traces.MeasurementCount(); ++i)
                traces.GetMeasurement(i)->Memories()->Memorize();
        }
    }
    static std::string SectionOf(int channel, int trace)
    {
        return "Channel" + std::to_string(channel) + "Trace" + std::to_string(trace);
    }
    void KeepMemories()
    {
        for (int c = 0; c < 2; ++c) {
            const TMeasureList& list = MainFrm->GetView(c)->Measurements();
            for (int i = 0; i < list.MeasurementCount(); ++i)
                list.GetMeasurement(i)->Memories()->SaveToIni(keptMemories, SectionOf(c, i));
        }
    }

    // The networks of both ports loaded on a channel (switched off).
    void LoadNetworks(int channel)
    {
        for (int port = 0; port < 2; ++port)
            for (const bool embedding : {false, true})
                LoadNetwork(channel, home.DataFolder(), embedding, port, kNetworkFirst);
    }

    std::shared_ptr<std::atomic<uint64_t>> measuredPoints = std::make_shared<std::atomic<uint64_t>>(0);
    TFastIni keptMemories;
};

inline std::string SweepTypeParamName(const ::testing::TestParamInfo<uint8_t>& info)
{
    return SweepTypeName(info.param);
}

} // namespace zl::test
