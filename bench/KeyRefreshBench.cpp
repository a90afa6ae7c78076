// The key refreshes the model's change events run, on the real main window
// with two channels of eight traces each: every stimulus key from the active
// range, and the trigger keys with their status cells from the scanner.
// Each pass switches between two channels (or two scanners) that differ in
// every shown setting, so every text is rewritten; "Unchanged" repeats one,
// which writes nothing. The response refresh switches between the active
// traces of the two channels; the calibration and kit refreshes switch between
// two calibration states and two kits. "StartKeyPress" is what a typed start frequency
// costs in all: the range's new plan, eight traces recomputed, the refresh.
#include "acquisition/Device.h"
#include "acquisition/FakeScannerLink.h"
#include "acquisition/ScannerModule.h"
#include "calibration/CalKits.h"
#include "calibration/CalKitsModule.h"
#include "calibration/CalibratorModule.h"
#include "display/LangModule.h"
#include "model/Range.h"
#include "platform/ManualLoop.h"
#include "platform/Sleeper.h"
#include "traces/MeasMode.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/MemoryList.h"
#include "traces/TraceFormat.h"
#include "traces/RangeView.h"
#include "traces/LimitLine.h"
#include "traces/RippleLine.h"
#include "traces/TracePartsFactory.h"
#include "ui/MainFrm.h"
#include "ui/qt/MainWindow.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <memory>

namespace {

using namespace zl;

constexpr int kTraces = 8;

QApplication& App()
{
    static int argc = 1;
    static char name[] = "zl_bench_key_refresh";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(argc, argv);
    return app;
}

FOwned<TScannerModule> MakeModule(ManualLoop& loop, ISleeper& sleeper)
{
    auto module = CreateOwned<TScannerModule>(loop, sleeper, [] { return std::make_unique<TFakeScannerLink>(); });
    module->DataModuleCreate();
    return module;
}

// The main window after its delayed start-up, connected to a scripted link.
struct Window {
    Window()
    {
        Device = &device;
        TraceParts = &parts;
        LangModule = &lang;
        ScannerModule = modules[0].get();
        window = std::make_unique<TMainWindow>(frm);
        frm.AttachView(window.get());
        frm.FormCreate();
        window->show();
        loop.PumpFor(TMainFrm::kDelayCreateViewMs);
        frm.SetChannelLayout(2);
        frm.SetChannelCount(2);
        window->ShowPage("bbStimulus");

        for (int channel = 0; channel < 2; ++channel) {
            TMeasureList& list = frm.GetView(channel)->Measurements();
            while (list.MeasurementCount() < kTraces)
                list.AddMeasurement(kMeasS21, static_cast<uint8_t>(list.MeasurementCount()));
        }
        TRange& other = *frm.ChannelRange(1);
        other.SetStartFrequency(10);
        other.SetStopFrequency(20);
        other.SetPoints(51);
        other.SetIFBandwidth(300);
        other.SetMeasDelay(1.5);
        other.SetOutputPower(-5);
        other.SetFOMState(true);
        other.SetFOMMultiplier(1, 2);
        other.SetAverageEnabled(true);
        other.SetSweepType(kSweepLog);

        // The active trace of the second channel differs in every response key.
        TMeasurement& trace = *frm.GetView(1)->Measurements().GetActiveMeasurement();
        trace.SetTraceFormat(kFormatPhase);
        trace.SetScaleDiv(45);
        trace.SetElectricalDelay(1e-9);
        trace.SetPhaseOffset(10);
        trace.SetSmoothing(true);
        trace.SetConversionOn(true);
        trace.SetGatingShape(3);
        trace.SetBeta(2);
        trace.Memories()->Memorize();
        frm.GetView(1)->SetDivisions(12);

        // Both active traces carry 100-segment limit and ripple tables that
        // differ, so that both grids are rebuilt with new texts at each switch.
        for (int channel = 0; channel < 2; ++channel) {
            TMeasurement& active = *frm.GetView(channel)->Measurements().GetActiveMeasurement();
            TLimitLine& limit = *active.LimitLine();
            TRippleLine& ripple = *active.RippleLine();
            limit.BeginUpdate();
            ripple.BeginUpdate();
            for (int i = 0; i < 100; ++i) {
                limit.InsertSegment(i);
                limit.SetEndArgument(i, 1.0 + i + channel);
                limit.SetBegArgument(i, 0.5 + i);
                limit.SetBegValue(i, -10.0 - channel);
                limit.SetEndValue(i, -5.0 - i);
                limit.SetLimitType(i, static_cast<uint8_t>(1 + (i + channel) % 2));
                ripple.InsertSegment(i);
                ripple.SetRippleEndArgument(i, 1.0 + i + channel);
                ripple.SetRippleBegArgument(i, 0.5 + i);
                ripple.SetRippleLimit(i, 0.5 + channel);
                ripple.SetRippleType(i, 1);
            }
            ripple.EndUpdate();
            limit.EndUpdate();
            active.SetLimitTest(channel == 1);
            active.SetRippleTest(channel == 1);
        }

        TScanner& scanner = *modules[1]->Scanner;
        scanner.SetTriggerMode(kTriggerHold);
        scanner.SetTriggerSource(kTriggerBus);
        scanner.SetRFOff(true);
    }
    ~Window()
    {
        window.reset();
        ScannerModule = nullptr;
        LangModule = nullptr;
        TraceParts = nullptr;
        Device = nullptr;
    }

