/*
 * Runs work and catches what it throws, passing the message to the installed reporter or, with
 * none, to standard error.
 */
#include "platform/ExceptionGuard.h"

#include "platform/Errors.h"

#include <cstdio>
#include <exception>

namespace zl {

namespace {
// A local static is built on first use, so start-up code elsewhere can set a reporter whatever the
// order of static construction.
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
        WriteToStandardError(message);
}
} // namespace

void WriteToStandardError(const std::string& message)
{
    std::string text;
    // "a\nb" gives two prefixed lines; an empty message still gives one line, the prefix alone.
    for (size_t from = 0;;) {
        const size_t end = message.find('\n', from);
        text += "zl2650: ";
        text.append(message, from, end == std::string::npos ? std::string::npos : end - from);
        text += '\n';
        if (end == std::string::npos)
            break;
        from = end + 1;
    }
    // In one piece, so that another thread's line cannot come between.
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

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
        // A thrown value outside std::exception carries no text to pass on.
        Report("");
    }
}

} // namespace zl
