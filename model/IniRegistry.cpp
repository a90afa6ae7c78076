#include "model/IniRegistry.h"

#include "model/FastIni.h"
#include "model/IniValueEdit.h"
#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/Folders.h"

namespace zl {

namespace {

// A write that finds the file changed by another program before it could
// replace it starts again from the file as it then is, this often at most:
// a file that changes all the time is left to the program that changes it.
constexpr int kWriteAttempts = 3;

std::string SectionOf(std::string_view keyPath)
{
    if (!keyPath.empty() && keyPath.front() == '\\')
        keyPath.remove_prefix(1);
    return std::string(keyPath);
}

// What a read of a hive's file finds now: the file at the end of the links
// the writer follows too, and its version.
struct Found {
    std::string file;
    FileStamp stamp;
};

std::optional<Found> Find(const std::string& path)
{
    std::optional<std::string> file = FileToRead(path);
    if (!file)
        return std::nullopt;
    const std::optional<FileStamp> stamp = StampOf(*file);
    if (!stamp)
        return std::nullopt;
    return Found{std::move(*file), *stamp};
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
    const std::optional<Found> before = Find(hive.path);
    if (!before) {
        hive.store.reset();
        hive.stamp.reset();
        return nullptr;
    }
    if (hive.store && hive.stamp && hive.stamp->SameVersion(before->stamp))
        return hive.store.get();
    hive.stamp.reset();
    hive.store = std::make_unique<TFastIni>(before->file);
    // Kept only when nothing can have changed the file unseen while it was
    // read, nor can in the tick of its last change.
    const auto after = StampOf(before->file);
    if (before->stamp.settled && after && after->SameVersion(before->stamp))
        hive.stamp = before->stamp;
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

TFastIni* IniRegistry::Kept(Hive& hive)
{
    if (!hive.store || !hive.stamp)
        return nullptr;
    const std::optional<Found> now = Find(hive.path);
    return now && hive.stamp->SameVersion(now->stamp) ? hive.store.get() : nullptr;
}

void IniRegistry::WriteString(RegistryHive hive, std::string_view keyPath, std::string_view name,
                              std::string_view value)
{
    Hive& h = HiveOf(hive);
    const std::string section = SectionOf(keyPath);
    if (const TFastIni* kept = Kept(h); kept && kept->ScanString(section, std::string(name)) == value)
        return;
    // Whatever happens, the next access reads the file anew.
    h.store.reset();
    h.stamp.reset();
    const size_t slash = h.path.rfind('/');
    if (slash != std::string::npos)
        MakeFolders(h.path.substr(0, slash));
    // Other programs and people edit the file too: the one value changes in
    // the file as it lies, and every other byte stays; the file written
    // takes the place of the version it was made from and of no other.
    const bool written = RewriteFile(h.path, TFastIni::kMaxFileBytes, kWriteAttempts,
                                     [&](std::string_view bytes) -> std::optional<ByteSplice> {
                                         IniSplice splice = SpliceIniValue(bytes, section, name, value);
                                         if (splice.held == value)
                                             return std::nullopt;
                                         return ByteSplice{splice.from, splice.to, std::move(splice.bytes)};
                                     });
    if (!written)
        throw FileError(h.path, "Cannot replace file (changed by another program while it was written)",
                        "Не удаётся заменить файл (его изменила другая программа во время записи)");
}

} // namespace zl
