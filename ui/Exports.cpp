// The main window's exports: pictures of the graph area.
#include "ui/MainFrm.h"

#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/Folders.h"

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
    const std::string path = HasFolder(fileName) ? fileName : DataSubfolder("Image", true) + fileName;
    const TPictureFormat format = IsPngName(path) ? TPictureFormat::Png : TPictureFormat::Bmp;
    const std::string bytes = view_ ? view_->EncodePicture(bitmap, format) : std::string{};
    if (bytes.empty())
        throw FileError(path, "Cannot encode the picture");
    WriteFileAtomic(path, bytes);
    return path;
}

} // namespace zl
