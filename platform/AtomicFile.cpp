#include "platform/AtomicFile.h"

#include "platform/Errors.h"
#include "platform/NumberText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zl {

namespace {

std::string ErrnoText(const char* what)
{
    return std::string(what) + " (" + std::strerror(errno) + ")";
}

void WriteAll(int fd, std::string_view bytes, const std::string& path)
{
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw FileError(path, ErrnoText("Cannot write file"));
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
}

} // namespace

void WriteFileAtomic(const std::string& path, std::string_view bytes)
{
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string tmp = folder + "/." + name + ".XXXXXX";
    int fd = ::mkstemp(tmp.data());
    if (fd < 0)
        throw FileError(path, ErrnoText("Cannot create file"));
    try {
        // mkstemp makes the file private; give it the usual mode.
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
        WriteAll(fd, bytes, path);
        if (::fsync(fd) != 0)
            throw FileError(path, ErrnoText("Cannot flush file"));
        if (::close(fd) != 0) {
            fd = -1;
            throw FileError(path, ErrnoText("Cannot close file"));
        }
        fd = -1;
        if (::rename(tmp.c_str(), path.c_str()) != 0)
            throw FileError(path, ErrnoText("Cannot replace file"));
    } catch (...) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(tmp.c_str());
        throw;
    }
}

std::string ReadBoundedFile(const std::string& path, size_t maxBytes)
{
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw FileError(path, ErrnoText("Cannot open file"));
    const struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st{};
    if (::fstat(fd, &st) != 0)
        throw FileError(path, ErrnoText("Cannot open file"));
    if (!S_ISREG(st.st_mode))
        throw FileError(path, "Not a file");
    const std::string tooLarge = "File too large to load (larger than " + FormatInt(int64_t(maxBytes >> 20)) + " MB)";
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > maxBytes)
        throw FileTooLargeError(path, tooLarge);
    std::string data;
    data.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw FileError(path, ErrnoText("Cannot read file"));
        }
        if (n == 0)
            return data;
        // The file may grow while it is read.
        if (data.size() + static_cast<size_t>(n) > maxBytes)
            throw FileTooLargeError(path, tooLarge);
        data.append(buf, static_cast<size_t>(n));
    }
}

std::optional<std::string> ReadRegularFile(const std::string& path, size_t maxBytes)
{
    try {
        return ReadBoundedFile(path, maxBytes);
    } catch (const FileError&) {
        return std::nullopt;
    }
}

std::string ReadFileBytes(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw FileError(path, ErrnoText("Cannot open file"));
    std::string data;
    struct stat st{};
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        data.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            throw FileError(path, ErrnoText("Cannot read file"));
        }
        if (n == 0)
            break;
        data.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return data;
}

void RemoveFile(const std::string& path)
{
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        throw FileError(path, ErrnoText("Cannot delete file"));
}

bool RenameNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: look first. Nothing else names files
    // in the program's folders meanwhile.
    struct stat st{};
    if (::lstat(to.c_str(), &st) == 0 || errno != ENOENT)
        return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

} // namespace zl
