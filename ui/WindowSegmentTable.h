#pragma once

#include "ui/MainFrmView.h"
#include "ui/keys/SegmentTableView.h"

namespace zl {

// The segment grid of whichever window the main window has now; without a
// window or a grid every call does nothing.
class TWindowSegmentTable final : public ISegmentTableView {
public:
    explicit TWindowSegmentTable(IMainFrmView* const& view) : view_(view) {}

    void SetRange(TRange* range) override
    {
        if (ISegmentTableView* grid = Grid())
            grid->SetRange(range);
    }
    int CurrentSegment() override
    {
        ISegmentTableView* grid = Grid();
        return grid ? grid->CurrentSegment() : 0;
    }
    void SetShown(bool shown) override
    {
        if (ISegmentTableView* grid = Grid())
            grid->SetShown(shown);
    }
    void FocusGrid() override
    {
        if (ISegmentTableView* grid = Grid())
            grid->FocusGrid();
    }

private:
    ISegmentTableView* Grid() const { return view_ ? view_->SegmentTable() : nullptr; }

    IMainFrmView* const& view_;
};

} // namespace zl
