/*
 * Lets automation nodes drive the real main window through the IMainWindowChannels interface,
 * without depending on TMainFrm. The adapter holds nothing but a reference to the window, and each
 * override is a call or field access on it.
 */
#pragma once

#include "automation/MainWindowChannels.h"

namespace zl {

// A forward declaration is enough while the header only holds a reference; code that uses the
// window's members needs ui/MainFrm.h.
class TMainFrm;

// The main window's channels for the automation tree.
class TMainFrmChannels final : public IMainWindowChannels {
public:
    // Binding the reference is all that happens here; the window is not touched until a member is
    // called.
    explicit TMainFrmChannels(TMainFrm& frm) : frm_(frm) {}

    int ChannelCount() const override;
    TRangeView& GetView(int index) const override;
    int ActiveViewIndex() const override;
    void SetActiveChannel(int index) override;
    int ChannelLayout() const override;
    void SetChannelLayout(int layout) override;
    void SetChannelCount(int count) override;
    int ChannelLimit() const override;
    void SaveState(const std::string& fileName) override;
    void RecallState(const std::string& fileName) override;
    std::string GetSaveTypeText() const override;
    void SetSaveTypeText(std::string_view text) override;
    void Preset() override;
    int TouchstoneType() const override;
    int TouchstoneFormat() const override;
    int TouchstonePort() const override;
    void SetTouchstoneType(int type) override;
    void SetTouchstoneFormat(int format) override;
    void SetTouchstonePort(int index) override;
    void SaveTouchstone(const std::string& fileName) override;
    void SavePicture(const std::string& fileName) override;
    std::string GetPrintImageText() const override;
    void SetPrintImageText(std::string_view text) override;
    std::string GetPrintColorText() const override;
    void SetPrintColorText(std::string_view text) override;
    bool GetPrintTime() const override;
    void SetPrintTime(bool on) override;
    void PrintNow() override;
    MainLoop& Loop() override;

private:
    // Not owned: the window must outlive this adapter, and the reference cannot be pointed at
    // another window later.
    TMainFrm& frm_;
};

} // namespace zl
