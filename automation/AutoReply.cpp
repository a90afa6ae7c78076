/*
 * Builds the replies that go back over the bus, and translates exceptions into error replies so
 * that callers need only one catch-all block.
 */
#include "automation/AutoReply.h"

#include "automation/AutoErrors.h"
#include "calibration/SweepHold.h"

namespace zl {

TAutoReply TAutoReply::Of(TAutoType type, TAutoValue value, Kind kind)
{
    TAutoReply reply;
    reply.kind = kind;
    reply.value = {type, std::move(value)};
    return reply;
}

TAutoReply TAutoReply::Error(std::string name, std::string text)
{
    TAutoReply reply;
    reply.kind = Kind::Error;
    reply.errorName = std::move(name);
    reply.errorText = std::move(text);
    return reply;
}

// Needs a non-null pointer, since rethrowing a null exception_ptr is undefined.
TAutoReply TAutoReply::FromException(std::exception_ptr error)
{
    try {
        // The first matching handler wins, so a handler for a derived exception type must stand
        // above the one for its base.
        std::rethrow_exception(error);
    } catch (const AbortError& e) {
        return Error(BusErrorName(e.code()), e.text());
    } catch (const SweepInUse& e) {
        // A held sweep is reported as error 200, with the holder's message after "Execution error.
        // ".
        const AbortError refusal = ExecutionError(e.English());
        return Error(BusErrorName(refusal.code()), refusal.text());
    } catch (const TArgumentError& e) {
        return Error(bus_error::kInvalidArgs, e.what());
    } catch (const FileTooLargeError& e) {
        // The message names the file and the bound.
        return Error(BusErrorName(kErrTooMuchData), e.English());
    } catch (const BilingualError& e) {
        // Clients read the texts in English whatever the window speaks.
        return Error(BusErrorName(0), e.English());
    } catch (const std::exception& e) {
        return Error(BusErrorName(0), e.what());
    } catch (...) {
        return Error(BusErrorName(0), "");
    }
}

} // namespace zl
