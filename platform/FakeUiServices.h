#pragma once

#include "platform/UiServices.h"

#include <deque>
#include <functional>

namespace zl {

// Scripted stand-in for dialogs: answers come from queues (defaults when a
// queue is empty), and every text shown is recorded.
class FakeUiServices final : public UiServices {
public:
    struct Shown {
        std::string kind; // "inform", "error", "open", "save", "color", "shell", "clipboard"
        std::string text;
    };

    void Inform(const std::string& text) override;
    void Error(const std::string& text) override;
    MessageButton ShowMessage(const MessageBoxRequest& request) override;
    std::optional<std::string> OpenFile(const FileDialogRequest& request) override;
    std::optional<std::string> SaveFile(const FileDialogRequest& request) override;
    std::optional<TColor> ChooseColor(TColor initial) override;
    bool OpenWithApplication(const std::string& path) override;
    void CopyImage(const ClipboardImage& image) override;

    std::deque<std::optional<std::string>> fileAnswers; // default: cancelled
    std::deque<std::optional<TColor>> colorAnswers;     // default: cancelled
    std::deque<MessageButton> messageAnswers;           // default: the box's first button
    std::vector<MessageBoxRequest> messages;            // also recorded in `shown` as "message"
    // Runs while a message box is up, as the user's loop would (once per box).
    std::function<void(const MessageBoxRequest&)> onMessage;
    std::vector<Shown> shown;
    std::vector<FileDialogRequest> fileRequests;
    std::vector<ClipboardImage> clipboard;
    std::vector<TColor> colorInitials; // what each colour dialog opened with
};

} // namespace zl
