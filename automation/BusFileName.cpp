#include "automation/BusFileName.h"

#include "automation/AutoErrors.h"
#include "model/TextRoutines.h"
#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/Folders.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <strings.h>
#include <sys/stat.h>
#include <utility>

namespace zl {
namespace {

bool HasParentComponent(std::string_view name)
{
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos)
            end = name.size();
        if (name.substr(start, end - start) == "..")
            return true;
        start = end + 1;
    }
    return false;
}

// The real path of the longest part of `path` that exists, every link
// followed. A link that names nothing yet is taken where the writer takes
// it, so that the check and the write agree on where the file lands. Empty
// when that part cannot be resolved (a loop of links): such a path is not
// trusted.
std::string ResolveExisting(std::string path)
{
    while (!path.empty()) {
        std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
        if (real)
            return real.get();
        struct stat st{};
        if (::lstat(path.c_str(), &st) == 0) {
            if (!S_ISLNK(st.st_mode))
                return {};
            try {
                path = FileToWrite(path);
            } catch (const FileError&) {
                return {};
            }
            // What lands there is checked by the folder it lands in.
            if (::lstat(path.c_str(), &st) == 0 && !S_ISLNK(st.st_mode))
                return {};
        }
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        const size_t slash = path.rfind('/');
        if (slash == std::string::npos)
            return {};
        path.resize(slash == 0 ? 1 : slash);
    }
    return {};
}

// `data` is the data folder.
void RequireInside(const std::string& data, const std::string& path)
{
    const std::string root = ResolveExisting(data);
    const std::string real = ResolveExisting(path);
    const bool inside = !root.empty() && !real.empty() &&
                        (real == root || (real.size() > root.size() && real.starts_with(root) &&
                                          (root.back() == '/' || real[root.size()] == '/')));
    if (!inside)
        throw ScpiError(kErrFileName);
}

// The name as a path: relative names in the data folder `data`.
std::string PathIn(const std::string& data, const std::string& name)
{
    return name.starts_with('/') ? name : data + name;
}

bool IsControl(char c)
{
    const auto code = static_cast<unsigned char>(c);
    return code < 0x20 || code == 0x7F;
}

void RequireClean(const std::string& name)
{
    if (name.empty() || std::ranges::any_of(name, IsControl) || HasParentComponent(name))
        throw ScpiError(kErrFileName);
}

bool SameFolder(const std::string& a, const std::string& b)
{
    return std::filesystem::path(a).lexically_normal() == std::filesystem::path(b).lexically_normal();
}

// A path in the data folder `data` whose first folder is the Touchstone
// folder in any letter case, spelled as that folder is on disk.
std::string SpelledOnDisk(const std::string& data, const std::string& path)
{
    if (!path.starts_with(data))
        return path;
    const size_t slash = path.find('/', data.size());
    if (slash == std::string::npos ||
        strcasecmp(path.substr(data.size(), slash - data.size()).c_str(), "Touchstone") != 0)
        return path;
    return DataSubfolder("Touchstone", false) + path.substr(slash + 1);
}

// A completed name that ends in "." names the folder it stands in, and one
// that names a folder (or a link to one) is no file either: the operation
// would fail on it after making its folder.
void RequireNoFolder(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string_view last = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
    // stat never opens: a FIFO cannot hold up the caller.
    struct stat st{};
    if (last == "." || (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
        throw ScpiError(kErrFileName);
}

// The name for the operation and the path the operation will complete it to.
struct TOperationFile {
    std::string name;
    std::string path;
};

TOperationFile CheckOperationFile(const std::string& name, std::string_view folder, std::string_view extension)
{
    RequireClean(name);
    const std::string data = DataFolder();
    const std::string own = DataSubfolder(folder, false);
    std::string given = name;
    if (HasFolder(name)) {
        const std::string path = SpelledOnDisk(data, PathIn(data, name));
        const size_t slash = path.rfind('/');
        given = path.substr(slash + 1);
        if (given.empty())
            throw ScpiError(kErrFileName);
        if (!SameFolder(path.substr(0, slash + 1), own)) {
            std::string completed = path;
            DefaultFileExt(completed, extension);
            RequireInside(data, completed);
            RequireNoFolder(completed);
            return {path, completed};
        }
    }
    std::string completed = given;
    DefaultFileExt(completed, extension);
    RequireInside(data, own + completed);
    RequireNoFolder(own + completed);
    return {given, own + completed};
}

} // namespace

std::string BusOperationFile(const std::string& name, std::string_view folder, std::string_view extension)
{
    return CheckOperationFile(name, folder, extension).name;
}

std::string BusFileToRead(const std::string& name, std::string_view folder, std::string_view extension)
{
    TOperationFile file = CheckOperationFile(name, folder, extension);
    // stat never opens: a FIFO cannot hold up the caller.
    struct stat st{};
    if (::stat(file.path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        throw ScpiError(kErrFileName);
    return std::move(file.name);
}

std::string BusDataPath(const std::string& name)
{
    RequireClean(name);
    const std::string data = DataFolder();
    const std::string path = PathIn(data, name);
    RequireInside(data, path);
    return path;
}

} // namespace zl
