#include "automation/MainFrmChannels.h"

#include "model/Range.h"
#include "model/TextRoutines.h"
#include "platform/Folders.h"
#include "traces/RangeView.h"
#include "ui/MainFrm.h"

namespace zl {

int TMainFrmChannels::ChannelCount() const { return frm_.ChannelCount; }

TRangeView& TMainFrmChannels::GetView(int index) const { return *frm_.GetView(index); }

int TMainFrmChannels::ActiveViewIndex() const { return frm_.ActiveViewIndex; }

void TMainFrmChannels::SetActiveChannel(int index) { frm_.SetActiveChannel(index); }

void TMainFrmChannels::SaveState(const std::string& fileName) { frm_.SaveState(fileName); }

void TMainFrmChannels::RecallState(const std::string& fileName) { frm_.RecallState(fileName); }

std::string TMainFrmChannels::GetSaveTypeText() const { return frm_.GetSaveTypeText(); }

void TMainFrmChannels::SetSaveTypeText(std::string_view text) { frm_.SetSaveTypeText(text); }

void TMainFrmChannels::Preset() { frm_.Preset(); }

int TMainFrmChannels::TouchstoneType() const { return frm_.TouchType; }

int TMainFrmChannels::TouchstoneFormat() const { return frm_.TouchFormat; }

int TMainFrmChannels::TouchstonePort() const { return frm_.S1PPort; }

void TMainFrmChannels::SetTouchstoneType(int type) { frm_.SetTouchstoneType(type); }

void TMainFrmChannels::SetTouchstoneFormat(int format) { frm_.SetTouchstoneFormat(format); }

void TMainFrmChannels::SetTouchstonePort(int index) { frm_.S1PPort = index; }

void TMainFrmChannels::SaveTouchstone(const std::string& fileName)
{
    std::string name = fileName;
    DefaultFileExt(name, frm_.TouchType == 1 ? ".s2p" : ".s1p");
    if (!HasFolder(name))
        name = DataSubfolder("Touchstone", true) + name;
    frm_.ActiveView()->Range().ExportTouchstone(name, frm_.TouchType, frm_.TouchFormat, frm_.S1PPort);
}

void TMainFrmChannels::SavePicture(const std::string& fileName) { frm_.SavePicture(fileName); }

} // namespace zl
