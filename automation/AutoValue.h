#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zl {

// The types a member of the automation tree takes or gives, with their
// D-Bus signatures.
enum class TAutoType : uint8_t {
    Int32,      // "i"
    Double,     // "d"
    Bool,       // "b"
    Text,       // "s"
    Numbers,    // "ad": every array of the tree
    IntPair,    // "ai": a receiving and a source port
    ObjectPath, // "o"
    TextPorts,  // "(sii)": a method keyword with its two ports
};

std::string_view Signature(TAutoType type);

// The method keyword of a trace with its receiving and source port.
struct TTextPorts {
    std::string Text;
    int32_t Receiver = 0;
    int32_t Source = 0;
    bool operator==(const TTextPorts&) const = default;
};

// An object path given back by a member.
struct TObjectPath {
    std::string Path;
    bool operator==(const TObjectPath&) const = default;
};

// A value crossing the bus. Incoming values keep what the client sent (any
// integer type arrives as int64_t, any numeric array as doubles); members
// convert them with the Read... helpers below. Nothing marks a value the
// bus adapter could not map.
using TAutoValue =
    std::variant<std::monostate, bool, int64_t, double, std::string, std::vector<double>, TObjectPath, TTextPorts>;

// A value of the wrong kind for the member (a text where a number belongs):
// the bus answers with its invalid-arguments error, not a SCPI error.
class TArgumentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Conversions of incoming values. Numbers of any kind convert to each other;
// texts and arrays convert to nothing else (TArgumentError).
//  - integers: doubles rounded half away from zero, saturating at the
//    32-bit limits;
//  - booleans: any non-zero number is true.
int32_t ReadInt32(const TAutoValue& value);
double ReadDouble(const TAutoValue& value);
bool ReadBool(const TAutoValue& value);
std::string ReadText(const TAutoValue& value);
// The elements of an array; nothing for a value that is not an array.
const std::vector<double>* ReadNumbers(const TAutoValue& value);
// Doubles that round to integers for the integer fields of arrays.
int32_t ElementToInt32(double element);

// Every argument of every member, read or not: a number of any kind where
// the member declares a number, a text where it declares text; anything
// else throws TArgumentError. An array's shape is left to its member, which
// answers its own error for another one.
void RequireDeclaredType(const TAutoValue& value, TAutoType type);
// For a member that takes an array and leaves it unread: TArgumentError
// for anything but an array.
void RequireNumbers(const TAutoValue& value);

// Throws AbortError 222 "Data out of range" when a double, or an element of
// an array, is NaN or infinite: such values never reach the model.
void RefuseNonFinite(const TAutoValue& value);

} // namespace zl
