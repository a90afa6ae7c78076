#pragma once

namespace zl {

class IResponseTargets;
class ISoftKeyView;
class TKeyHandlers;
class TMeasurement;
class TRangeView;

// The response, format, scale and trace keys of the active trace of the
// active channel, and the channel's title line. The handlers resolve the
// active trace afresh on every press and call one setter of the model,
// whose change event runs the response refresh; they never touch a key.
// The refresh is split into the runs of steps this family writes, which the
// main window calls in their place among the other families' steps.
class TResponseKeys {
public:
    TResponseKeys(IResponseTargets& targets, ISoftKeyView& view) : targets_(targets), view_(view) {}

    void Register(TKeyHandlers& handlers);

    // Parameter, format, the allowed formats, scale, delay, length,
    // velocity factor and phase offset.
    void UpdateTraceKeys();
    // Active trace, memory cell and data math.
    void UpdateTraceListKeys();
    // The calibration standards the instrument's receivers can measure.
    void UpdateCalStandardKeys();
    // Marker coupling, title line, conversion, smoothing, readout alignment.
    void UpdateChannelKeys();

    // The active trace of the active channel; none before the channels exist.
    TMeasurement* ActiveTrace() const;

private:
    void RegisterTraceList(TKeyHandlers& handlers);
    void RegisterScale(TKeyHandlers& handlers);

    IResponseTargets& targets_;
    ISoftKeyView& view_;
};

} // namespace zl
