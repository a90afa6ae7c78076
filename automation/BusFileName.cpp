#include "automation/BusFileName.h"

#include "automation/AutoErrors.h"
#include "model/TextRoutines.h"
#include "platform/Folders.h"

#include <cstdlib>
#include <memory>
#include <sys/stat.h>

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
// followed. Empty when that part cannot be resolved (a dangling or looping
// link): such a path is not trusted.
std::string ResolveExisting(std::string path)
{
    while (!path.empty()) {
        std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
        if (real)
            return real.get();
        struct stat st{};
        if (::lstat(path.c_str(), &st) == 0)
            return {};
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

void RequireClean(const std::string& name)
{
    if (name.find('\0') != std::string::npos || HasParentComponent(name))
        throw ScpiError(kErrFileName);
}

} // namespace

std::string BusOperationFile(const std::string& name, std::string_view folder, std::string_view extension)
{
    RequireClean(name);
    const std::string data = DataFolder();
    std::string completed = name;
    DefaultFileExt(completed, extension);
    if (!HasFolder(name)) {
        RequireInside(data, DataSubfolder(folder, false) + completed);
        return name;
    }
    RequireInside(data, PathIn(data, completed));
    return PathIn(data, name);
}

std::string BusDataPath(const std::string& name)
{
    if (name.empty())
        throw ScpiError(kErrFileName);
    RequireClean(name);
    const std::string data = DataFolder();
    const std::string path = PathIn(data, name);
    RequireInside(data, path);
    return path;
}

} // namespace zl
