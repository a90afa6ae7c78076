#pragma once

#include "model/FakeSweepServices.h"
#include "model/Range.h"
#include "platform/ManualLoop.h"
#include "tests/support/ScopedProgramClock.h"
#include "traces/FakeRangeViewHost.h"
#include "traces/FakeTraceParts.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/RangeView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zl::test {

// Installs a trace-parts factory while it lives.
class ScopedTraceParts {
public:
    explicit ScopedTraceParts(ITracePartsFactory* factory) : old_(TraceParts) { TraceParts = factory; }
    ~ScopedTraceParts() { TraceParts = old_; }
    ScopedTraceParts(const ScopedTraceParts&) = delete;
    ScopedTraceParts& operator=(const ScopedTraceParts&) = delete;

private:
    ITracePartsFactory* old_;
};

// A channel in a placed, visible window, on a manual clock and loop, with
// the fake trace parts; it records its OnChannelChange senders.
class ChannelFixture : public testing::Test {
protected:
    ChannelFixture()
    {
        view->AttachHost(&host);
        view->OnChannelChange = [this](TFObject* sender) { changes.push_back(sender); };
    }

    TMeasureList& List() { return view->Measurements(); }
    TMeasurement& Trace(int i) { return *List().GetMeasurement(i); }
    TRange& Range() { return view->Range(); }
    // Adds traces of the given parameters after the first one (S11).
    void AddTraces(std::initializer_list<uint8_t> measModes)
    {
        for (uint8_t mode : measModes)
            ASSERT_NE(List().AddMeasurement(mode, kFormatLogMag), nullptr);
    }
    // The entries of the parts log that begin with `prefix`.
    TPartsLog PartsLog(const std::string& prefix)
    {
        TPartsLog entries;
        for (const std::string& entry : parts.log)
            if (entry.starts_with(prefix))
                entries.push_back(entry);
        return entries;
    }
    std::vector<uint8_t> MeasModes()
    {
        std::vector<uint8_t> modes;
        for (int i = 0; i < List().MeasurementCount(); ++i)
            modes.push_back(Trace(i).Settings().MeasMode);
        return modes;
    }
    // Lets earlier repaints settle (the throttle then lets the next request
    // through at once) and forgets what was recorded.
    void ClearRecords()
    {
        loop.PumpFor(100);
        changes.clear();
        host.invalidations = 0;
        host.focuses = 0;
        host.Paint();
        parts.log.clear();
    }

    // Far from the start, so the first repaint request is not throttled.
    ManualClock clock{1'000'000};
    ManualLoop loop{clock};
    ScopedProgramClock programClock{clock};
    // A power trace switches its range to point-by-point readings of a meter.
    FakeSweepServices sweepServices;
    ScopedSweepServices installedServices{&sweepServices, &sweepServices};
    FakeTraceParts parts;
    FakeRangeViewHost host;
    FOwned<TRangeView> view = CreateOwned<TRangeView>(loop, nullptr);
    std::vector<TFObject*> changes;
};

} // namespace zl::test
