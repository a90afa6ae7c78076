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
    std::string GetPrintImageText() const override;
    void SetPrintImageText(std::string_view text) override;
    std::string GetPrintColorText() const override;
    void SetPrintColorText(std::string_view text) override;
    bool GetPrintTime() const override;
    void SetPrintTime(bool on) override;
    void PrintNow() override;
    void Preset() override;
    MainLoop& Loop() override;

private:
    TMainFrm& frm_;
};

} // namespace zl
