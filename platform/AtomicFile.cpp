#include "platform/AtomicFile.h"

#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/Utf8.h"

#include <algorithm>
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

// Whether a link is followed: as the kernel follows links in shared
// folders, only ours or the folder owner's. One that someone else put in a
// folder they may write is replaced like any file there, so that it cannot
// aim our writes at a file of the user's.
bool MayFollow(const std::string& link, const struct stat& st)
{
    if (st.st_uid == ::geteuid())
        return true;
    const size_t slash = link.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : link.substr(0, slash + 1);
    struct stat dir{};
    return ::stat(folder.c_str(), &dir) == 0 && dir.st_uid == st.st_uid;
}

// The file a write to `path` lands on: each link followed to the end, a
// relative one from the folder it stands in. `exists` tells whether a file
// stands there (`st` then describes it); a link that names nothing leads to
// the name it holds.
std::string FileAtEndOfLinks(const std::string& path, struct stat& st, bool& exists)
{
    std::string at = path;
    for (int links = 0;; ++links) {
        exists = ::lstat(at.c_str(), &st) == 0;
        if (!exists || !S_ISLNK(st.st_mode))
            return at;
        if (!MayFollow(at, st)) {
            exists = false;
            return at;
        }
        if (links == 40) {
            errno = ELOOP;
            throw FileError(path, ErrnoText("Cannot create file"));
        }
        std::string text(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        ssize_t n;
        while ((n = ::readlink(at.c_str(), text.data(), text.size())) >= static_cast<ssize_t>(text.size()))
            text.resize(text.size() * 2);
        if (n <= 0)
            throw FileError(path, ErrnoText("Cannot create file"));
        text.resize(static_cast<size_t>(n));
        if (text.front() == '/')
            at = std::move(text);
        else
            at = at.substr(0, at.rfind('/') + 1) + text;
    }
}

// A file beside the target for the new bytes, named after it with a random
// tail. Where that name is longer than the file system takes, the tail
// takes the place of the name's last eight characters: the temporary name
// is then no longer than the target's, in characters as in bytes.
int MakeTemporary(const std::string& folder, const std::string& name, std::string& temporary)
{
    temporary = folder + "/." + name + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd >= 0 || errno != ENAMETOOLONG)
        return fd;
    const size_t characters = Utf8Length(name);
    if (characters <= 8)
        return fd;
    temporary = folder + "/." + Utf8Left(name, characters - 8) + ".XXXXXX";
    return ::mkstemp(temporary.data());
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

AtomicFileWriter::AtomicFileWriter(const std::string& path) : path_(path)
{
    struct stat old{};
    bool exists = false;
    target_ = FileAtEndOfLinks(path, old, exists);
    // A device, a FIFO, a socket or a folder is not ours to replace.
    if (exists && !S_ISREG(old.st_mode))
        throw FileError(path, "Not a file");
    // A rename asks only the folder: a file that could not be written in
    // place (read-only to us; root may pass over that) is refused here.
    if (exists && ::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT)
        throw FileError(path, ErrnoText("Cannot write file"));
    const size_t slash = target_.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : target_.substr(0, slash);
    const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    fd_ = MakeTemporary(folder, name, temporary_);
    if (fd_ < 0) {
        // A file there is refused as well: written in place, it would not be
        // replaced whole or not at all.
        if (errno == EACCES || errno == EPERM)
            throw FileError(folder, ErrnoText("Cannot create a file in the folder"));
        throw FileError(path, ErrnoText("Cannot create file"));
    }
    // mkstemp makes the file private: it takes the old file's mode, owner
    // and group (owner and group where we may give them; the mode after
    // them, as a chown may clear bits), a new one the usual mode.
    if (exists) {
        if (::fchown(fd_, old.st_uid, old.st_gid) != 0) {
            const int grouped = ::fchown(fd_, static_cast<uid_t>(-1), old.st_gid);
            static_cast<void>(grouped);
        }
        ::fchmod(fd_, old.st_mode & 0777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd_, 0666 & ~mask);
    }
}

AtomicFileWriter::~AtomicFileWriter()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!committed_)
        ::unlink(temporary_.c_str());
}

void AtomicFileWriter::WriteThrough(std::string_view bytes)
{
    WriteAll(fd_, buffer_, path_);
    buffer_.clear();
    if (bytes.size() < kBufferBytes)
        buffer_.append(bytes);
    else
        WriteAll(fd_, bytes, path_);
}

bool AtomicFileWriter::Commit(const std::function<bool()>& unchanged)
{
    WriteAll(fd_, buffer_, path_);
    buffer_.clear();
    if (::fsync(fd_) != 0)
        throw FileError(path_, ErrnoText("Cannot flush file"));
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        throw FileError(path_, ErrnoText("Cannot close file"));
    if (unchanged && !unchanged())
        return false;
    // Something else may have taken the file's place meanwhile.
    struct stat now{};
    if (::lstat(target_.c_str(), &now) == 0 && !S_ISREG(now.st_mode) && !S_ISLNK(now.st_mode))
        throw FileError(path_, "Not a file");
    if (::rename(temporary_.c_str(), target_.c_str()) != 0)
        throw FileError(path_, ErrnoText("Cannot replace file"));
    committed_ = true;
    return true;
}

void WriteFileAtomic(const std::string& path, std::string_view bytes)
{
    AtomicFileWriter file(path);
    file.Write(bytes);
    file.Commit();
}

std::optional<std::string> FileToRead(const std::string& path)
{
    struct stat st{};
    bool exists = false;
    std::string file = FileAtEndOfLinks(path, st, exists);
    if (!exists)
        return std::nullopt;
    return file;
}

std::string FileToWrite(const std::string& path)
{
    struct stat st{};
    bool exists = false;
    return FileAtEndOfLinks(path, st, exists);
}

namespace {

template <typename Buffer>
Buffer ReadBounded(const std::string& path, size_t maxBytes)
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
    auto tooLarge = [&path, maxBytes] {
        const std::string megabytes = FormatInt(int64_t(maxBytes >> 20));
        return FileTooLargeError(path, "File too large to load (larger than " + megabytes + " MB)",
                                 "Файл слишком велик для загрузки (больше " + megabytes + " МБ)");
    };
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > maxBytes)
        throw tooLarge();
    // Read straight into place; one byte more than the size tells a file
    // that grew while it is read.
    Buffer data;
    data.resize(static_cast<size_t>(st.st_size) + 1);
    size_t got = 0;
    for (;;) {
        if (got == data.size())
            data.resize(std::min(data.size() * 2, maxBytes + 1));
        const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw FileError(path, ErrnoText("Cannot read file"));
        }
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
        if (got > maxBytes)
            throw tooLarge();
    }
    data.resize(got);
    return data;
}

} // namespace

std::string ReadBoundedFile(const std::string& path, size_t maxBytes)
{
    return ReadBounded<std::string>(path, maxBytes);
}

LargeBuffer ReadBoundedFileLarge(const std::string& path, size_t maxBytes)
{
    return ReadBounded<LargeBuffer>(path, maxBytes);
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

void RemoveWrittenFile(const std::string& path)
{
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return;
        throw FileError(path, ErrnoText("Cannot delete file"));
    }
    // A link is the user's arrangement: it stays, and so does what it names.
    if (S_ISLNK(st.st_mode))
        return;
    if (!S_ISREG(st.st_mode))
        throw FileError(path, "Not a file");
    // A file the writer would not replace is not removed either.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        throw FileError(path, ErrnoText("Cannot delete file"));
    RemoveFile(path);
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
