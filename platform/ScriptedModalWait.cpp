/*
 * Runs a modal wait on the manual loop. Execute pumps until End, the scripted cancel or the
 * give-up time sets a result, looked at in that order before each step. The cancel time and the
 * hook serve one Execute and are then used up.
 */
#include "platform/ScriptedModalWait.h"

#include <utility>

namespace zl {

ModalResult ScriptedModalWait::Execute(const std::string& caption)
{
    // As the real window: a modal loop cannot run inside itself.
    if (running_) {
        ++recursions;
        return ModalResult::Abort;
    }
    captions.push_back(caption);
    running_ = true;
    // Cleared before the hook runs, so an End called from the hook counts and the loop is not
    // entered.
    result_.reset();
    int64_t start = loop_.Clock().SteadyMs();
    std::optional<int64_t> cancelAt;
    if (cancelAfterMs)
        cancelAt = start + *cancelAfterMs;
    cancelAfterMs.reset();
    if (auto during = std::exchange(onNextExecute, nullptr))
        during();
    while (!result_) {
        int64_t now = loop_.Clock().SteadyMs();
        if (cancelAt && now >= *cancelAt) {
            result_ = ModalResult::Cancel;
            break;
        }
        if (now - start >= giveUpAfterMs) {
            result_ = ModalResult::Abort;
            break;
        }
        if (threaded && !loop_.PumpOnce())
            loop_.WaitForPost(5);
        loop_.PumpFor(20);
    }
    running_ = false;
    return *result_;
}

void ScriptedModalWait::End(ModalResult result)
{
    // The first result stands.
    if (running_ && !result_)
        result_ = result;
}

void ScriptedModalWait::SetProgress(int position, int maximum)
{
    lastPosition = position;
    lastMaximum = maximum;
}

} // namespace zl
