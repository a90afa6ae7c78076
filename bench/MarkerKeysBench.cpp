// The marker keys' refresh on the real main window, with two channels of
// eight traces carrying fifteen markers and the reference marker each.
// "Changed" switches between the channels, whose active markers differ in
// every shown setting; "Unchanged" repeats one, which writes nothing. The
// drag moves one marker of a channel whose eight traces are coupled, with
// every refresh the move triggers (counted per move).
#include "display/LangModule.h"
#include "display/ViewProperties.h"
#include "platform/ManualLoop.h"
#include "traces/MainWindowServices.h"
#include "traces/Marker.h"
#include "traces/MarkerList.h"
#include "traces/MeasMode.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/RangeView.h"
#include "traces/TraceFormat.h"
#include "traces/TracePartsFactory.h"
#include "ui/MainFrm.h"
#include "ui/qt/MainWindow.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

using namespace zl;

constexpr int kTraces = 8;

QApplication& App()
{
    static int argc = 1;
    static char name[] = "zl_bench_marker_keys";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(argc, argv);
    return app;
}

struct Window {
    Window()
    {
        TraceParts = &parts;
        LangModule = &lang;
        ViewProperties = &properties;
        MainWindowServices = &frm;
        window = std::make_unique<TMainWindow>(frm);
        frm.AttachView(window.get());
        frm.FormCreate();
        window->show();
        loop.PumpFor(TMainFrm::kDelayCreateViewMs);
        frm.SetChannelLayout(2);
        frm.SetChannelCount(2);
        window->ShowPage("bbMarkerSearch");
        for (int channel = 0; channel < 2; ++channel) {
            TMeasureList& list = frm.GetView(channel)->Measurements();
            while (list.MeasurementCount() < kTraces)
                list.AddMeasurement(kMeasS11, kFormatLogMag);
            for (int i = 0; i < kTraces; ++i) {
                TMarkerList& markers = *list.GetMeasurement(i)->Markers();
                while (markers.AddMarker()) {
                }
                markers.SetEnableReference(true);
            }
        }
        // The second channel's active marker and list differ in every key.
        TMarkerList& other = *frm.GetView(1)->Measurements().GetActiveMeasurement()->Markers();
        other.SetActiveMarker(3);
        TMarker& marker = *other.GetActiveMarker();
        marker.SetSearchAndRun(7);
        marker.SetTracking(true);
        marker.SetSearchRangeOn(true);
        marker.SetSearchStart(100);
        marker.SetSearchStop(900);
        marker.SetPeakPolarity(2);
        marker.SetTargetValue(-10);
        marker.SetTargetTrans(1);
        other.SetStatistics(true);
        other.SetBandwidthSearch(true);
        other.SetBandwidthType(1);
        other.SetBandwidthRef(1);
        other.SetBandwidthValue(-6);
        other.SetStatStart(2);
        other.SetFlatnessStop(4);
        // The first channel's markers are coupled across its traces.
        frm.GetView(0)->Measurements().SetMarkerCouple(true);
    }
    ~Window()
    {
        window.reset();
        MainWindowServices = nullptr;
        ViewProperties = nullptr;
        LangModule = nullptr;
        TraceParts = nullptr;
    }

    QApplication& app = App();
    ManualClock clock;
    ManualLoop loop{clock};
    ITracePartsFactory parts;
    TLangModule lang;
    TViewProperties properties;
    TMainFrm frm{loop};
    std::unique_ptr<TMainWindow> window;
};

Window& TheWindow()
{
    static Window window;
    return window;
}

void BM_UpdateMarkerKeys(benchmark::State& state)
{
    Window& w = TheWindow();
    for (auto _ : state) {
        w.frm.ActiveViewIndex ^= 1;
        w.frm.UpdateMarkerKeys();
    }
    w.frm.ActiveViewIndex = 0;
    w.frm.UpdateMarkerKeys();
}
BENCHMARK(BM_UpdateMarkerKeys)->Unit(benchmark::kMicrosecond);

void BM_UpdateMarkerKeysUnchanged(benchmark::State& state)
{
    Window& w = TheWindow();
    w.frm.UpdateMarkerKeys();
    for (auto _ : state)
        w.frm.UpdateMarkerKeys();
}
BENCHMARK(BM_UpdateMarkerKeysUnchanged)->Unit(benchmark::kMicrosecond);

// One marker moved as a drag moves it: coupling to the seven other traces,
// the repaint requests and every response refresh the change events run.
void BM_MoveCoupledMarker(benchmark::State& state)
{
    Window& w = TheWindow();
    w.frm.ActiveViewIndex = 0;
    TRangeView& channel = *w.frm.GetView(0);
    int refreshes = 0;
    auto saved = channel.OnChannelChange;
    channel.OnChannelChange = [&](TFObject* sender) {
        ++refreshes;
        saved(sender);
    };
    TMarker& marker = *channel.Measurements().GetActiveMeasurement()->Markers()->GetMarker(0);
    double x = 100.0;
    for (auto _ : state) {
        x = x == 100.0 ? 200.0 : 100.0;
        marker.SetArgument(x);
    }
    channel.OnChannelChange = saved;
    state.counters["refreshes_per_move"] =
        benchmark::Counter(refreshes, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MoveCoupledMarker)->Unit(benchmark::kMicrosecond);

} // namespace
