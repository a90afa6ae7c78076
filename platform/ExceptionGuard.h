#pragma once

#include <functional>
#include <string>

namespace zl {

// Runs event-loop work so that no exception unwinds through the GUI's event
// loop: an AbortError is dropped (the request was refused, nothing to show),
// any other exception goes to the installed reporter (the GUI's error box).
using ExceptionReporter = std::function<void(const std::string& message)>;

void SetExceptionReporter(ExceptionReporter reporter);
void RunGuarded(const std::function<void()>& work);

// A failure on standard error, every line of it under the program's name
// (as where no reporter is installed).
void WriteToStandardError(const std::string& message);

} // namespace zl
