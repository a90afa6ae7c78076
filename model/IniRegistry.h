#pragma once

#include "platform/FileStamp.h"
#include "platform/Registry.h"

#include <memory>
#include <optional>
#include <string>

namespace zl {

class TFastIni;

// The registry stand-in: one INI file per hive, the key path without its
// leading '\' as the section. The store of a file is kept while the file
// stays as it was, so that reads and writes of a large file do not load it
// each time; a file that another program changed is read anew. A link
// that the writer would not write through (another user's) is not read
// either: it reads as no file.
class IniRegistry final : public IRegistry {
public:
    // Paths of the two hives; by default the per-user and machine-wide files.
    IniRegistry();
    IniRegistry(std::string machinePath, std::string userPath);
    ~IniRegistry() override;

    std::optional<std::string> ReadString(RegistryHive hive, std::string_view keyPath,
                                          std::string_view name) override;
    // A value the file already holds is not written again; another changes
    // in the file where a read finds it, or is added, and every other byte
    // of the file stays as it is. A change another program makes to the
    // file meanwhile is kept: the value is set again in the file as it then
    // is; a file that changes at every attempt throws FileError, unchanged.
    void WriteString(RegistryHive hive, std::string_view keyPath, std::string_view name,
                     std::string_view value) override;

private:
    struct Hive {
        std::string path;
        std::unique_ptr<TFastIni> store;
        // The version of the file the store holds; none when it may not be
        // kept for the next access.
        std::optional<FileStamp> stamp;
    };
    Hive& HiveOf(RegistryHive hive);
    // The file's store as it is now, or none when there is no file. Throws
    // FileError when it cannot be read.
    TFastIni* Current(Hive& hive);
    // The store kept of the file while the file stays as it was; none
    // otherwise, without a read.
    TFastIni* Kept(Hive& hive);
    Hive machine_;
    Hive user_;
};

} // namespace zl
