#pragma once

#include "model/Range.h"
#include "tests/model/SweepRange.h"
#include "traces/FakeRangeView.h"
#include "traces/FakeTraceParts.h"

#include <functional>

namespace zl::test {

// A channel with the fake trace parts installed: sweep, trace list, and a
// way to put known values into its points as the reply processing would.
class TraceChannel {
public:
    explicit TraceChannel(uint8_t sweepMode = kSweepLin, double start = 100.0, double stop = 200.0, int points = 101,
        TSegments segments = {})
        : view(SweepRange(sweepMode, start, stop, points, std::move(segments)))
    {
    }

    TRange& Range() { return view.Range(); }
    int Points() { return Range().PointCount(); }
    TMeasurement& Add(uint8_t measMode = kMeasS11, uint8_t format = kFormatLogMag)
    {
        return *view.AddTrace(measMode, format);
    }

    // S11 and S21 of every point from its index and frequency (MHz).
    void SetS(const std::function<TComplex(int i, double f)>& s11,
        const std::function<TComplex(int i, double f)>& s21 = nullptr)
    {
        for (int i = 0; i < Points(); ++i) {
            TFPoint& p = *Range().Point(i);
            p.SParam[0] = s11(i, p.Frequency);
            if (s21)
                p.SParam[1] = s21(i, p.Frequency);
        }
    }
    void SetS11(int i, TComplex v) { Range().Point(i)->SParam[0] = v; }

    // Declared first: traces made in a test get the fake parts.
    FakeTraceParts parts;
    FakeRangeView view;
};

} // namespace zl::test
