#pragma once

#include "platform/ManualLoop.h"
#include "platform/ModalWait.h"

#include <functional>
#include <optional>
#include <vector>

namespace zl {

// The modal wait of tests: pumps the manual loop in 20 ms steps of its clock
// until End is called, or until a scripted cancel time passes.
class ScriptedModalWait final : public ModalWait {
public:
    explicit ScriptedModalWait(ManualLoop& loop) : loop_(loop) {}

    ModalResult Execute(const std::string& caption) override;
    void End(ModalResult result) override;
    void SetProgress(int position, int maximum) override;
    bool Running() const override { return running_; }

    // The user presses Esc after this much loop time (ms) in the next Execute.
    std::optional<int64_t> cancelAfterMs;
    // Runs once, as the next Execute begins with the window up: what the
    // user (or a bus client) does while the work runs, whatever the speed
    // of the threads that do it.
    std::function<void()> onNextExecute;
    // Loop time after which a wait that never ends counts as aborted.
    int64_t giveUpAfterMs = 600000;
    // Pump with real waits for work posted by other threads.
    bool threaded = false;

    std::vector<std::string> captions;
    // Executes refused because the wait was running already.
    int recursions = 0;
    int lastPosition = 0;
    int lastMaximum = 0;

private:
    ManualLoop& loop_;
    bool running_ = false;
    std::optional<ModalResult> result_;
};

} // namespace zl
