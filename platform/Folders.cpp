/*
 * Works out where data, settings and locks live, from environment variables, the executable's
 * place and fixed defaults. The folder strings end in a slash, so callers append names directly.
 * DataFolder is the base of the subfolder functions and is worked out afresh on each call. A
 * folder that cannot be made passes silently through DataFolder and DataSubfolder, raises a
 * FileError in DataSubfolderForWriting, and makes RuntimeFolder return an empty string.
 */
#include "platform/Folders.h"

#include "platform/Errors.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace zl {

namespace {

std::string WithSlash(std::string path)
{
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

std::string EnvOr(const char* name, const std::string& fallback)
{
    const char* v = std::getenv(name);
    // A variable that is set but empty counts as unset.
    return (v && *v) ? std::string(v) : fallback;
}

std::string HomeFolder()
{
    return WithSlash(EnvOr("HOME", "/tmp"));
}

bool IsDirectory(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

namespace {

// Makes a folder and its parents: 0 when it exists afterwards, else the
// cause as an errno value.
int MakeFoldersCause(const std::string& path, unsigned mode)
{
    if (path.empty())
        return ENOENT;
    if (IsDirectory(path))
        return 0;
    // Missing parents get the same mode as the folder itself, less the umask.
    std::string partial;
    size_t pos = 0;
    while (pos != std::string::npos) {
        // Searching from pos + 1 skips a leading slash: "/a/b/" makes "/a", then "/a/b", then
        // tries the whole path, which by then exists.
        pos = path.find('/', pos + 1);
        partial = path.substr(0, pos);
        if (partial.empty())
            continue;
        // EEXIST covers parents already there and a folder another process made meanwhile; the
        // check at the end decides whether it really is a folder.
        if (::mkdir(partial.c_str(), mode) != 0 && errno != EEXIST)
            return errno;
    }
    // Something that is no folder stands in the way.
    return IsDirectory(path) ? 0 : ENOTDIR;
}

} // namespace

bool MakeFolders(const std::string& path, unsigned mode) { return MakeFoldersCause(path, mode) == 0; }

bool FileExists(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ExecutablePath()
{
    std::vector<char> buf(4096);
    // readlink adds no terminating zero, so the string is built from the returned length.
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    return n > 0 ? std::string(buf.data(), static_cast<size_t>(n)) : std::string();
}

std::string UserDataHome()
{
    return WithSlash(EnvOr("XDG_DATA_HOME", HomeFolder() + ".local/share"));
}

bool PathExists(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0;
}

std::string ExecutableFolder()
{
    std::string exe = ExecutablePath();
    size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string("./") : exe.substr(0, slash + 1);
}

std::string ExecutableBaseName()
{
    std::string exe = ExecutablePath();
    size_t slash = exe.rfind('/');
    std::string name = slash == std::string::npos ? exe : exe.substr(slash + 1);
    // Only the last extension goes: "tool.v2.bin" gives "tool.v2". A name whose only dot comes
    // first, such as ".tool", stays whole.
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

std::string DataFolder()
{
    std::string folder;
    // The variable wins over everything; next comes the executable's own folder if the user can
    // write there, then the user's data home.
    if (const char* home = std::getenv("ZL2650_HOME"); home && *home) {
        folder = WithSlash(home);
    } else {
        std::string exe = ExecutableFolder();
        if (::access(exe.c_str(), W_OK) == 0)
            folder = exe;
        else
            folder = UserDataHome() + "zl2650/";
    }
    MakeFolders(folder);
    return folder;
}

std::string DataSubfolder(std::string_view name, bool create)
{
    std::string base = DataFolder();
    std::string wanted(name);
    if (strcasecmp(wanted.c_str(), "Touchstone") == 0) {
        // Older set-ups spell it "TouchStone"; any spelling names one folder.
        if (DIR* dir = ::opendir(base.c_str())) {
            // The first matching folder readdir returns is taken, and a plain file of that name is
            // passed over. With no match the caller's spelling stands.
            while (dirent* entry = ::readdir(dir)) {
                if (strcasecmp(entry->d_name, "Touchstone") == 0
                    && IsDirectory(base + entry->d_name)) {
                    wanted = entry->d_name;
                    break;
                }
            }
            ::closedir(dir);
        }
    }
    std::string folder = base + wanted + "/";
    if (create)
        MakeFolders(folder);
    return folder;
}

std::string DataSubfolderForWriting(std::string_view name)
{
    // Looked up without creating, so that the cause of a failure is at hand for the error below.
    std::string folder = DataSubfolder(name, false);
    if (const int cause = MakeFoldersCause(folder, 0755); cause != 0) {
        folder.pop_back();
        // The wording must match the reason table behind FileError, or the Russian text falls back
        // to the English one.
        throw FileError(folder, std::string("Cannot create folder (") + std::strerror(cause) + ")");
    }
    return folder;
}

bool HasFolder(std::string_view name)
{
    return name.find('/') != std::string_view::npos;
}

std::string UserRegistryPath()
{
    if (const char* p = std::getenv("ZL2650_USER_REGISTRY"); p && *p)
        return p;
    return WithSlash(EnvOr("XDG_CONFIG_HOME", HomeFolder() + ".config")) + "zl2650/registry.ini";
}

std::string MachineRegistryPath()
{
    if (const char* p = std::getenv("ZL2650_MACHINE_REGISTRY"); p && *p)
        return p;
    return "/etc/xdg/zl2650/registry.ini";
}

std::vector<std::string> ProgramWrittenFolders()
{
    // DataFolder is created by this call; the subfolders are only named.
    std::vector<std::string> folders{DataFolder()};
    for (const char* name : {"State", "Image", "Touchstone", "CSV", "Segment", "Limit", "FixtureSim", "CalKit",
                             "PerformanceTest"})
        folders.push_back(DataSubfolder(name, false));
    // Keeps everything up to the last slash: "/etc/xdg/zl2650/registry.ini" gives
    // "/etc/xdg/zl2650/".
    for (const std::string& settings : {UserRegistryPath(), MachineRegistryPath()})
        folders.push_back(settings.substr(0, settings.rfind('/') + 1));
    return folders;
}

std::string RuntimeFolder()
{
    std::string base = EnvOr("XDG_RUNTIME_DIR", "");
    if (base.empty())
        base = "/tmp/zl2650-" + std::to_string(::getuid());
    std::string folder = WithSlash(base);
    // The fallback already carries the program's name and the user's number, as in
    // "/tmp/zl2650-1000/"; other bases get a subfolder of our own.
    if (base.rfind("/tmp/zl2650-", 0) != 0)
        folder += "zl2650/";
    // The mode reaches only folders made now; one that was there before gets it from the chmod
    // below.
    MakeFolders(folder, 0700);
    // A folder planted by someone else (or a link) must not hold our locks.
    struct stat st{};
    // With a trailing slash lstat would follow a link to its target, so the slash is cut off
    // first.
    if (::lstat(folder.substr(0, folder.size() - 1).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)
        || st.st_uid != ::getuid())
        return {};
    ::chmod(folder.c_str(), 0700);
    return folder;
}

} // namespace zl
