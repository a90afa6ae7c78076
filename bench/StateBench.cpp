// Saving and recalling a large state file through the main window: four
// channels of 10001 points with eight traces each, one memory per trace and
// a one-port user calibration over 10001 points (the file carries it).
//   Save         SaveState of the whole set-up with the calibration;
//   Recall       RecallState of that file (every range rebuilt, every trace
//                recomputed, the calibration read back);
//   RecallHostile a damaged file with huge counts, zero dividers and NaN
//                (every table's count at 2,000,000,000 without a row: each
//                table filled to its bound with default rows).
// The "bytes" counter is the file's size.
#include "bench/BenchApp.h"
#include "calibration/CalibratorModule.h"
#include "model/ModeFlags.h"
#include "model/Range.h"
#include "platform/AtomicFile.h"
#include "platform/Folders.h"
#include "traces/MeasMode.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/MemoryList.h"
#include "traces/RangeView.h"
#include "traces/TraceFormat.h"
#include "ui/MainFrm.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using namespace zl;

constexpr int kPoints = 10001;

struct Setup : bench::BenchApp {
    Setup()
    {
        MainFrm->SetChannelLayout(5);
        MainFrm->SetChannelCount(4);
        for (int c = 0; c < 4; ++c) {
            TRangeView& channel = *MainFrm->GetView(c);
            TRange& range = channel.Range();
            range.SetPoints(kPoints);
            for (int i = 0; i < range.PointCount(); ++i) {
                TFPoint* p = range.Point(i);
                p->SParam[0] = std::polar(0.5, -0.01 * i);
                p->SParam[1] = std::polar(0.8, -0.02 * i);
            }
            TMeasureList& traces = channel.Measurements();
            for (int t = 1; t < 8; ++t)
                traces.AddMeasurement(t % 2 ? kMeasS21 : kMeasS11, t % 2 ? kFormatPhase : kFormatLogMag);
            channel.RangePointsChanged();
            for (int t = 0; t < traces.MeasurementCount(); ++t)
                traces.GetMeasurement(t)->Memories()->Memorize();
        }
        test::AppHarness::CalibrateUserSet(MainFrm->GetView(0)->Range());
        if (!CalibratorModule->GetUserCalibration().ErrorTerms)
            std::abort();
        MainFrm->SetSaveType(1);
    }
};

Setup& Environment()
{
    static Setup setup;
    return setup;
}

long FileSize(const std::string& name)
{
    return static_cast<long>(ReadFileBytes(Environment().home.path + "State/" + name).size());
}

void BM_SaveLargeState(benchmark::State& state)
{
    Environment();
    for (auto _ : state)
        MainFrm->SaveState("large");
    state.counters["bytes"] = static_cast<double>(FileSize("large.cfg"));
}
BENCHMARK(BM_SaveLargeState)->Unit(benchmark::kMillisecond);

void BM_RecallLargeState(benchmark::State& state)
{
    Environment();
    MainFrm->SaveState("large");
    for (auto _ : state)
        MainFrm->RecallState("large");
    if (!CalibratorModule->GetUserCalibration().ErrorTerms || MainFrm->ChannelCount != 4)
        state.SkipWithError("the recall lost the set-up");
    state.counters["bytes"] = static_cast<double>(FileSize("large.cfg"));
}
BENCHMARK(BM_RecallLargeState)->Unit(benchmark::kMillisecond);

void BM_RecallHostileState(benchmark::State& state)
{
    Environment();
    std::string text = "[Network analyzer]\r\nChannelLayout=5\r\nChannelCount=2000000000\r\n";
    for (int c = 0; c < 4; ++c) {
        const std::string n = std::to_string(c);
        text += "[RangeView" + n + "Range]\r\nNPoints=2000000000\r\nSegmentCount=2000000000\r\nSweepMode=4\r\n"
                "FOMDivider0=0\r\nCommonIFBW=0\r\nMinFrequency=nan\r\n";
        text += "[RangeView" + n + "]\r\nCountMeasurement=1000000000\r\n";
        for (int t = 0; t < 8; ++t)
            text += "[RangeView" + n + "Measurement" + std::to_string(t) + "]\r\nTraceCount=1000000000\r\n"
                    "LimitTest=1\r\nSegmentCount=2000000000\r\nRippleTest=1\r\nRippleSegmentCount=2000000000\r\n";
    }
    WriteFileAtomic(DataSubfolder("State", true) + "hostile.cfg", text);
    for (auto _ : state)
        MainFrm->RecallState("hostile");
}
BENCHMARK(BM_RecallHostileState)->Unit(benchmark::kMillisecond);

} // namespace
