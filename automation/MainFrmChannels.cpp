#include "automation/MainFrmChannels.h"

#include "ui/MainFrm.h"

namespace zl {

int TMainFrmChannels::ChannelCount() const { return frm_.ChannelCount; }

TRangeView& TMainFrmChannels::GetView(int index) const { return *frm_.GetView(index); }

int TMainFrmChannels::ActiveViewIndex() const { return frm_.ActiveViewIndex; }

void TMainFrmChannels::SetActiveChannel(int index) { frm_.SetActiveChannel(index); }

int TMainFrmChannels::ChannelLayout() const { return frm_.ChannelLayout; }

void TMainFrmChannels::SetChannelLayout(int layout) { frm_.SetChannelLayout(layout); }

void TMainFrmChannels::SetChannelCount(int count) { frm_.SetChannelCount(count); }

int TMainFrmChannels::ChannelLimit() const { return frm_.ChannelLimit(); }
std::string TMainFrmChannels::GetPrintImageText() const { return frm_.GetPrintImageText(); }

void TMainFrmChannels::SetPrintImageText(std::string_view text) { frm_.SetPrintImageText(text); }

std::string TMainFrmChannels::GetPrintColorText() const { return frm_.GetPrintColorText(); }

void TMainFrmChannels::SetPrintColorText(std::string_view text) { frm_.SetPrintColorText(text); }

bool TMainFrmChannels::GetPrintTime() const { return frm_.PrintTime; }

void TMainFrmChannels::SetPrintTime(bool on) { frm_.SetPrintTime(on); }

void TMainFrmChannels::PrintNow() { frm_.PrintEmbedded(true); }

void TMainFrmChannels::Preset() { frm_.Preset(); }

MainLoop& TMainFrmChannels::Loop() { return *frm_.Loop(); }

} // namespace zl
