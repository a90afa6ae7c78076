#include "platform/ExceptionGuard.h"

#include "platform/Errors.h"

#include <cstdio>
#include <exception>

namespace zl {

namespace {
ExceptionReporter& Reporter()
{
    static ExceptionReporter reporter;
    return reporter;
}

void Report(const std::string& message)
{
    if (Reporter())
        Reporter()(message);
    else
        std::fprintf(stderr, "zl2650: %s\n", message.c_str());
}
} // namespace

void SetExceptionReporter(ExceptionReporter reporter) { Reporter() = std::move(reporter); }

void RunGuarded(const std::function<void()>& work)
{
    try {
        work();
    } catch (const AbortError&) {
        // A refused request: silent in the GUI by design.
    } catch (const std::exception& e) {
        Report(e.what());
    } catch (...) {
        Report("");
    }
}

} // namespace zl
