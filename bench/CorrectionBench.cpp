// The correction of measured points.
//   PassOnePortAveraged  the reply processing of a whole pass of 10001
//                        points, its replies in one batch, with a full
//                        one-port user calibration and averaging (16) on;
//   CorrectionSwitchHeld the user correction switched on a held sweep of
//                        four channels of 10001 points with two traces each
//                        and that calibration in force: the switch's whole
//                        cost, the traces' recompute included.
#include "acquisition/Device.h"
#include "acquisition/FakeScannerLink.h"
#include "acquisition/Scanner.h"
#include "acquisition/ScannerModule.h"
#include "bench/BenchApp.h"
#include "bench/ErrorBoxStandards.h"
#include "calibration/CalKitsModule.h"
#include "calibration/CalibratorModule.h"
#include "model/Range.h"
#include "platform/ManualLoop.h"
#include "platform/Sleeper.h"
#include "traces/MeasMode.h"
#include "traces/MeasureList.h"
#include "traces/RangeView.h"
#include "traces/TraceFormat.h"
#include "ui/MainFrm.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace zl;

constexpr int kPoints = 10001;

// Point replies of a whole pass through the error box, then its end.
std::vector<TCmdReply> PassReplies(const TRange& range)
{
    std::vector<TCmdReply> replies;
    for (int i = 0; i < range.PointCount(); ++i) {
        const double f = range.Point(i)->Frequency;
        const TComplex device = std::polar(0.3 + f * 1e-4, -f * 0.01);
        replies.push_back(MakePointReply(static_cast<uint16_t>(i),
                                         {bench::Reflect(f, device), std::polar(0.5, -f * 0.02), TComplex(1, 0.1)}));
    }
    replies.push_back(MakeReply(CmdCode::EndOfPass));
    return replies;
}

// A full one-port user calibration over `range`'s points.
void CalibrateOnePort(TCalibratorModule& cal, const TRange& range)
{
    bench::StoreStandards(*cal.UserCalibration, range);
    cal.UserCalibration->ComputeErrorTerms(0, 1, CalMethod::Solt1, false);
    if (cal.UserCalibration->Method[0] != CalMethod::Solt1)
        std::abort();
}

// The sequencer on a scripted link with a calibrator and its kits: no
// threads, the replies handed over directly.
struct CalibratedChain {
    ManualClock clock;
    ManualLoop loop{clock};
    RecordingSleeper sleeper;
    TDevice device{false};
    TCalKitsModule kits;
    TCalibratorModule cal;
    TFakeScannerLink* link = nullptr;
    FOwned<TScanner> scanner;

    CalibratedChain()
    {
        Device = &device;
        kits.CreateBuiltInKits();
        CalKitsModule = &kits;
        ScannerCalibrator = &cal;
        scanner = CreateOwned<TScanner>(nullptr, loop, sleeper, [this] {
            auto made = std::make_unique<TFakeScannerLink>();
            link = made.get();
            return made;
        });
    }
    ~CalibratedChain()
    {
        scanner.reset();
        ScannerCalibrator = nullptr;
        CalKitsModule = nullptr;
        Device = nullptr;
    }
};

void BM_PassOnePortAveraged(benchmark::State& state)
{
    CalibratedChain chain;
    auto* range = TFObject::Create<TRange>(chain.scanner.get());
    range->SetPoints(kPoints);
    range->SetAverageFactor(16);
    range->SetAverageEnabled(true);
    range->SetEnabled(true);
    CalibrateOnePort(chain.cal, *range);
    chain.scanner->Connect();
    const std::vector<TCmdReply> replies = PassReplies(*range);
    const auto pass = [&] {
        chain.link->sent.clear();
        chain.scanner->StartSweep(0);
        for (const TCmdReply& r : replies)
            chain.link->Push(r);
    };
    // Averaged up to the factor: each pass from then on weighs 1/17.
    for (int k = 0; k < 16; ++k) {
        pass();
        chain.link->Deliver();
    }
    if (range->AverageCount() != 16 || std::abs(range->Point(kPoints / 2)->SParam[0]) < 0.01)
        state.SkipWithError("the passes were not averaged");
    for (auto _ : state) {
        state.PauseTiming();
        pass();
        state.ResumeTiming();
        chain.link->Deliver();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(replies.size()));
}
BENCHMARK(BM_PassOnePortAveraged)->Unit(benchmark::kMillisecond);

// The program with four channels of two traces, a pass of each measured
// through the scripted link, then held.
struct HeldChannels : bench::BenchApp {
    HeldChannels()
    {
        MainFrm->SetChannelLayout(5);
        MainFrm->SetChannelCount(4);
        TScanner& scanner = *ScannerModule->Scanner;
        scanner.SetTriggerMode(kTriggerHold);
        for (int c = 0; c < 4; ++c) {
            TRangeView& channel = *MainFrm->GetView(c);
            channel.Range().SetPoints(kPoints);
            channel.Measurements().AddMeasurement(kMeasS21, kFormatLogMag);
        }
        CalibrateOnePort(*CalibratorModule, MainFrm->GetView(0)->Range());
        auto* link = dynamic_cast<TFakeScannerLink*>(scanner.Link());
        if (!link)
            std::abort();
        scanner.StartSweep(0);
        for (int c = 0; c < 4; ++c)
            link->Reply(PassReplies(MainFrm->GetView(c)->Range()));
        for (int c = 0; c < 4; ++c)
            if (std::abs(MainFrm->GetView(c)->Range().Point(kPoints - 1)->SParam[0]) < 0.01)
                std::abort();
    }
};

void BM_CorrectionSwitchHeld(benchmark::State& state)
{
    static HeldChannels app;
    for (auto _ : state)
        CalibratorModule->SetUserCorrectionOff(!CalibratorModule->UserCorrectionOff());
    CalibratorModule->SetUserCorrectionOff(false);
}
BENCHMARK(BM_CorrectionSwitchHeld)->Unit(benchmark::kMillisecond);

} // namespace