    QApplication& app = App(); // before any widget
    ManualClock clock;
    ManualLoop loop{clock};
    RecordingSleeper sleeper;
    TDevice device{false};
    ITracePartsFactory parts;
    TLangModule lang;
    std::array<FOwned<TScannerModule>, 2> modules{MakeModule(loop, sleeper), MakeModule(loop, sleeper)};
    TMainFrm frm{loop};
    std::unique_ptr<TMainWindow> window;
};

Window& TheWindow()
{
    static Window window;
    return window;
}

void BM_UpdateStimulusButtons(benchmark::State& state)
{
    Window& w = TheWindow();
    for (auto _ : state) {
        w.frm.ActiveViewIndex ^= 1;
        w.frm.UpdateStimulusButtons();
    }
    w.frm.ActiveViewIndex = 0;
    w.frm.UpdateStimulusButtons();
}
BENCHMARK(BM_UpdateStimulusButtons)->Unit(benchmark::kMicrosecond);

void BM_UpdateStimulusButtonsUnchanged(benchmark::State& state)
{
    Window& w = TheWindow();
    w.frm.UpdateStimulusButtons();
    for (auto _ : state)
        w.frm.UpdateStimulusButtons();
}
BENCHMARK(BM_UpdateStimulusButtonsUnchanged)->Unit(benchmark::kMicrosecond);

void BM_UpdateTriggerButtons(benchmark::State& state)
{
    Window& w = TheWindow();
    int active = 0;
    for (auto _ : state) {
        active ^= 1;
        ScannerModule = w.modules[static_cast<size_t>(active)].get();
        w.frm.UpdateTriggerButtons();
    }
    ScannerModule = w.modules[0].get();
    w.frm.UpdateTriggerButtons();
}
BENCHMARK(BM_UpdateTriggerButtons)->Unit(benchmark::kMicrosecond);

void BM_UpdateTriggerButtonsUnchanged(benchmark::State& state)
{
    Window& w = TheWindow();
    w.frm.UpdateTriggerButtons();
    for (auto _ : state)
        w.frm.UpdateTriggerButtons();
}
BENCHMARK(BM_UpdateTriggerButtonsUnchanged)->Unit(benchmark::kMicrosecond);

void BM_StartKeyPress(benchmark::State& state)
{
    Window& w = TheWindow();
    const TOnSetValue setStart = w.frm.KeyHandlers().SetValue("btStartSetValue");
    double start = 100.0;
    for (auto _ : state) {
        start = start == 100.0 ? 200.0 : 100.0;
        setStart(start);
    }
}
BENCHMARK(BM_StartKeyPress)->Unit(benchmark::kMicrosecond);

// Switches between the two channels: every response, trace, scale and
// time-domain key is written anew.
void BM_UpdateResponseButtons(benchmark::State& state)
{
    Window& w = TheWindow();
    for (auto _ : state) {
        w.frm.ActiveViewIndex ^= 1;
        w.frm.UpdateResponseButtons();
    }
    w.frm.ActiveViewIndex = 0;
    w.frm.UpdateResponseButtons();
}
BENCHMARK(BM_UpdateResponseButtons)->Unit(benchmark::kMicrosecond);

void BM_UpdateResponseButtonsUnchanged(benchmark::State& state)
{
    Window& w = TheWindow();
    w.frm.UpdateResponseButtons();
    for (auto _ : state)
        w.frm.UpdateResponseButtons();
}
BENCHMARK(BM_UpdateResponseButtonsUnchanged)->Unit(benchmark::kMicrosecond);

// The calibrator and the kits the calibration refreshes read, installed once.
struct Calibration {
    Calibration()
    {
        kits.CreateBuiltInKits();
        CalKitsModule = &kits;
        CalibratorModule = &calibrator;
    }
    TCalKitsModule kits;
    TCalibratorModule calibrator;
};

Calibration& TheCalibration()
{
    static Calibration calibration;
    return calibration;
}

// Every other pass has the switches off and standards of every page measured.
void BM_UpdateCalibrationButtons(benchmark::State& state)
{
    Window& w = TheWindow();
    Calibration& c = TheCalibration();
    TCalibr& user = c.calibrator.GetUserCalibration();
    bool on = false;
    for (auto _ : state) {
        on = !on;
        c.calibrator.SetUserCorrectionOff(on);
        c.calibrator.SetSystemCorrectionOff(on);
        for (int type = 0; type < CalStdType::Count; ++type)
            user.SetStandardMeasured(type, type == CalStdType::Thru ? 1 : 0, on);
        w.frm.UpdateCalibrationButtons();
    }
}
BENCHMARK(BM_UpdateCalibrationButtons)->Unit(benchmark::kMicrosecond);

// Every other pass another kit with other names and values.
void BM_UpdateCalKitButtons(benchmark::State& state)
{
    Window& w = TheWindow();
    Calibration& c = TheCalibration();
    int kit = 0;
    for (auto _ : state) {
        kit = kit == 0 ? 4 : 0;
        c.kits.Kits->CurrentKitIndex = kit;
        w.frm.UpdateCalKitButtons();
    }
}
BENCHMARK(BM_UpdateCalKitButtons)->Unit(benchmark::kMicrosecond);

} // namespace
