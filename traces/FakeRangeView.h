#pragma once

#include "model/Range.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/RangeView.h"

#include <utility>
#include <vector>

namespace zl {

// A channel for tests and benchmarks: it owns its trace list (and its range,
// unless that belongs to a scanner), drives the traces from the range's
// events as the channel window does, and counts repaint requests and
// channel-change events.
class FakeRangeView final : public IRangeView {
public:
    explicit FakeRangeView(FOwned<TRange> range) : FakeRangeView(std::move(range), nullptr) {}
    // A range another owner frees after the channel.
    explicit FakeRangeView(TRange& range) : FakeRangeView(nullptr, &range) {}
    ~FakeRangeView() override
    {
        range_->OnPointsChange = nullptr;
        range_->OnPoint = nullptr;
        range_->OnSweepEnd = nullptr;
    }
    FakeRangeView(const FakeRangeView&) = delete;
    FakeRangeView& operator=(const FakeRangeView&) = delete;

private:
    FakeRangeView(FOwned<TRange> owned, TRange* range)
        : owned_(std::move(owned)), range_(range ? range : owned_.get()), list_(CreateOwned<TMeasureList>(*this))
    {
        range_->SetEnabled(true);
        range_->OnPointsChange = [this](TFObject*) { PointsChanged(); };
        range_->OnPoint = [this](TFObject*) { PointArrived(); };
        range_->OnSweepEnd = [this](TFObject*) { SweepEnded(); };
    }

public:
    TRange& Range() const override { return *range_; }
    int Divisions() const override { return divisions; }
    void RequestRepaint() override { ++repaints; }
    void RaiseChannelChange(TFObject* sender) override { changes.push_back(sender); }
    TTimeDisplayUnit TimeDisplayUnit() const override { return timeUnit; }
    void SetPowerMeterMode(bool on) override { powerMeterMode = on; }
    void FocusChannel() override { ++focuses; }
    uint8_t MarkerAlign() const override { return markerAlign; }
    void SetMarkerAlign(uint8_t align) override { markerAlign = align; }

    TMeasureList& List() const { return *list_; }
    TMeasurement* AddTrace(uint8_t measMode, uint8_t format)
    {
        return TFObject::Create<TMeasurement>(list_.get(), measMode, format);
    }

    // The channel window's handlers of its range's events.
    void PointsChanged() { ForEachTrace(&TMeasurement::RecalculateAll); }
    void PointArrived() { ForEachTrace(&TMeasurement::UpdateCurrentPoint); }
    void SweepEnded() { ForEachTrace(&TMeasurement::FinishSweep); }

    int divisions = 10;
    int repaints = 0;
    std::vector<TFObject*> changes;
    TTimeDisplayUnit timeUnit;
    bool powerMeterMode = false;
    int focuses = 0;
    uint8_t markerAlign = 2;

private:
    void ForEachTrace(void (TMeasurement::*step)())
    {
        for (int i = 0; i < list_->MeasurementCount(); ++i)
            (list_->GetMeasurement(i)->*step)();
    }

    FOwned<TRange> owned_;
    TRange* range_;
    FOwned<TMeasureList> list_; // destroyed first: the traces use the range
};

} // namespace zl
