/*
 * Tests gating and the transform to time on synthetic sweeps whose answers are known in advance.
 * Frequencies are in MHz and times in seconds, hence the factors of 1e6. Data pass through
 * ApplyGating first and TransformToTimeDomain second, both using one TTimeDomainState per data
 * set, while a TChirpZScratch may serve several sets in turn. The last tests check that this reuse
 * leaves no stale results and that repeated runs do not reallocate.
 */
#include "tests/traces/RandomVector.h"
#include "traces/TimeDomain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace zl {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// A linear sweep of n points from start to stop (MHz).
struct Sweep {
    std::vector<double> frequencies;
    double start;
    double stop;

    // Needs n of at least 2, since the step divides by n - 1. Both ends are included: 201 points
    // from 100 to 300 are 1 MHz apart.
    Sweep(int n, double startMHz, double stopMHz) : start(startMHz), stop(stopMHz)
    {
        for (int i = 0; i < n; ++i)
            frequencies.push_back(start + (stop - start) * i / (n - 1));
    }
    // The view refers to this object's frequencies, so the Sweep must outlive it.
    TTimeDomainSweep View() const { return {frequencies, start, stop}; }
    // The alias-free time range of the sweep, seconds.
    double Range() const { return (frequencies.size() - 1) / ((stop - start) * 1e6); }
};

// The response of reflections of the given amplitudes at the given delays.
std::vector<TComplex> Reflections(const std::vector<double>& frequencies,
    std::initializer_list<std::pair<TComplex, double>> echoes)
{
    // The elements start at zero, so the echoes simply add up.
    std::vector<TComplex> x(frequencies.size());
    // MHz times 1e6 times seconds gives whole turns of phase: at 100 MHz, a 30 ns delay is 3
    // turns, so that point equals the amplitude itself. The negative sign makes a positive delay
    // appear at a positive time.
    for (size_t i = 0; i < x.size(); ++i)
        for (const auto& [amplitude, delay] : echoes)
            x[i] += amplitude * std::polar(1.0, -kTwoPi * frequencies[i] * 1e6 * delay);
    return x;
}

using test::RandomVector;

TEST(ApplyGatingTest, AnAllPassGateReturnsTheInput)
{
    // Edges at -T/2 and +T/2: a bandpass of relative width 1.
    const Sweep sweep(201, 100.0, 300.0);
    TTimeDomainSettings settings;
    // 200 steps over 200 MHz give a range of 1 us, so the edges are at -500 and +500 ns.
    settings.GatingStart = -sweep.Range() / 2;
    settings.GatingStop = sweep.Range() / 2;
    const std::vector<TComplex> input = RandomVector(201, 5);
    TTimeDomainState state;
    std::vector<TComplex> output;
    ApplyGating(input, output, sweep.View(), settings, state);
    EXPECT_NEAR(state.Gate.Width(), 1.0, 1e-12);
    ASSERT_EQ(output.size(), input.size());
    for (size_t i = 0; i < input.size(); ++i)
        EXPECT_NEAR(std::abs(output[i] - input[i]), 0.0, 1e-12) << i;

    // The same edges as a notch remove everything.
    settings.GatingType = 1;
    // The state still holds the all-pass gate, so this call also shows that a changed type
    // rebuilds it. The notch gets the remaining width, 1 - 1 = 0, and a gate of zero width has
    // only zero bins, which is why the outputs are compared exactly.
    ApplyGating(input, output, sweep.View(), settings, state);
    EXPECT_NEAR(state.Gate.Width(), 0.0, 1e-12);
    for (size_t i = 0; i < input.size(); ++i)
        EXPECT_EQ(output[i], TComplex()) << i;
}

