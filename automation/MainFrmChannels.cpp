/*
 * Passes the automation tree's channel, file, preset and print requests straight to the main
 * window held in frm_. Nothing is kept here, so a read gives what the window holds at that moment.
 * Simple options are read from the window's fields, while changes go through its methods, apart
 * from the one-port parameter, which is a plain assignment.
 */
#include "automation/MainFrmChannels.h"

#include "model/Range.h"
#include "traces/RangeView.h"
#include "ui/MainFrm.h"

namespace zl {

int TMainFrmChannels::ChannelCount() const { return frm_.ChannelCount; }

// The pointer is dereferenced without a test, so the interface's rule for a bad index, AbortError
// 201, depends on the window's GetView throwing instead of returning null.
TRangeView& TMainFrmChannels::GetView(int index) const { return *frm_.GetView(index); }

int TMainFrmChannels::ActiveViewIndex() const { return frm_.ActiveViewIndex; }

void TMainFrmChannels::SetActiveChannel(int index) { frm_.SetActiveChannel(index); }

int TMainFrmChannels::ChannelLayout() const { return frm_.ChannelLayout; }

void TMainFrmChannels::SetChannelLayout(int layout) { frm_.SetChannelLayout(layout); }

void TMainFrmChannels::SetChannelCount(int count) { frm_.SetChannelCount(count); }

int TMainFrmChannels::ChannelLimit() const { return frm_.ChannelLimit(); }
void TMainFrmChannels::SaveState(const std::string& fileName) { frm_.SaveState(fileName); }

void TMainFrmChannels::RecallState(const std::string& fileName) { frm_.RecallState(fileName); }

std::string TMainFrmChannels::GetSaveTypeText() const { return frm_.GetSaveTypeText(); }

void TMainFrmChannels::SetSaveTypeText(std::string_view text) { frm_.SetSaveTypeText(text); }

void TMainFrmChannels::Preset() { frm_.Preset(); }

// The Touchstone store command reads this to choose the file extension before it calls
// SaveTouchstone.
int TMainFrmChannels::TouchstoneType() const { return frm_.TouchType; }

int TMainFrmChannels::TouchstoneFormat() const { return frm_.TouchFormat; }

int TMainFrmChannels::TouchstonePort() const { return frm_.S1PPort; }

void TMainFrmChannels::SetTouchstoneType(int type) { frm_.SetTouchstoneType(type); }

void TMainFrmChannels::SetTouchstoneFormat(int format) { frm_.SetTouchstoneFormat(format); }

// Assigned with no range test; the index counts from 0, and the S1P node adds 1 when it reads it
// back.
void TMainFrmChannels::SetTouchstonePort(int index) { frm_.S1PPort = index; }

void TMainFrmChannels::SaveTouchstone(const std::string& fileName) { frm_.SaveTouchstone(fileName); }

void TMainFrmChannels::SavePicture(const std::string& fileName) { frm_.SavePicture(fileName); }
std::string TMainFrmChannels::GetPrintImageText() const { return frm_.GetPrintImageText(); }

void TMainFrmChannels::SetPrintImageText(std::string_view text) { frm_.SetPrintImageText(text); }

std::string TMainFrmChannels::GetPrintColorText() const { return frm_.GetPrintColorText(); }

void TMainFrmChannels::SetPrintColorText(std::string_view text) { frm_.SetPrintColorText(text); }

bool TMainFrmChannels::GetPrintTime() const { return frm_.PrintTime; }

void TMainFrmChannels::SetPrintTime(bool on) { frm_.SetPrintTime(on); }

void TMainFrmChannels::PrintNow() { frm_.PrintEmbedded(true); }

// The window must already have its loop, since the reference is formed from the pointer without a
// test.
MainLoop& TMainFrmChannels::Loop() { return *frm_.Loop(); }

} // namespace zl
