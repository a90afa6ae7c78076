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
} // namespace

IniRegistry::IniRegistry() : IniRegistry(MachineRegistryPath(), UserRegistryPath()) {}

IniRegistry::IniRegistry(std::string machinePath, std::string userPath)
{
    machine_.path = std::move(machinePath);
    user_.path = std::move(userPath);
}

IniRegistry::~IniRegistry() = default;

IniRegistry::Hive& IniRegistry::HiveOf(RegistryHive hive)
{
    return hive == RegistryHive::LocalMachine ? machine_ : user_;
}

TFastIni* IniRegistry::Current(Hive& hive)
{
    const auto before = StampOf(hive.path);
    if (!before) {
        hive.store.reset();
        hive.stamp.reset();
        return nullptr;
    }
    if (hive.store && hive.stamp && hive.stamp->SameVersion(*before))
        return hive.store.get();
    hive.stamp.reset();
    hive.store = std::make_unique<TFastIni>(hive.path);
    // Kept only when nothing can have changed the file unseen while it was
    // read, nor can in the tick of its last change.
    const auto after = StampOf(hive.path);
    if (before->settled && after && after->SameVersion(*before))
        hive.stamp = before;
    return hive.store.get();
}

std::optional<std::string> IniRegistry::ReadString(RegistryHive hive, std::string_view keyPath,
                                                   std::string_view name)
{
    try {
        const TFastIni* ini = Current(HiveOf(hive));
        return ini ? ini->ScanString(SectionOf(keyPath), std::string(name)) : std::nullopt;
    } catch (const FileError&) {
        return std::nullopt;
    }
}

void IniRegistry::WriteString(RegistryHive hive, std::string_view keyPath, std::string_view name,
                              std::string_view value)
{
    Hive& h = HiveOf(hive);
    const std::string section = SectionOf(keyPath);
    const std::string key(name);
    TFastIni* current = Current(h);
    if (current && current->ScanString(section, key) == value)
        return;
    // The file changes: whatever happens, the next access reads it anew.
    std::unique_ptr<TFastIni> ini = current ? std::move(h.store) : std::make_unique<TFastIni>(h.path);
    h.store.reset();
    h.stamp.reset();
    ini->ReplaceKey(section, key, std::string(value));
    size_t slash = h.path.rfind('/');
    if (slash != std::string::npos)
        MakeFolders(h.path.substr(0, slash));
    ini->UpdateFile();
}

} // namespace zl
