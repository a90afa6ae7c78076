// Error terms of a one-port and a one-path two-port calibration and the
// check that refuses standards too alike to solve, the
// correction of a whole pass with the factory and the user set, and a
// 10001-point ".cal" file saved and read; a 10001-point standard stored.
#include "acquisition/Device.h"
#include "bench/BenchDir.h"
#include "bench/ErrorBoxStandards.h"
#include "calibration/CalKits.h"
#include "calibration/CalKitsModule.h"
#include "calibration/CalibratorModule.h"
#include "calibration/ErrorTermSolvers.h"
#include "calibration/StandardResponses.h"
#include "tests/model/SweepRange.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

namespace {

using namespace zl;
using bench::Reflect;
using bench::StoreStandards;

// Kits and a device for the whole run; kit 4 has offsets, loss and capacitance.
struct Setup {
    TCalKitsModule kits;
    TDevice device{false};
    Setup()
    {
        kits.CreateBuiltInKits();
        kits.Kits->SetCurrentKit(4);
        CalKitsModule = &kits;
        Device = &device;
    }
};

Setup& Environment()
{
    static Setup setup;
    return setup;
}

FOwned<TRange> Sweep(int points, uint8_t sweepMode = kSweepLin)
{
    return test::SweepRange(sweepMode, kDefaultLowerFrequency, kDefaultUpperFrequency, points);
}

// Seconds per point, printed with its SI prefix.
benchmark::Counter PerPoint(int points)
{
    return benchmark::Counter(points, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Terms(benchmark::State& state, int method)
{
    Environment();
    const int points = static_cast<int>(state.range(0));
    FOwned<TRange> sweep = Sweep(points);
    TCalibr set;
    StoreStandards(set, *sweep);
    for (auto _ : state) {
        set.ComputeErrorTerms(0, 1, method, false);
        benchmark::DoNotOptimize(set.ErrorTerms.get());
    }
    if (set.Method[0] != method)
        state.SkipWithError("method not reached");
    state.counters["per_point"] = PerPoint(points);
}

void BM_OnePortTerms(benchmark::State& state) { Terms(state, CalMethod::Solt1); }
void BM_OnePathTwoPortTerms(benchmark::State& state) { Terms(state, CalMethod::OnePath); }
BENCHMARK(BM_OnePortTerms)->Arg(1601)->Arg(10001)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OnePathTwoPortTerms)->Arg(1601)->Arg(10001)->Unit(benchmark::kMillisecond);

// The refusal check of the one-port solve alone, on the same standards with
// their actual responses worked out beforehand, as the solve shares them.
void BM_ThreeStandardsCondition(benchmark::State& state)
{
    Environment();
    const int points = static_cast<int>(state.range(0));
    FOwned<TRange> sweep = Sweep(points);
    TCalibr set;
    StoreStandards(set, *sweep);
    const TKitResponses actual(*CalKitsModule->CurrentKit());
    struct Point {
        ActualReflections a;
        TComplex mL, mO, mS;
    };
    std::vector<Point> rows;
    for (int i = 0; i < points; ++i) {
        auto reading = [&](int type) { return set.Standards[type][0]->Point(i)->SParam[0]; };
        const double hz = sweep->Point(i)->Frequency * 1e6;
        rows.push_back({{actual.Short(hz), actual.Open(hz), actual.Load(hz)},
                        reading(CalStdType::Load),
                        reading(CalStdType::Open),
                        reading(CalStdType::Short)});
    }
    for (auto _ : state)
        for (const Point& p : rows)
            benchmark::DoNotOptimize(ThreeStandardsCondition(p.a, p.mL, p.mO, p.mS));
    state.counters["per_point"] = PerPoint(points);
}
BENCHMARK(BM_ThreeStandardsCondition)->Arg(1601)->Arg(10001)->Unit(benchmark::kMillisecond);

// A calibrator with a factory one-path calibration on the 432-point grid
// and a user one-path calibration of 10001 points.
struct Calibrated {
    TCalibratorModule cal;
    Calibrated()
    {
        Environment();
        FOwned<TRange> grid = Sweep(432, kSweepCalGrid);
        StoreStandards(*cal.FactoryCalibration, *grid);
        cal.FactoryCalibration->ComputeErrorTerms(0, 1, CalMethod::OnePath, false);
        FOwned<TRange> user = Sweep(10001);
        StoreStandards(*cal.UserCalibration, *user);
        cal.UserCalibration->ComputeErrorTerms(0, 1, CalMethod::OnePath, false);
    }
};

const TCalibratorModule& Calibrator()
{
    static Calibrated calibrated;
    return calibrated.cal;
}

// A 10001-point pass through the factory set, the user set and the
// receiver normalisation. Arg 0: every point interpolates its terms; arg 1:
// each point takes its row of the terms resampled onto the pass (built on
// the first pass).
void BM_CorrectPass10001BothSets(benchmark::State& state)
{
    const TCalibratorModule& cal = Calibrator();
    FOwned<TRange> pass = Sweep(10001);
    const bool rows = state.range(0) != 0;
    std::vector<TCorrectionPoint> points;
    for (int i = 0; i < 10001; ++i)
        points.push_back(rows ? TCorrectionPoint{pass->Point(i)->Frequency, pass.get(), i}
                              : TCorrectionPoint{pass->Point(i)->Frequency});
    for (auto _ : state) {
        for (const TCorrectionPoint& at : points) {
            TComplex s11(0.3, 0.1), s21(0.2, -0.4);
            cal.ApplySystemCorrection(0, s11, s21, 1, at);
            TComplex u11 = s11, u21 = s21;
            cal.ApplyUserCorrection(0, u11, u21, 1, at);
            TComplex a(0.5, 0), b(0.4, 0), r(0.7, 0);
            cal.ApplyReceiverCorrection(0, a, r, 2, b, 1, at);
            benchmark::DoNotOptimize(u11);
            benchmark::DoNotOptimize(u21);
            benchmark::DoNotOptimize(a);
        }
    }
    state.counters["per_point"] = PerPoint(10001);
}
BENCHMARK(BM_CorrectPass10001BothSets)->ArgName("rows")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

const std::string& CalFile()
{
    static bench::BenchDir dir;
    static const std::string path = dir.path + "user.cal";
    return path;
}

// The stream alone, without the file system.
void BM_WriteCalStream10001(benchmark::State& state)
{
    const TCalibratorModule& cal = Calibrator();
    for (auto _ : state)
        benchmark::DoNotOptimize(cal.UserCalibration->WriteCalStream());
}
BENCHMARK(BM_WriteCalStream10001)->Unit(benchmark::kMillisecond);

void BM_SaveCal10001(benchmark::State& state)
{
    const TCalibratorModule& cal = Calibrator();
    for (auto _ : state)
        cal.UserCalibration->SaveToFile(CalFile());
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(CalFile()));
}
BENCHMARK(BM_SaveCal10001)->Unit(benchmark::kMillisecond);

void BM_ReadCal10001(benchmark::State& state)
{
    const TCalibratorModule& cal = Calibrator();
    cal.UserCalibration->SaveToFile(CalFile());
    TCalibr set;
    for (auto _ : state)
        if (set.LoadFromFile(CalFile()) != CalReadResult::Loaded)
            state.SkipWithError("not loaded");
}
BENCHMARK(BM_ReadCal10001)->Unit(benchmark::kMillisecond);

// A finished 10001-point calibration sweep kept as a standard: the first
// time with its copy made, then again into the copy it already holds.
void BM_StoreStandard10001(benchmark::State& state)
{
    Environment();
    FOwned<TRange> sweep = Sweep(10001);
    for (int i = 0; i < sweep->PointCount(); ++i)
        sweep->SetPointSParam(0, i, Reflect(sweep->Point(i)->Frequency, TComplex(1, 0)));
    const bool fresh = state.range(0) != 0;
    TCalibr set;
    for (auto _ : state) {
        if (fresh) {
            state.PauseTiming();
            set.Clear();
            state.ResumeTiming();
        }
        set.StoreStandard(CalStdType::Open, 0, 45000.0, *sweep);
    }
    state.counters["per_point"] = PerPoint(sweep->PointCount());
}
BENCHMARK(BM_StoreStandard10001)->Arg(1)->Arg(0)->ArgNames({"fresh"})->Unit(benchmark::kMillisecond);

} // namespace
