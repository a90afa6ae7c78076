#include "automation/MainFrmChannels.h"

#include "ui/MainFrm.h"

namespace zl {

int TMainFrmChannels::ChannelCount() const { return frm_.ChannelCount; }

TRangeView& TMainFrmChannels::GetView(int index) const { return *frm_.GetView(index); }

int TMainFrmChannels::ActiveViewIndex() const { return frm_.ActiveViewIndex; }

void TMainFrmChannels::SetActiveChannel(int index) { frm_.SetActiveChannel(index); }

} // namespace zl
