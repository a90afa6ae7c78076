/*
 * Turns SCPI error numbers into texts, exceptions and bus error names. ScpiError and
 * ExecutionError both take their wording from ScpiErrorText, so a text is changed in one place.
 */
#include "automation/AutoErrors.h"

#include "platform/NumberText.h"

namespace zl {

std::string_view ScpiErrorText(int code)
{
    switch (code) {
    case kErrHeaderSuffix: return "Header suffix out of range";
    case kErrExecution: return "Execution error";
    case kErrChannelIndex: return "Channel index out of range";
    case kErrTraceIndex: return "Trace index out of range";
    case kErrMarkerIndex: return "Marker index out of range";
    case kErrMarkerNotActive: return "Marker not active";
    case kErrSweepType: return "Invalid sweep type specifier";
    case kErrInitIgnored: return "Init ignored";
    case kErrLimitData: return "Invalid limit data";
    case kErrSegmentData: return "Invalid segment data";
    case kErrParameter: return "Parameter error";
    case kErrDataOutOfRange: return "Data out of range";
    case kErrTooMuchData: return "Too much data";
    case kErrIllegalParameter: return "Illegal parameter value";
    case kErrFileName: return "File name error";
    default: return "";
    }
}

// A number outside the table still makes an error, but with an empty text.
AbortError ScpiError(int code) { return AbortError(code, std::string(ScpiErrorText(code))); }

AbortError ExecutionError(const std::string& reason)
{
    // The reason "No data" gives number 200 with the text "Execution error. No data".
    return AbortError(kErrExecution, std::string(ScpiErrorText(kErrExecution)) + ". " + reason);
}

// 222 makes the name end in SCPI222, and -5 makes it end in SCPI0.
std::string BusErrorName(int code) { return "org.zl2650.Error.SCPI" + FormatInt(code < 0 ? 0 : code); }

} // namespace zl
