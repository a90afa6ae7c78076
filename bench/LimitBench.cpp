// The limit and ripple tests of one trace of 10001 points against tables of
// 100 segments, as the end of every pass runs them while the tests are on;
// the table refresh of both grids at 100 segments (every cell's text, more
// than a grid on screen asks for); and a DATA-like replacement of the whole
// limit and ripple tables in one batch each (one test and one change event);
// and the read of both tables from keys whose counts are 2,000,000,000 with
// one row each, filled to the bound with default rows, then tested.
#include "model/FastIni.h"
#include "tests/model/SweepRange.h"
#include "traces/FakeRangeView.h"
#include "traces/LimitLine.h"
#include "traces/RippleLine.h"
#include "traces/TracePartsFactory.h"
#include "ui/keys/LimitTable.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

constexpr int kPoints = 10001;
constexpr int kSegments = 100;

struct Channel {
    zl::ITracePartsFactory parts;
    zl::ITracePartsFactory* saved = (zl::TraceParts = &parts, nullptr);
    zl::FakeRangeView view{zl::test::SweepRange(zl::kSweepLin, 100.0, 1100.0, kPoints)};
    zl::TMeasurement* trace = view.AddTrace(zl::kMeasS21, zl::kFormatLogMag);

    Channel()
    {
        zl::TRange& range = view.Range();
        for (int i = 0; i < kPoints; ++i) {
            zl::TFPoint& p = *range.Point(i);
            const double w = 2.0 * std::numbers::pi * p.Frequency * 1e6;
            p.SParam[1] = 0.8 * std::polar(1.0, -w * 12e-9) * (1.0 + 0.1 * std::sin(w * 5e-9));
        }
        trace->RecalculateAll();
        FillTables(*trace);
    }
    ~Channel() { zl::TraceParts = nullptr; }

    // 100 segments of 10 MHz each, alternately upper and lower limits that
    // the ripple of the curve crosses; ripple segments over the same spans.
    static void FillTables(zl::TMeasurement& t)
    {
        zl::TLimitLine& limit = *t.LimitLine();
        zl::TRippleLine& ripple = *t.RippleLine();
        limit.BeginUpdate();
        ripple.BeginUpdate();
        for (int i = 0; i < kSegments; ++i) {
            const double b = 100.0 + 10.0 * i;
            limit.InsertSegment(i);
            limit.SetEndArgument(i, b + 10.0);
            limit.SetBegArgument(i, b);
            limit.SetBegValue(i, i % 2 ? -2.5 : -1.5);
            limit.SetEndValue(i, i % 2 ? -2.0 : -1.0);
            limit.SetLimitType(i, i % 2 ? zl::kLimitMin : zl::kLimitMax);
            ripple.InsertSegment(i);
            ripple.SetRippleEndArgument(i, b + 10.0);
            ripple.SetRippleBegArgument(i, b);
            ripple.SetRippleLimit(i, 1.0);
            ripple.SetRippleType(i, zl::kRippleOn);
        }
        ripple.EndUpdate();
        limit.EndUpdate();
    }
};

void BM_LimitTest(benchmark::State& state)
{
    Channel c;
    for (auto _ : state)
        c.trace->LimitLine()->TestLimitLine();
    state.counters["runs"] = static_cast<double>(c.trace->LimitLine()->FailSegments().size());
}
BENCHMARK(BM_LimitTest)->Name("LimitTest/100segments/10001points")->Unit(benchmark::kMillisecond);

void BM_RippleTest(benchmark::State& state)
{
    Channel c;
    for (auto _ : state)
        c.trace->RippleLine()->TestRippleLine();
    state.counters["failing"] = static_cast<double>(c.trace->RippleLine()->FailPoints().size());
}
BENCHMARK(BM_RippleTest)->Name("RippleTest/100segments/10001points")->Unit(benchmark::kMillisecond);

// Both tests as the end of a pass runs them with both switches on.
void BM_PassEnd(benchmark::State& state)
{
    Channel c;
    c.trace->SetLimitTest(true);
    c.trace->SetRippleTest(true);
    for (auto _ : state)
        c.trace->FinishSweep();
}
BENCHMARK(BM_PassEnd)->Name("FinishSweep/bothTests")->Unit(benchmark::kMillisecond);

void BM_TableRefresh(benchmark::State& state)
{
    Channel c;
    zl::TLimitTable limit(zl::TLimitTableKind::Limit);
    zl::TLimitTable ripple(zl::TLimitTableKind::Ripple);
    size_t length = 0;
    for (auto _ : state) {
        for (zl::TLimitTable* table : {&limit, &ripple}) {
            table->SetMeasurement(c.trace);
            for (int r = 0; r < table->RowCount(); ++r)
                for (int col = 0; col < table->ColumnCount(); ++col)
                    length += table->Text(r, col).size();
        }
    }
    benchmark::DoNotOptimize(length);
}
BENCHMARK(BM_TableRefresh)->Name("GridRefresh/both/100segments")->Unit(benchmark::kMicrosecond);

void BM_ReplaceTable(benchmark::State& state)
{
    Channel c;
    for (auto _ : state) {
        c.trace->LimitLine()->BeginUpdate();
        c.trace->RippleLine()->BeginUpdate();
        c.trace->LimitLine()->Clear();
        c.trace->RippleLine()->Clear();
        Channel::FillTables(*c.trace);
        c.trace->RippleLine()->EndUpdate();
        c.trace->LimitLine()->EndUpdate();
    }
}
BENCHMARK(BM_ReplaceTable)->Name("ReplaceTables/100segments")->Unit(benchmark::kMillisecond);

void BM_ReadHostileCounts(benchmark::State& state)
{
    Channel c;
    zl::TFastIni ini;
    ini.SetText("[T]\nSegmentCount=2000000000\nBegArgument0=100\nEndArgument0=200\nLimitType0=2\n"
                "RippleSegmentCount=2000000000\nRippleBegArgument0=100\nRippleEndArgument0=200\nRippleType0=1\n");
    zl::TLimitLine& limit = *c.trace->LimitLine();
    zl::TRippleLine& ripple = *c.trace->RippleLine();
    for (auto _ : state) {
        limit.ReadLimitLine(ini, "T");
        ripple.ReadRippleLine(ini, "T");
        limit.TestLimitLine();
        ripple.TestRippleLine();
    }
    state.counters["rows"] = static_cast<double>(limit.SegmentCount() + ripple.SegmentCount());
}
BENCHMARK(BM_ReadHostileCounts)->Name("ReadTables/hostileCounts")->Unit(benchmark::kMillisecond);

} // namespace
