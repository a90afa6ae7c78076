#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zl {

enum class RegistryHive { LocalMachine, CurrentUser };

// The few registry values the program keeps ("Language", "CalKitNumber",
// "Model"), under a key path such as "\Software\zl2650".
class IRegistry {
public:
    virtual ~IRegistry() = default;
    // The value, or nothing when the hive, key or value is missing or unreadable.
    virtual std::optional<std::string> ReadString(RegistryHive hive, std::string_view keyPath,
                                                  std::string_view name) = 0;
    // Throws FileError when the value cannot be stored.
    virtual void WriteString(RegistryHive hive, std::string_view keyPath, std::string_view name,
                             std::string_view value) = 0;
};

} // namespace zl
