#pragma once

#include <string>

namespace zl {

enum class ModalResult { Ok, Cancel, Abort };

// A modal progress window: Execute shows it and runs a nested event loop
// until End is called (the procedure's sweep finished, the link was lost) or
// the user cancels with Esc.
class ModalWait {
public:
    virtual ~ModalWait() = default;
    virtual ModalResult Execute(const std::string& caption) = 0;
    virtual void End(ModalResult result) = 0;
    virtual void SetProgress(int position, int maximum) = 0;
    virtual bool Running() const = 0;
};

// The application's progress window; set by start-up, not owned.
extern ModalWait* WaitFrm;

} // namespace zl
