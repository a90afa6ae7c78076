#pragma once

#include "ui/MainFrmView.h"
#include "ui/keys/LimitTableView.h"

namespace zl {

// The limit or ripple grid of whichever window the main window has now;
// without a window or a grid every call does nothing.
class TWindowLimitTable final : public ILimitTableView {
public:
    TWindowLimitTable(IMainFrmView* const& view, bool ripple) : view_(view), ripple_(ripple) {}

    void SetMeasurement(TMeasurement* trace) override
    {
        if (ILimitTableView* grid = Grid())
            grid->SetMeasurement(trace);
    }
    int CurrentSegment() override
    {
        ILimitTableView* grid = Grid();
        return grid ? grid->CurrentSegment() : 0;
    }
    void SetShown(bool shown) override
    {
        if (ILimitTableView* grid = Grid())
            grid->SetShown(shown);
    }
    void FocusGrid() override
    {
        if (ILimitTableView* grid = Grid())
            grid->FocusGrid();
    }

private:
    ILimitTableView* Grid() const { return view_ ? view_->LimitTable(ripple_) : nullptr; }

    IMainFrmView* const& view_;
    bool ripple_;
};

} // namespace zl
