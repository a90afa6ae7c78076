/*
 * Answers dialogs from scripted queues, front first, and records each call before answering it, so
 * the record keeps the order of the calls. Open and save dialogs share one answer queue and one
 * request list, so a script must queue their answers in the order the dialogs will come.
 */
#include "platform/FakeUiServices.h"

namespace zl {

namespace {
// An answer is used up by the call that takes it; the fallback can be given any number of times.
template <typename T, typename D>
T Next(std::deque<T>& queue, D fallback)
{
    if (queue.empty())
        return fallback;
    T value = queue.front();
    queue.pop_front();
    return value;
}
} // namespace

void FakeUiServices::Inform(const std::string& text) { shown.push_back({"inform", text}); }

void FakeUiServices::Error(const std::string& text) { shown.push_back({"error", text}); }

MessageButton FakeUiServices::ShowMessage(const MessageBoxRequest& request)
{
    shown.push_back({"message", request.text});
    messages.push_back(request);
    // Runs before the answer is taken, so the hook can still queue the answer to this very box.
    if (onMessage)
        onMessage(request);
    const MessageButton first = request.buttons.empty() ? MessageButton::Ok : request.buttons.front();
    return Next(messageAnswers, first);
}

std::optional<std::string> FakeUiServices::OpenFile(const FileDialogRequest& request)
{
    shown.push_back({"open", request.title});
    fileRequests.push_back(request);
    return Next(fileAnswers, std::optional<std::string>{});
}

std::optional<std::string> FakeUiServices::SaveFile(const FileDialogRequest& request)
{
    shown.push_back({"save", request.title});
    fileRequests.push_back(request);
    return Next(fileAnswers, std::optional<std::string>{});
}

std::optional<TColor> FakeUiServices::ChooseColor(TColor initial)
{
    shown.push_back({"color", {}});
    colorInitials.push_back(initial);
    return Next(colorAnswers, std::optional<TColor>{});
}

bool FakeUiServices::OpenWithApplication(const std::string& path)
{
    shown.push_back({"shell", path});
    return true;
}

void FakeUiServices::CopyImage(const ClipboardImage& image)
{
    shown.push_back({"clipboard", {}});
    clipboard.push_back(image);
}

} // namespace zl
