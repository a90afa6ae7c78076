#pragma once

#include "platform/Registry.h"

#include <string>

namespace zl {

// The registry stand-in: one INI file per hive, the key path without its
// leading '\' as the section.
class IniRegistry final : public IRegistry {
public:
    // Paths of the two hives; by default the per-user and machine-wide files.
    IniRegistry();
    IniRegistry(std::string machinePath, std::string userPath);

    std::optional<std::string> ReadString(RegistryHive hive, std::string_view keyPath,
                                          std::string_view name) override;
    void WriteString(RegistryHive hive, std::string_view keyPath, std::string_view name,
                     std::string_view value) override;

private:
    const std::string& PathOf(RegistryHive hive) const;
    std::string machinePath_;
    std::string userPath_;
};

} // namespace zl
