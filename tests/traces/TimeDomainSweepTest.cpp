/*
 * Checks that a live range and a memory taken from it each describe their own sweep to the
 * time-domain code, and that equal data then give equal results. TraceSweep and MemorySweep fill a
 * vector supplied by the caller, and the sweep they return exposes its frequencies as a span, so
 * that vector has to stay alive and unchanged while the sweep is in use.
 */
#include "model/MemoRange.h"
#include "tests/model/SweepRange.h"
#include "tests/traces/RandomVector.h"
#include "traces/TimeDomainSweep.h"

#include <gtest/gtest.h>

#include <vector>

namespace zl {
namespace {

TEST(TimeDomainSweepTest, TraceAndMemoryReadTheirOwnPoints)
{
    FOwned<TRange> range = test::SweepRange(kSweepLin, 100, 300, 201);
    std::vector<double> frequencies;
    const TTimeDomainSweep trace = TraceSweep(*range, frequencies);
    ASSERT_EQ(trace.Frequencies.size(), 201u);
    EXPECT_EQ(trace.Frequencies[37], range->Point(37)->Frequency);
    EXPECT_EQ(trace.Start, 100.0);
    EXPECT_EQ(trace.Span(), 200.0);

    FOwned<TMemoRange> memory = CreateOwned<TMemoRange>(nullptr, 0, *range);
    // Moving the start after the memory was taken must not reach the memory. A linear sweep from
    // 150 to 300 would put point 37 at 177.75, but the memory still has 100 + 37 = 137.
    range->SetStartFrequency(150.0);
    std::vector<double> memoryFrequencies;
    const TTimeDomainSweep stored = MemorySweep(*memory, memoryFrequencies);
    ASSERT_EQ(stored.Frequencies.size(), 201u);
    EXPECT_EQ(stored.Frequencies[37], 137.0);
    EXPECT_EQ(stored.Start, 100.0);
    EXPECT_EQ(stored.Stop, 300.0);
}

TEST(TimeDomainSweepTest, AMemoryOfTheTraceTransformsLikeTheTrace)
{
    // The trace's data and a memory taken of them: the same settings give the
    // same time-domain result (the frequencies, 1 MHz apart, are exact as
    // stored floats). The memory borrows the trace's chirp-z scratch.
    FOwned<TRange> range = test::SweepRange(kSweepLin, 100, 300, 201);
    const std::vector<TComplex> data = test::RandomVector(201, 8);
    for (int i = 0; i < 201; ++i)
        range->Point(i)->SParam[0] = data[static_cast<size_t>(i)];
    FOwned<TMemoRange> memory = CreateOwned<TMemoRange>(nullptr, 0, *range);
    std::vector<TComplex> memoryData;
    for (int i = 0; i < memory->PointCount(); ++i)
        memoryData.push_back(memory->MemoPoint(i)->Value);

    TTimeDomainSettings settings;
    settings.GatingStart = 10e-9;
    settings.GatingStop = 60e-9;
    TChirpZScratch scratch;
    // Each sweep gets its own frequency vector and its own state, so neither side can overwrite
    // the other's; only the scratch is common to both.
    std::vector<double> traceFrequencies, memoryFrequencies;
    TTimeDomainState traceState, memoryState;
    std::vector<TComplex> traceOut, memoryOut;
    const TTimeDomainSweep traceSweep = TraceSweep(*range, traceFrequencies);
    const TTimeDomainSweep memorySweep = MemorySweep(*memory, memoryFrequencies);
    ApplyGating(data, traceOut, traceSweep, settings, traceState);
    // The gated data are both input and output here, so the transform also has to work in place.
    TransformToTimeDomain(traceOut, traceOut, traceSweep, settings, traceState, scratch);
    ApplyGating(memoryData, memoryOut, memorySweep, settings, memoryState);
    TransformToTimeDomain(memoryOut, memoryOut, memorySweep, settings, memoryState, scratch);
    ASSERT_EQ(memoryOut.size(), traceOut.size());
    for (size_t k = 0; k < traceOut.size(); ++k)
        EXPECT_NEAR(std::abs(memoryOut[k] - traceOut[k]), 0.0, 1e-12) << k;
}

} // namespace
} // namespace zl
