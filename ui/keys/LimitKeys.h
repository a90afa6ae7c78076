#pragma once

namespace zl {

class ILimitTableView;
class IResponseTargets;
class ISoftKeyView;
class TKeyHandlers;
class TMeasurement;
class UiServices;

// The limit-test and ripple-test keys of the active trace: the switches,
// Add/Delete/Clear on the grids' current rows, ".lim" and ".rlm" files, and
// the two offsets of the limit line. The handlers resolve the active trace
// afresh at each press and call one setter; the trace's change event runs
// the response refresh, of which UpdateLimitKeys is this family's part.
class TLimitKeys {
public:
    // `ui` is read at each press (the dialogs may come later than the keys).
    TLimitKeys(IResponseTargets& targets, ISoftKeyView& view, ILimitTableView& limitGrid,
               ILimitTableView& rippleGrid, UiServices* const& ui)
        : targets_(targets), view_(view), limitGrid_(limitGrid), rippleGrid_(rippleGrid), ui_(ui)
    {
    }

    void Register(TKeyHandlers& handlers);
    // Switch texts, Delete enabled on a segment row, both grids, offsets.
    void UpdateLimitKeys();

private:
    TMeasurement* ActiveTrace() const;
    void SaveFile(bool ripple);
    void LoadFile(bool ripple);

    IResponseTargets& targets_;
    ISoftKeyView& view_;
    ILimitTableView& limitGrid_;
    ILimitTableView& rippleGrid_;
    UiServices* const& ui_;
};

} // namespace zl
