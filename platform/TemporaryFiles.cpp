#include "platform/TemporaryFiles.h"

#include "platform/Utf8.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zl {

namespace {

// The mark that sets the writer's temporary names apart from other
// programs' (rsync's are "." + name + "." + six letters and digits).
constexpr std::string_view kMark = ".zl2650-";
constexpr size_t kRandom = 6;
// What a temporary name adds to the file's: the dot before it, the mark
// and the random tail.
constexpr size_t kAdded = 1 + kMark.size() + kRandom;

struct Closer {
    int fd;
    ~Closer()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

bool IsLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Whether `entry` is a temporary name of the writer's: for a file named
// `stem` (by its cut name too), or for any file where `stem` is empty.
bool IsTemporaryName(std::string_view entry, std::string_view stem)
{
    if (entry.size() <= kAdded || entry.front() != '.')
        return false;
    const std::string_view tail = entry.substr(entry.size() - kMark.size() - kRandom);
    if (tail.substr(0, kMark.size()) != kMark)
        return false;
    for (const char c : tail.substr(kMark.size()))
        if (!IsLetterOrDigit(c))
            return false;
    return stem.empty() || (entry.size() == stem.size() + kAdded && entry.substr(1, stem.size()) == stem);
}

// The name left without its last `characters` characters; empty where
// nothing would be left.
std::string CutName(const std::string& name, size_t characters)
{
    const size_t length = Utf8Length(name);
    return length > characters ? Utf8Left(name, length - characters) : std::string();
}

int MakeTemporary(const std::string& folder, const std::string& name, std::string& temporary)
{
    const std::string tail = std::string(kMark) + "XXXXXX";
    temporary = folder + "/." + name + tail;
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd >= 0 || errno != ENAMETOOLONG)
        return fd;
    // The tail takes the place of the name's end: the temporary name is
    // then no longer than the file's, in characters as in bytes.
    const std::string cut = CutName(name, kAdded);
    if (cut.empty())
        return fd;
    temporary = folder + "/." + cut + tail;
    return ::mkostemp(temporary.data(), O_CLOEXEC);
}

// Removes the entry `name` of the folder open as `dir` where it is a
// regular file of the user's with no other name, that no one holds.
void RemoveWhenLeft(int dir, const std::string& name)
{
    // Looked at before it is opened: opening a device may do something.
    struct stat seen{};
    if (::fstatat(dir, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(seen.st_mode))
        return;
    const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;
    const Closer closer{fd};
    struct stat held{};
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode) || held.st_ino != seen.st_ino ||
        held.st_dev != seen.st_dev || held.st_uid != ::geteuid() || held.st_nlink != 1)
        return;
    // A writer holds it, or the file system cannot tell: it stays.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return;
    // Held now, the file cannot become a writer's again; the name must
    // still be its own.
    struct stat now{};
    if (::fstatat(dir, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || now.st_ino != held.st_ino ||
        now.st_dev != held.st_dev)
        return;
    ::unlinkat(dir, name.c_str(), 0);
}

void RemoveLeft(const std::string& folder, const std::string& name)
{
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    const Closer closer{dir};
    const std::string cut = name.empty() ? std::string() : CutName(name, kAdded);
    std::vector<std::string> found;
    const int listing = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return;
    DIR* entries = ::fdopendir(listing);
    if (!entries) {
        ::close(listing);
        return;
    }
    while (const dirent* entry = ::readdir(entries)) {
        const std::string_view text(entry->d_name);
        if (IsTemporaryName(text, name) || (!cut.empty() && IsTemporaryName(text, cut)))
            found.emplace_back(text);
    }
    ::closedir(entries);
    if (found.empty())
        return;
    // A writer that holds the folder may have another program's version
    // under a temporary name.
    if (::flock(dir, LOCK_EX | LOCK_NB) != 0)
        return;
    for (const std::string& entry : found)
        RemoveWhenLeft(dir, entry);
}

} // namespace

int MakeHeldTemporary(const std::string& folder, const std::string& name, std::string& temporary)
{
    for (int tries = 0; tries < 8; ++tries) {
        const int fd = MakeTemporary(folder, name, temporary);
        if (fd < 0)
            return fd;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            // A file system without locks: nothing is removed there as left
            // behind either.
            if (errno != EWOULDBLOCK)
                return fd;
            // Another copy took the new file for left behind before it was
            // held, and removes it.
            ::close(fd);
            continue;
        }
        struct stat st{};
        if (::fstat(fd, &st) == 0 && st.st_nlink > 0)
            return fd;
        // Removed in the moment before it was held.
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

void RemoveLeftTemporaries(const std::string& folder, const std::string& name)
{
    if (!name.empty())
        RemoveLeft(folder, name);
}

void RemoveLeftTemporaries(const std::vector<std::string>& folders)
{
    for (const std::string& folder : folders)
        RemoveLeft(folder, std::string());
}

FolderHold::FolderHold(const std::string& folder)
    : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    // Without the hold (a folder that cannot be read or locked) nothing can
    // be removed from it as left behind either.
    if (fd_ >= 0)
        while (::flock(fd_, LOCK_SH) != 0 && errno == EINTR) {
        }
}

FolderHold::~FolderHold()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool KeepAside(const std::string& from, const std::string& target)
{
    static constexpr char kCharacters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::random_device random;
    for (int tries = 0; tries < 16; ++tries) {
        std::string tail = ".kept-";
        for (size_t i = 0; i < kRandom; ++i)
            tail += kCharacters[random() % (sizeof kCharacters - 1)];
        // Only after an exchange: the file system offers the flags.
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, (folder + name + tail).c_str(), RENAME_NOREPLACE) == 0)
            return true;
        if (errno == ENAMETOOLONG) {
            name = CutName(name, tail.size());
            if (name.empty())
                return false;
        } else if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

} // namespace zl
