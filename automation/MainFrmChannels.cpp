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

} // namespace zl
