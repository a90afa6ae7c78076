#pragma once

#include "automation/MainWindowChannels.h"

namespace zl {

class TMainFrm;

// The main window's channels for the automation tree.
class TMainFrmChannels final : public IMainWindowChannels {
public:
    explicit TMainFrmChannels(TMainFrm& frm) : frm_(frm) {}

    int ChannelCount() const override;
    TRangeView& GetView(int index) const override;
    int ActiveViewIndex() const override;
    void SetActiveChannel(int index) override;
    int ChannelLayout() const override;
    void SetChannelLayout(int layout) override;
    void SetChannelCount(int count) override;
    int ChannelLimit() const override;

private:
    TMainFrm& frm_;
};

} // namespace zl
