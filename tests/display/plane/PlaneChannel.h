#pragma once

#include "display/ViewProperties.h"
#include "display/plane/DrawingPlane.h"
#include "model/FPoint.h"
#include "model/Range.h"
#include "platform/Clock.h"
#include "platform/ManualLoop.h"
#include "tests/support/ScopedProgramClock.h"
#include "traces/FakeRangeViewHost.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/RangeView.h"
#include "traces/TracePartsFactory.h"

#include <gtest/gtest.h>

#include <functional>

namespace zl::test {

// Installs the program's own trace parts (memories, markers, limit lines)
// while it lives.
class ScopedProgramTraceParts {
public:
    ScopedProgramTraceParts() { TraceParts = &parts_; }
    ~ScopedProgramTraceParts() { TraceParts = saved_; }
    ScopedProgramTraceParts(const ScopedProgramTraceParts&) = delete;
    ScopedProgramTraceParts& operator=(const ScopedProgramTraceParts&) = delete;

private:
    ITracePartsFactory parts_;
    ITracePartsFactory* saved_ = TraceParts;
};

// A channel in a placed window with its plot and the display settings
// installed for the paint; the channel starts with one S11 Log Mag trace
// over 0.3..1300 MHz, its traces with the program's own parts.
struct PlaneChannel {
    ScopedProgramTraceParts parts;
    TViewProperties view;
    TViewProperties* savedView = ViewProperties;
    // Far from the start, so that the first repaint request is not throttled.
    ManualClock clock{1'000'000};
    ManualLoop loop{clock};
    ScopedProgramClock programClock{clock};
    FakeRangeViewHost host;
    FOwned<TRangeView> channel = CreateOwned<TRangeView>(loop, nullptr);
    TDrawingPlane plane{*channel};

    PlaneChannel()
    {
        ViewProperties = &view;
        channel->AttachHost(&host);
    }
    ~PlaneChannel() { ViewProperties = savedView; }
    PlaneChannel(const PlaneChannel&) = delete;
    PlaneChannel& operator=(const PlaneChannel&) = delete;

    TRange& Range() const { return channel->Range(); }
    TMeasureList& Traces() const { return channel->Measurements(); }
    TMeasurement& Trace(int i) const { return *Traces().GetMeasurement(i); }

    // A linear sweep; the traces follow it.
    void Sweep(double start, double stop, int points) const
    {
        Range().SetStartFrequency(start);
        Range().SetStopFrequency(stop);
        Range().SetPoints(points);
        Recalculate();
    }

    void Recalculate() const
    {
        for (int i = 0; i < Traces().MeasurementCount(); ++i)
            Trace(i).RecalculateAll();
    }

    // Gives every point of the range its S11 and S21 from `response` (by
    // frequency in MHz) and recomputes the traces.
    void Fill(const std::function<std::pair<TComplex, TComplex>(double)>& response) const
    {
        for (int i = 0; i < Range().PointCount(); ++i) {
            TFPoint* point = Range().Point(i);
            const auto [s11, s21] = response(point->Frequency);
            point->SParam[0] = s11;
            point->SParam[1] = s21;
        }
        Recalculate();
    }
};

} // namespace zl::test