TEST(ApplyGatingTest, SeparatesTwoReflections)
{
    // Echoes at 100 ns and 300 ns over a 1 us time range; a gate around the
    // first keeps it alone, a notch there keeps the second. The sweep's ends
    // are disturbed by the gate's edges, so the middle half is compared.
    const Sweep sweep(401, 100.0, 500.0);
    const TComplex near(0.5, 0.2);
    const TComplex far(-0.3, 0.1);
    const std::vector<TComplex> input = Reflections(sweep.frequencies, {{near, 100e-9}, {far, 300e-9}});
    const std::vector<TComplex> nearOnly = Reflections(sweep.frequencies, {{near, 100e-9}});
    const std::vector<TComplex> farOnly = Reflections(sweep.frequencies, {{far, 300e-9}});
    struct Case {
        int type;
        int shape;
        const std::vector<TComplex>* expected;
    };
    // Type 0 keeps what is inside the gate and type 1 removes it. The bandpass runs with shapes 0
    // to 3, the notch with 1 and 3.
    const Case cases[] = {{0, 0, &nearOnly}, {0, 1, &nearOnly}, {0, 2, &nearOnly}, {0, 3, &nearOnly},
        {1, 1, &farOnly}, {1, 3, &farOnly}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " shape " << c.shape);
        TTimeDomainSettings settings;
        // The gate from 0 to 200 ns is centred on the near echo and is 0.2 of the 1 us range wide;
        // the far echo lies 100 ns beyond its edge.
        settings.GatingStart = 0.0;
        settings.GatingStop = 200e-9;
        settings.GatingType = c.type;
        settings.GatingShape = c.shape;
        TTimeDomainState state;
        std::vector<TComplex> output;
        ApplyGating(input, output, sweep.View(), settings, state);
        double worst = 0.0;
        // Indexes 100 to 300 of the 401 points cover 200 to 400 MHz.
        for (size_t i = 100; i <= 300; ++i)
            worst = std::max(worst, std::abs(output[i] - (*c.expected)[i]));
        EXPECT_LT(worst, 0.01);
    }
}

