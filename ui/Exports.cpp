// The main window's exports: Touchstone files of the active channel, the
// active trace as CSV, pictures of the graph area.
#include "ui/MainFrm.h"

#include "model/Range.h"
#include "model/TextRoutines.h"
#include "model/TouchstoneTexts.h"
#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/Folders.h"
#include "platform/UiServices.h"
#include "traces/Measurement.h"

#include <cctype>

namespace zl {

namespace {

// ".png" in any letter case ends the name's file part.
bool IsPngName(std::string_view path)
{
    constexpr std::string_view png = ".png";
    const size_t slash = path.rfind('/');
    const std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (file.size() < png.size())
        return false;
    const std::string_view tail = file.substr(file.size() - png.size());
    for (size_t i = 0; i < png.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(tail[i])) != png[i])
            return false;
    return true;
}

} // namespace

std::string TMainFrm::SaveTouchstone(const std::string& fileName)
{
    TRange* range = ActiveRange();
    if (!range)
        throw AbortError(0, "The channel windows do not exist");
    // A type the export refuses names no file.
    range->CheckTouchstoneExport(TouchType, TouchFormat, S1PPort);
    const std::string path = DataFilePathToWrite(fileName, "Touchstone", TouchstoneExtension(TouchType));
    // The writer replaces the file in one piece: a failure keeps the old one.
    range->ExportTouchstone(path, TouchType, TouchFormat, S1PPort);
    return path;
}

void TMainFrm::btTouchTypeSxPClick(int tag)
{
    SetTouchstoneType(tag);
    keyView_->ShowPage("bbSaveAsS2P");
}

void TMainFrm::btTouchFormatClick(int tag)
{
    SetTouchstoneFormat(tag);
    keyView_->ShowPage("bbSaveAsS2P");
}

void TMainFrm::btSaveS2PFileClick()
{
    TRange* range = ActiveRange();
    if (!Ui || !range)
        return;
    try {
        // Refused before a name is asked for: the dialog offers no file of a
        // type the export would not write.
        range->CheckTouchstoneExport(TouchType, TouchFormat, S1PPort);
        FileDialogRequest request;
        request.folder = DataSubfolder("Touchstone", true);
        request.filters = {TouchType == 0 ? FileFilter{"1-Port Touchstone files (*.s1p)", "*.s1p"}
                                          : FileFilter{"2-Port Touchstone files (*.s2p)", "*.s2p"},
                           {"All files (*.*)", "*"}};
        request.defaultExtension = TouchstoneExtension(TouchType);
        const auto name = Ui->SaveFile(request);
        if (!name)
            return;
        range->ExportTouchstone(*name, TouchType, TouchFormat, S1PPort);
    } catch (const AbortError& refused) {
        // A key would drop the refusal in silence: say why nothing was written.
        Ui->Error(refused.text());
    }
}

void TMainFrm::btSaveTraceClick()
{
    TMeasurement* trace = ActiveTrace();
    if (!Ui || !trace)
        return;
    FileDialogRequest request;
    request.folder = DataSubfolder("CSV", true);
    request.filters = {{"CSV files (*.csv)", "*.csv"}, {"All files (*.*)", "*"}};
    request.defaultExtension = ".csv";
    if (const auto name = Ui->SaveFile(request))
        trace->SaveToCsv(*name);
}

std::string TMainFrm::SavePicture(const std::string& fileName)
{
    if (!view_)
        throw FileError(fileName, "No window to take the picture of");
    const TRect area = view_->GraphClientRect();
    TBitmap bitmap(area.Width(), area.Height());
    view_->PaintGraphArea(bitmap, 0, 0);
    return SaveBitmap(fileName, bitmap);
}

std::string TMainFrm::SaveBitmap(const std::string& fileName, const TBitmap& bitmap)
{
    const std::string path = DataFilePathToWrite(fileName, "Image", "");
    const TPictureFormat format = IsPngName(path) ? TPictureFormat::Png : TPictureFormat::Bmp;
    const std::string bytes = view_ ? view_->EncodePicture(bitmap, format) : std::string{};
    if (bytes.empty())
        throw FileError(path, "Cannot encode the picture", "Не удаётся закодировать изображение");
    WriteFileAtomic(path, bytes);
    return path;
}

} // namespace zl
