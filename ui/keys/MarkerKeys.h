#pragma once

namespace zl {

class IMarkerTargets;
class ISoftKeyView;
class TKeyHandlers;
class TMarker;
class TMarkerList;
class TMeasurement;

// The marker keys and the marker math keys of the active trace of the
// active channel. Handlers resolve channel, trace and marker afresh on
// every press and call one setter of the model, whose change event runs the
// refresh; they never touch a key (but for the pages some of them leave).
class TMarkerKeys {
public:
    TMarkerKeys(IMarkerTargets& targets, ISoftKeyView& view) : targets_(targets), view_(view) {}

    void Register(TKeyHandlers& handlers);

    // Statistics, flatness, bandwidth and filter figures, then the markers,
    // the reference marker and the table position. Runs after every change
    // event, drags included: it only writes, and the window ignores a write
    // of what a key already shows.
    void UpdateMarkerKeys();

    TMeasurement* ActiveTrace() const;
    TMarkerList* ActiveMarkers() const;
    TMarker* ActiveMarker() const;

private:
    void RegisterMarkers(TKeyHandlers& handlers);
    void RegisterSearch(TKeyHandlers& handlers);
    void RegisterFunctions(TKeyHandlers& handlers);
    void RegisterProperties(TKeyHandlers& handlers);
    void RegisterMath(TKeyHandlers& handlers);
    void UpdateMathKeys(const TMeasurement& trace, const TMarkerList& list);
    void UpdateMarkerPages(const TMeasurement& trace, const TMarkerList& list);

    IMarkerTargets& targets_;
    ISoftKeyView& view_;
};

} // namespace zl
