#pragma once

#include "platform/Color.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zl {

// "State files (*.cfg)" and its pattern.
struct FileFilter {
    std::string description;
    std::string pattern;
};

struct FileDialogRequest {
    std::string title;
    std::string folder;
    std::string fileName;
    std::vector<FileFilter> filters;
    std::string defaultExtension; // with its dot
};

// A picture handed to the clipboard: RGB32 pixels, rows top first.
struct ClipboardImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

enum class MessageIcon { None, Information, Warning, Error, Question };

// The buttons of a message box; the answer is the one pressed (Escape or a
// closed box gives Cancel, or No when there is no Cancel).
enum class MessageButton { Ok, Cancel, Yes, No };

// A message box with its own caption (an empty one shows no title), icon and
// buttons, the first button being the default.
struct MessageBoxRequest {
    std::string caption;
    std::string text;
    MessageIcon icon = MessageIcon::None;
    std::vector<MessageButton> buttons{MessageButton::Ok};
};

// What core code asks of the user. The GUI implements it with dialogs;
// tests script the answers and read back what was said.
class UiServices {
public:
    virtual ~UiServices() = default;
    virtual void Inform(const std::string& text) = 0;
    virtual void Error(const std::string& text) = 0;
    virtual MessageButton ShowMessage(const MessageBoxRequest& request) = 0;
    virtual std::optional<std::string> OpenFile(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> SaveFile(const FileDialogRequest& request) = 0;
    virtual std::optional<TColor> ChooseColor(TColor initial) = 0;
    // Opens a file with the application the desktop associates with it.
    virtual bool OpenWithApplication(const std::string& path) = 0;
    virtual void CopyImage(const ClipboardImage& image) = 0;
};

} // namespace zl
