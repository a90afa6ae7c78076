#pragma once

#include "model/FObject.h"

namespace zl {

class IRangeView;
class TMeasurement;

// The traces of a channel in channel order, owned by the channel window.
// This is the part its traces rely on: their owner, the way back to the
// channel, and whether any of them measures power.
class TMeasureList : public TFContainer {
public:
    // Not a member of anything: the channel window is outside the tree.
    explicit TMeasureList(IRangeView& view) : TFContainer(nullptr), view_(view) {}

    IRangeView& View() const { return view_; }

    int MeasurementCount() const { return static_cast<int>(Count()); }
    // The trace at position i, or null outside the list.
    TMeasurement* GetMeasurement(int i) const;

    // True when any trace measures Power (MeasMode 4).
    bool HasPowerTrace() const;

    // The markers of the traces follow the active trace.
    bool MarkerCouple() const { return markerCouple_; }
    void SetMarkerCouple(bool on) { markerCouple_ = on; }

protected:
    void Init() override {}
    void BeforeAdd(TFObject*) override {}

private:
    IRangeView& view_;
    bool markerCouple_ = false;
};

} // namespace zl