TEST(ApplyGatingTest, DegenerateSweepsLeaveTheDataUngated)
{
    const std::vector<TComplex> input = RandomVector(3, 9);
    const std::vector<double> frequencies = {100.0, 100.0, 100.0};
    const std::vector<double> two = {100.0, 200.0};
    struct Case {
        const char* name;
        TTimeDomainSweep sweep;
        size_t count;
    };
    // In each case a time range cannot be derived or the frequencies do not match the data, and
    // the input must come back with its size and values unchanged. The sweeps hold spans into the
    // two vectors above, which therefore have to outlive this array.
    const Case cases[] = {
        {"zero span", {frequencies, 100.0, 100.0}, 3},
        {"frequency count", {two, 100.0, 200.0}, 3},
        {"one point", {std::span<const double>(two).first(1), 100.0, 200.0}, 1},
        {"no points", {{}, 100.0, 200.0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTimeDomainState state;
        std::vector<TComplex> output;
        ApplyGating(std::span<const TComplex>(input).first(c.count), output, c.sweep, TTimeDomainSettings(), state);
        EXPECT_EQ(output, std::vector<TComplex>(input.begin(), input.begin() + c.count));
    }
}

TEST(TransformToTimeDomainTest, ConstantInputIsAnImpulseAtTimeZero)
{
    // 201 samples from -100 to +100 ns: sample 100 is time 0.
    TTimeDomainSettings settings;
    settings.TransformStart = -100e-9;
    settings.TransformStop = 100e-9;
    const std::vector<TComplex> ones(201, TComplex(1.0, 0.0));
    struct Case {
        const char* name;
        int type;
        Sweep sweep;
    };
    // The lowpass sweep starts at stop / n, which makes point i equal (i + 1) * 1000 / 201 MHz:
    // harmonics of one base frequency, with DC as the next step down. The bandpass sweeps need no
    // such grid.
    const Case cases[] = {
        {"bandpass", 0, Sweep(201, 100.0, 300.0)},
        {"bandpass from near DC", 0, Sweep(201, 0.3, 1000.0)},
        {"lowpass impulse", 1, Sweep(201, 1000.0 / 201, 1000.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.ResponseType = c.type;
        TTimeDomainState state;
        TChirpZScratch scratch;
        std::vector<TComplex> y;
        TransformToTimeDomain(ones, y, c.sweep.View(), settings, state, scratch);
        ASSERT_EQ(y.size(), 201u);
        // At time 0 the equal inputs add in phase, and the result is scaled so that their sum is 1
        // whatever the response type.
        EXPECT_NEAR(std::abs(y[100]), 1.0, 1e-10);
        for (size_t k = 0; k < y.size(); ++k) {
            if (k != 100) {
                EXPECT_LT(std::abs(y[k]), 1.0) << k;
            }
        }
    }
}

TEST(TransformToTimeDomainTest, StepOfAConstantInputRisesThroughHalfAtTimeZero)
{
    // 81 harmonics of 1000/81 MHz span a time range of 81 ns; samples every
    // 1 ns from -40 to +40 ns, sample 40 at time 0.
    const Sweep grid(81, 1000.0 / 81, 1000.0);
    // Type 2 is the step response, which for a constant input is the running sum of the impulse;
    // half of that impulse lies before time 0.
    TTimeDomainSettings settings;
    settings.ResponseType = 2;
    settings.TransformStart = -40e-9;
    settings.TransformStop = 40e-9;
    const std::vector<TComplex> ones(81, TComplex(1.0, 0.0));
    TTimeDomainState state;
    TChirpZScratch scratch;
    std::vector<TComplex> y;
    TransformToTimeDomain(ones, y, grid.View(), settings, state, scratch);
    ASSERT_EQ(y.size(), 81u);
    EXPECT_NEAR(y[40].real(), 0.5, 1e-10);
    // Samples 0 to 29 are -40 to -11 ns, before the step, and 51 to 80 are +11 to +40 ns, after
    // it. The samples between them, within 10 ns of time 0, are left out because the limited
    // bandwidth spreads the edge over them.
    for (size_t k = 0; k < 30; ++k)
        EXPECT_NEAR(y[k].real(), 0.0, 0.02) << k;
    for (size_t k = 51; k < 81; ++k)
        EXPECT_NEAR(y[k].real(), 1.0, 0.02) << k;
}

TEST(TransformToTimeDomainTest, AnEchoAppearsAtItsDelay)
{
    // A unit echo at 30 ns seen from 100 MHz up: with samples every 1 ns from
    // -100 ns, sample 130 is the echo itself, of magnitude 1.
    const Sweep sweep(201, 100.0, 300.0);
    TTimeDomainSettings settings;
    settings.TransformStart = -100e-9;
    settings.TransformStop = 100e-9;
    const std::vector<TComplex> input = Reflections(sweep.frequencies, {{TComplex(1.0, 0.0), 30e-9}});
    TTimeDomainState state;
    TChirpZScratch scratch;
    std::vector<TComplex> y;
    TransformToTimeDomain(input, y, sweep.View(), settings, state, scratch);
    // Sample 130 is at -100 + 130 = 30 ns, where the transform cancels the echo's phase at every
    // frequency.
    EXPECT_NEAR(std::abs(y[130]), 1.0, 1e-10);
    for (size_t k = 0; k < y.size(); ++k) {
        if (k != 130) {
            EXPECT_LT(std::abs(y[k]), 1.0) << k;
        }
    }
}

TEST(TransformToTimeDomainTest, ShortInputs)
{
    const Sweep sweep(2, 100.0, 200.0);
    TTimeDomainState state;
    TChirpZScratch scratch;
    // The output starts with five unrelated values, so a call that returned early without writing
    // it would be noticed. Empty input must empty it, and a single point must be passed through as
    // it is.
    std::vector<TComplex> y(5, TComplex(7.0, 7.0));
    TransformToTimeDomain({}, y, sweep.View(), TTimeDomainSettings(), state, scratch);
    EXPECT_TRUE(y.empty());
    const std::vector<TComplex> one = {TComplex(0.25, -0.5)};
    TransformToTimeDomain(one, y, sweep.View(), TTimeDomainSettings(), state, scratch);
    EXPECT_EQ(y, one);
}

// A trace and a memory trace of the same channel: each with its own state,
// sharing the trace's chirp-z scratch, gated and transformed in place as the
// pipeline runs them.
struct Pass {
    std::vector<TComplex> data;
    TTimeDomainState state;

    // Leaves the time-domain result in data, so the input must be loaded again before another Run
    // whose values matter. Gating comes first because it works on frequency data.
    void Run(const Sweep& sweep, const TTimeDomainSettings& settings, TChirpZScratch& scratch)
    {
        ApplyGating(data, data, sweep.View(), settings, state);
        TransformToTimeDomain(data, data, sweep.View(), settings, state, scratch);
    }
};

TEST(TimeDomainTest, SharedScratchAndInPlaceCallsGiveFreshResults)
{
    // The two sweeps differ in length and span, so the shared scratch has to adapt at every
    // switch. They also differ in time range, 1 us against 500 ns, so the same 170 ns gate is 0.17
    // of one and 0.34 of the other.
    const Sweep traceSweep(201, 100.0, 300.0);
    const Sweep memorySweep(101, 50.0, 250.0);
    const std::vector<TComplex> traceInput = RandomVector(201, 1);
    const std::vector<TComplex> memoryInput = RandomVector(101, 2);
    TTimeDomainSettings settings;
    settings.GatingStart = -50e-9;
    settings.GatingStop = 120e-9;

    // Alone, out of place, fresh state each time.
    auto alone = [&](const std::vector<TComplex>& input, const Sweep& sweep, int type, double stop) {
        // Works on a copy, so the settings used for the shared runs stay as they are.
        TTimeDomainSettings s = settings;
        s.ResponseType = type;
        s.TransformStop = stop;
        TTimeDomainState state;
        TChirpZScratch scratch;
        std::vector<TComplex> gated;
        std::vector<TComplex> y;
        ApplyGating(input, gated, sweep.View(), s, state);
        TransformToTimeDomain(gated, y, sweep.View(), s, state, scratch);
        return y;
    };

    TChirpZScratch shared;
    Pass trace{traceInput, {}};
    Pass memory{memoryInput, {}};
    // Type 0 comes back after type 1, so anything kept from the earlier type, in a state or in the
    // scratch, would show up as a difference.
    for (int type : {0, 1, 0, 2}) {
        for (double stop : {100e-9, 150e-9}) {
            SCOPED_TRACE(testing::Message() << "type " << type << " stop " << stop);
            settings.ResponseType = type;
            settings.TransformStop = stop;
            // The previous round left its transformed output here.
            trace.data = traceInput;
            memory.data = memoryInput;
            trace.Run(traceSweep, settings, shared);
            memory.Run(memorySweep, settings, shared);
            const std::vector<TComplex> traceRef = alone(traceInput, traceSweep, type, stop);
            const std::vector<TComplex> memoryRef = alone(memoryInput, memorySweep, type, stop);
            ASSERT_EQ(trace.data.size(), traceRef.size());
            ASSERT_EQ(memory.data.size(), memoryRef.size());
            for (size_t k = 0; k < traceRef.size(); ++k)
                EXPECT_NEAR(std::abs(trace.data[k] - traceRef[k]), 0.0, 1e-12) << k;
            for (size_t k = 0; k < memoryRef.size(); ++k)
                EXPECT_NEAR(std::abs(memory.data[k] - memoryRef[k]), 0.0, 1e-12) << k;
        }
    }
}

TEST(TimeDomainTest, RepeatedCallsKeepTheirBuffers)
{
    const Sweep sweep(1601, 100.0, 1100.0);
    TTimeDomainSettings settings;
    settings.ResponseType = 0;
    Pass trace{RandomVector(1601, 4), {}};
    TChirpZScratch scratch;
    // The first run may grow the buffers; their addresses are recorded only afterwards.
    trace.Run(sweep, settings, scratch);
    const TComplex* data = trace.data.data();
    const TComplex* work = trace.state.Work.data();
    const TComplex* padded = scratch.data.data();
    const TComplex* filter = scratch.filter.data();
    // Later runs transform their own earlier output, which is fine because only the addresses are
    // compared. Three is odd, so a single exchange of two buffers per run would not cancel out.
    for (int pass = 0; pass < 3; ++pass)
        trace.Run(sweep, settings, scratch);
    EXPECT_EQ(trace.data.data(), data);
    EXPECT_EQ(trace.state.Work.data(), work);
    EXPECT_EQ(scratch.data.data(), padded);
    EXPECT_EQ(scratch.filter.data(), filter);
}

} // namespace
} // namespace zl
