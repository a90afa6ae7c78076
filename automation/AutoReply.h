#pragma once

#include "automation/AutoValue.h"

#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zl {

struct TTypedValue {
    TAutoType Type = TAutoType::Int32;
    TAutoValue Value;
};

// The answer to one bus request.
struct TAutoReply {
    enum class Kind : uint8_t {
        Empty,      // success without a result
        Value,      // success with one result
        Variant,    // success with one result wrapped in a variant (a property's value)
        Properties, // success with a map of property names to values
        Error,
    };
    Kind kind = Kind::Empty;
    TTypedValue value;
    std::vector<std::pair<std::string, TTypedValue>> properties;
    std::string errorName;
    std::string errorText;

    bool Ok() const { return kind != Kind::Error; }

    static TAutoReply Empty() { return {}; }
    static TAutoReply Of(TAutoType type, TAutoValue value, Kind kind = Kind::Value);
    static TAutoReply Error(std::string name, std::string text);
    // The error convention of the tree: AbortError with its number,
    // TArgumentError as invalid arguments, anything else as number 0 with
    // its message.
    static TAutoReply FromException(std::exception_ptr error);
};

// Runs exactly once with the answer.
using TReplyFn = std::function<void(TAutoReply)>;

// Names of the standard D-Bus errors the server answers with.
namespace bus_error {
inline constexpr const char* kUnknownObject = "org.freedesktop.DBus.Error.UnknownObject";
inline constexpr const char* kUnknownInterface = "org.freedesktop.DBus.Error.UnknownInterface";
inline constexpr const char* kUnknownMethod = "org.freedesktop.DBus.Error.UnknownMethod";
inline constexpr const char* kUnknownProperty = "org.freedesktop.DBus.Error.UnknownProperty";
inline constexpr const char* kPropertyReadOnly = "org.freedesktop.DBus.Error.PropertyReadOnly";
inline constexpr const char* kInvalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";
inline constexpr const char* kNotSupported = "org.freedesktop.DBus.Error.NotSupported";
inline constexpr const char* kAccessDenied = "org.freedesktop.DBus.Error.AccessDenied";
} // namespace bus_error

} // namespace zl
