#pragma once

#include "platform/Errors.h"

#include <string>
#include <string_view>

namespace zl {

// The SCPI error numbers of the automation tree. A member reports an error
// by throwing AbortError with the number and its text; the bus answers with
// an error named BusErrorName(number) whose message is the text.
inline constexpr int kErrHeaderSuffix = 114;     // "Header suffix out of range"
inline constexpr int kErrExecution = 200;        // "Execution error"
inline constexpr int kErrChannelIndex = 201;     // "Channel index out of range"
inline constexpr int kErrTraceIndex = 202;       // "Trace index out of range"
inline constexpr int kErrMarkerIndex = 203;      // "Marker index out of range"
inline constexpr int kErrMarkerNotActive = 204;  // "Marker not active"
inline constexpr int kErrSweepType = 206;        // "Invalid sweep type specifier"
inline constexpr int kErrInitIgnored = 213;      // "Init ignored"
inline constexpr int kErrLimitData = 214;        // "Invalid limit data"
inline constexpr int kErrSegmentData = 215;      // "Invalid segment data"
inline constexpr int kErrParameter = 220;        // "Parameter error"
inline constexpr int kErrDataOutOfRange = 222;   // "Data out of range"
inline constexpr int kErrTooMuchData = 223;      // "Too much data": a file past what its reader takes
inline constexpr int kErrIllegalParameter = 224; // "Illegal parameter value"
inline constexpr int kErrFileName = 257;         // "File name error"

// The text of a number that has one text (205 and 211 have two: their
// raisers give the text). Empty for numbers not in the table.
std::string_view ScpiErrorText(int code);

// AbortError with the number and its text.
AbortError ScpiError(int code);
// Error 200 that says why: "Execution error. " followed by `reason`.
AbortError ExecutionError(const std::string& reason);
inline AbortError DataOutOfRange() { return ScpiError(kErrDataOutOfRange); }

// "org.zl2650.Error.SCPI" followed by the number (0 for a negative one,
// which cannot stand in an error name).
std::string BusErrorName(int code);

} // namespace zl
