#include "model/IniRegistry.h"

#include "model/FastIni.h"
#include "platform/Errors.h"
#include "platform/Folders.h"

namespace zl {

namespace {
std::string SectionOf(std::string_view keyPath)
{
    if (!keyPath.empty() && keyPath.front() == '\\')
        keyPath.remove_prefix(1);
    return std::string(keyPath);
}

std::optional<std::string> Lookup(const TFastIni& ini, const std::string& section, const std::string& key)
{
    // Loaded values are trimmed of control characters, so this never collides.
    static const std::string absent(1, '\x01');
    std::string value = ini.ReadString(section, key, absent);
    if (value == absent)
        return std::nullopt;
    return value;
}
} // namespace

IniRegistry::IniRegistry() : IniRegistry(MachineRegistryPath(), UserRegistryPath()) {}

IniRegistry::IniRegistry(std::string machinePath, std::string userPath)
    : machinePath_(std::move(machinePath)), userPath_(std::move(userPath))
{
}

const std::string& IniRegistry::PathOf(RegistryHive hive) const
{
    return hive == RegistryHive::LocalMachine ? machinePath_ : userPath_;
}

std::optional<std::string> IniRegistry::ReadString(RegistryHive hive, std::string_view keyPath,
                                                   std::string_view name)
{
    try {
        TFastIni ini(PathOf(hive));
        return Lookup(ini, SectionOf(keyPath), std::string(name));
    } catch (const FileError&) {
        return std::nullopt;
    }
}

void IniRegistry::WriteString(RegistryHive hive, std::string_view keyPath, std::string_view name,
                              std::string_view value)
{
    const std::string& path = PathOf(hive);
    TFastIni ini(path);
    std::string section = SectionOf(keyPath);
    std::string key(name);
    while (Lookup(ini, section, key))
        ini.DeleteKey(section, key);
    ini.WriteString(section, key, std::string(value));
    size_t slash = path.rfind('/');
    if (slash != std::string::npos)
        MakeFolders(path.substr(0, slash));
    ini.UpdateFile();
}

} // namespace zl
