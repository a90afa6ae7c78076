#pragma once

#include "model/FObject.h"

#include <string>

namespace zl {

class TCustomIniFile;
class TMeasurement;

// The markers of a trace. For now it holds no markers: it is created with
// its trace, couples with nothing, and keeps the state-file keys of a list
// without markers. The trace gets it from the trace-parts factory.
class TMarkerList : public TFContainer {
public:
    using TFContainer::TFContainer;

    // After new trace data: every marker (reference first) back inside the
    // sweep, its value read again, tracking searches repeated, statistics
    // updated. Relies on the trace's displayed data being complete.
    virtual void UpdateMarkers() {}
    // On: creates the reference marker in the middle of the sweep and makes
    // it active; off: destroys it.
    virtual void SetEnableReference(bool on) {}
    // Deletes every marker and switches the marker readouts off.
    virtual void DeleteAllMarkers() {}
    // After the display unit of time-domain stimuli changed: every marker
    // (reference first) at the stimulus of its relative position in the new unit.
    virtual void KeepRelativePositions() {}

    // The marker side of the channel's coupling: takes the position of every
    // marker of `source` (creating those it lacks) when both traces have the
    // same time-domain state.
    virtual void CopyMarkersFrom(const TMarkerList& source) {}
    // Deletes marker `number` (15: the reference) as `source` did.
    virtual void DeleteCoupledMarker(const TMeasurement& source, int number) {}

    // The markers' keys inside the trace's state section; reading recreates them.
    virtual void WriteMarkers(TCustomIniFile& ini, const std::string& section) const;
    virtual void ReadMarkers(const TCustomIniFile& ini, const std::string& section) {}
};

} // namespace zl
