#pragma once

namespace zl {

// The hourglass the program shows while it works without taking input. The
// GUI installs one that sets the application's cursor; tests install one
// that records.
class IBusyCursor {
public:
    virtual ~IBusyCursor() = default;
    virtual void Show() = 0;
    virtual void Restore() = 0;
};

// Not owned; null shows nothing. Main thread only, as the scopes are.
void SetBusyCursor(IBusyCursor* cursor);

// Shows the hourglass for its lifetime, however the work ends. Nested scopes
// show it once, with the outermost, and restore it once.
class BusyCursorScope {
public:
    BusyCursorScope();
    ~BusyCursorScope();
    BusyCursorScope(const BusyCursorScope&) = delete;
    BusyCursorScope& operator=(const BusyCursorScope&) = delete;
};

} // namespace zl
