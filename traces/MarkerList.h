#pragma once

#include "model/FObject.h"

#include <string>

namespace zl {

class TCustomIniFile;

// The markers of a trace, as far as the trace drives them. The markers
// implement it; the trace gets it from the trace-parts factory.
class TMarkerList : public TFContainer {
public:
    using TFContainer::TFContainer;

    // After new trace data: every marker (reference first) back inside the
    // sweep, its value read again, tracking searches repeated, statistics
    // updated. Relies on the trace's displayed data being complete.
    virtual void UpdateMarkers() = 0;
    // On: creates the reference marker in the middle of the sweep and makes
    // it active; off: destroys it.
    virtual void SetEnableReference(bool on) = 0;
    // Deletes every marker and switches the marker readouts off.
    virtual void DeleteAllMarkers() = 0;

    // The markers' keys inside the trace's state section; reading recreates them.
    virtual void WriteMarkers(TCustomIniFile& ini, const std::string& section) const = 0;
    virtual void ReadMarkers(const TCustomIniFile& ini, const std::string& section) = 0;
};

} // namespace zl
