#pragma once

namespace zl {

class IKeyTargets;
class ISegmentTableView;
class TKeyHandlers;
class UiServices;

// The keys of the segment-table page: add and delete a segment, start/stop
// or centre/span entry, the three list columns, and ".seg" files, all on
// the active channel's range. The page's show and hide events show the
// grid in the strip and hide it again. Each key hands the keyboard focus to
// the grid afterwards; the range's change event refreshes grid and keys.
class TSegmentKeys {
public:
    // `ui` is read at each press (the dialogs may come later than the keys).
    TSegmentKeys(IKeyTargets& targets, ISegmentTableView& grid, UiServices* const& ui)
        : targets_(targets), grid_(grid), ui_(ui)
    {
    }

    void Register(TKeyHandlers& handlers);

private:
    void Save();
    void Recall();

    IKeyTargets& targets_;
    ISegmentTableView& grid_;
    UiServices* const& ui_;
};

} // namespace zl
