/*
 * Converts and checks the values that clients send. The Read functions share AsNumber, which
 * treats booleans, integers and doubles alike as numbers, and report a wrong kind through
 * Mismatch. RequireDeclaredType and RefuseNonFinite return nothing and only throw, so they can
 * screen arguments before a member runs.
 */
#include "automation/AutoValue.h"

#include "automation/AutoErrors.h"
#include "platform/Saturate.h"

#include <cmath>
#include <limits>

namespace zl {

std::string_view Signature(TAutoType type)
{
    switch (type) {
    case TAutoType::Int32: return "i";
    case TAutoType::Double: return "d";
    case TAutoType::Bool: return "b";
    case TAutoType::Text: return "s";
    case TAutoType::Numbers: return "ad";
    case TAutoType::IntPair: return "ai";
    case TAutoType::ObjectPath: return "o";
    case TAutoType::TextPorts: return "(sii)";
    }
    // Reached only by a value outside the enumeration, as the switch covers each named type.
    return "";
}

namespace {

// The value as a double when it is a number of any kind.
bool AsNumber(const TAutoValue& value, double& number)
{
    if (const bool* b = std::get_if<bool>(&value))
        number = *b ? 1.0 : 0.0;
    else if (const int64_t* i = std::get_if<int64_t>(&value))
        number = static_cast<double>(*i);
    else if (const double* d = std::get_if<double>(&value))
        number = *d;
    else
        return false;
    return true;
}

// Being noreturn, it lets ReadText end without a return after the call.
[[noreturn]] void Mismatch(const char* wanted) { throw TArgumentError(std::string("Type mismatch: ") + wanted + " expected"); }

} // namespace

int32_t ElementToInt32(double element) { return SaturateRound(element); }

int32_t ReadInt32(const TAutoValue& value)
{
    // Integers are clamped directly, without a detour through double: 3000000000 becomes
    // 2147483647.
    if (const int64_t* i = std::get_if<int64_t>(&value)) {
        constexpr int64_t lo = std::numeric_limits<int32_t>::min();
        constexpr int64_t hi = std::numeric_limits<int32_t>::max();
        return static_cast<int32_t>(*i < lo ? lo : (*i > hi ? hi : *i));
    }
    double number = 0.0;
    if (!AsNumber(value, number))
        Mismatch("number");
    return ElementToInt32(number);
}

double ReadDouble(const TAutoValue& value)
{
    double number = 0.0;
    if (!AsNumber(value, number))
        Mismatch("number");
    return number;
}

bool ReadBool(const TAutoValue& value)
{
    // Compares the integer itself, so no conversion to double is involved.
    if (const int64_t* i = std::get_if<int64_t>(&value))
        return *i != 0;
    double number = 0.0;
    if (!AsNumber(value, number))
        Mismatch("number");
    return number != 0.0;
}

std::string ReadText(const TAutoValue& value)
{
    if (const std::string* text = std::get_if<std::string>(&value))
        return *text;
    Mismatch("text");
}

// The pointer refers into the value, so it is valid only as long as that value lives and is
// unchanged.
const std::vector<double>* ReadNumbers(const TAutoValue& value) { return std::get_if<std::vector<double>>(&value); }

void RequireDeclaredType(const TAutoValue& value, TAutoType type)
{
    switch (type) {
    case TAutoType::Int32:
    case TAutoType::Double:
    case TAutoType::Bool:
        // Called only for its exception. A number of any kind passes for any of these three types,
        // so an integer 5 is accepted where a boolean is declared.
        ReadDouble(value);
        return;
    case TAutoType::Text:
        ReadText(value);
        return;
    // Arrays, pairs and the remaining types pass unchecked here, whatever the value holds.
    default:
        return;
    }
}

void RequireNumbers(const TAutoValue& value)
{
    if (!ReadNumbers(value))
        Mismatch("array");
}

void RefuseNonFinite(const TAutoValue& value)
{
    if (const double* d = std::get_if<double>(&value); d && !std::isfinite(*d))
        throw DataOutOfRange();
    // Integers, booleans and texts fall through both tests, and an empty array passes.
    if (const std::vector<double>* numbers = ReadNumbers(value))
        for (double element : *numbers)
            if (!std::isfinite(element))
                throw DataOutOfRange();
}

} // namespace zl
