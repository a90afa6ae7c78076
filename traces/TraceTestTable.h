#pragma once

#include "model/FObject.h"

namespace zl {

class TMeasurement;

// A table its owning trace is tested against (the limit and ripple lines):
// edits test and notify at once, or once for a whole batch of them.
class TTraceTestTable : public TFObject {
public:
    using TFObject::TFObject;

    // Between these, setters and table edits neither test nor notify; the
    // end runs the test once when a setter asked for it, and notifies once
    // when anything changed. For a whole table replaced at once.
    void BeginUpdate() { ++updating_; }
    void EndUpdate();

protected:
    TMeasurement* Trace() const;
    // Test, then repaint and the channel's change event.
    void Changed();
    void NotifyChanged();

private:
    virtual void RunTest() = 0;

    int updating_ = 0;
    bool pendingTest_ = false;
    bool pendingNotify_ = false;
};

} // namespace zl
