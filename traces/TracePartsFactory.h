#pragma once

namespace zl {

class TLimitLine;
class TMarkerList;
class TMeasurement;
class TMemoryList;
class TRippleLine;

// Makes the parts of a trace that are built outside the trace itself: its
// limit line, ripple line, marker list and memory list. Each is created with
// the trace as owner (TFObject::Create), so it is a member of the trace and
// destroyed with it. They are made while the trace is being constructed, in
// the order limit line, ripple line, marker list, (the trace's own scale
// records,) memory list, and must not ask the trace anything before their
// construction ends. A factory may give null for a part: the trace then
// goes without it. Start-up installs the factory in TraceParts.
class ITracePartsFactory {
public:
    virtual ~ITracePartsFactory() = default;

    // The program's own parts unless a factory chooses otherwise.
    virtual TLimitLine* CreateLimitLine(TMeasurement& trace);
    virtual TRippleLine* CreateRippleLine(TMeasurement& trace);
    virtual TMarkerList* CreateMarkerList(TMeasurement& trace);
    virtual TMemoryList* CreateMemoryList(TMeasurement& trace);
};

// Not owned; while it is null a trace has none of these parts (no markers,
// no limit tests, no memories).
extern ITracePartsFactory* TraceParts;

} // namespace zl
