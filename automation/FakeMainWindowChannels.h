#pragma once

#include "automation/AutoErrors.h"
#include "automation/MainWindowChannels.h"
#include "model/FObject.h"
#include "traces/RangeView.h"
#include "ui/ChannelLayout.h"

#include <algorithm>

#include <array>

namespace zl {

// Four real channel windows for tests and benchmarks, created on `loop`
// with `rangeOwner` as the owner of their ranges (the scanner, or null).
class FakeMainWindowChannels final : public IMainWindowChannels {
public:
    explicit FakeMainWindowChannels(MainLoop& loop, TFObject* rangeOwner = nullptr)
    {
        for (auto& view : views_)
            view = CreateOwned<TRangeView>(loop, rangeOwner);
    }

    int ChannelCount() const override { return channelCount; }
    TRangeView& GetView(int index) const override
    {
        if (index < 0 || index >= static_cast<int>(views_.size()))
            throw ScpiError(kErrChannelIndex);
        return *views_[static_cast<size_t>(index)];
    }
    int ActiveViewIndex() const override { return activeView; }
    void SetActiveChannel(int index) override
    {
        if (index >= 0 && index < channelCount)
            activeView = index;
    }

    int ChannelLayout() const override { return channelLayout; }
    void SetChannelLayout(int layout) override
    {
        channelLayout = std::clamp(layout, 0, kChannelLayouts - 1);
        SetChannelCount(channelCount);
    }
    void SetChannelCount(int count) override
    {
        channelCount = std::clamp(count, 1, ChannelLimit());
        activeView = std::min(activeView, channelCount - 1);
    }
    int ChannelLimit() const override { return ChannelLimitOf(channelLayout); }

    int channelCount = 1;
    int activeView = 0;
    int channelLayout = 0;

private:
    std::array<FOwned<TRangeView>, 4> views_;
};

} // namespace zl
