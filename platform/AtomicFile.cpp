#include "platform/AtomicFile.h"

#include "platform/Errors.h"
#include "platform/FileStamp.h"
#include "platform/NumberText.h"
#include "platform/TemporaryFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace zl {

namespace {

std::string ErrnoText(const char* what)
{
    return std::string(what) + " (" + std::strerror(errno) + ")";
}

struct Closer {
    int fd;
    ~Closer()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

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

// The folder a file stands in, as a path to open.
std::string FolderOf(const std::string& file)
{
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : file.substr(0, slash);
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
    // A name the file system does not take is told as such before anything
    // is made, however long its temporary name would have been.
    struct stat named{};
    if (!exists && ::lstat(target_.c_str(), &named) != 0 && errno == ENAMETOOLONG)
        throw FileError(path, ErrnoText("Cannot create file"));
    const size_t slash = target_.rfind('/');
    const std::string folder = FolderOf(target_);
    const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    // What an earlier write of the file left, killed part-way, goes first.
    RemoveLeftTemporaries(folder, name);
    fd_ = MakeHeldTemporary(folder, name, temporary_);
    if (fd_ < 0) {
        // A file there is refused as well: written in place, it would not be
        // replaced whole or not at all.
        if (errno == EACCES || errno == EPERM)
            throw FileError(folder, ErrnoText("Cannot create a file in the folder"));
        throw FileError(path, ErrnoText("Cannot create file"));
    }
    // The hold stays with the writer after the file is closed, until it ends.
    hold_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (hold_ < 0) {
        const int cause = errno;
        ::close(std::exchange(fd_, -1));
        ::unlink(temporary_.c_str());
        ownsTemporary_ = false;
        errno = cause;
        throw FileError(path, ErrnoText("Cannot create file"));
    }
    if (exists)
        old_ = Owner{old.st_uid, old.st_gid, static_cast<mode_t>(old.st_mode & 0777)};
}

AtomicFileWriter::~AtomicFileWriter()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (ownsTemporary_)
        ::unlink(temporary_.c_str());
    // Let go only once the name no longer holds the file.
    if (hold_ >= 0)
        ::close(hold_);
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

void AtomicFileWriter::Flush()
{
    WriteAll(fd_, buffer_, path_);
    buffer_.clear();
    // The file stayed private while it was written: it takes the old file's
    // mode, owner and group (owner and group where we may give them; the
    // mode after them, as a chown may clear bits), a new one the usual mode.
    if (old_) {
        if (::fchown(fd_, old_->uid, old_->gid) != 0) {
            const int grouped = ::fchown(fd_, static_cast<uid_t>(-1), old_->gid);
            static_cast<void>(grouped);
        }
        ::fchmod(fd_, old_->mode);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd_, 0666 & ~mask);
    }
    if (::fsync(fd_) != 0)
        throw FileError(path_, ErrnoText("Cannot flush file"));
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        throw FileError(path_, ErrnoText("Cannot close file"));
}

void AtomicFileWriter::Commit()
{
    Flush();
    // Something else may have taken the file's place meanwhile.
    struct stat now{};
    if (::lstat(target_.c_str(), &now) == 0 && !S_ISREG(now.st_mode) && !S_ISLNK(now.st_mode))
        throw FileError(path_, "Not a file");
    if (::rename(temporary_.c_str(), target_.c_str()) != 0)
        throw FileError(path_, ErrnoText("Cannot replace file"));
    ownsTemporary_ = false;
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

// The bytes of the regular file open as `fd`.
template <typename Buffer>
Buffer ReadBoundedFrom(int fd, const std::string& path, size_t maxBytes)
{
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

template <typename Buffer>
Buffer ReadBounded(const std::string& path, size_t maxBytes)
{
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw FileError(path, ErrnoText("Cannot open file"));
    const Closer closer{fd};
    return ReadBoundedFrom<Buffer>(fd, path, maxBytes);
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

int RenameAt2(const std::string& from, const std::string& to, unsigned flags)
{
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags);
}

// ---- A file rewritten from what was read -------------------------------------

namespace {

// Another program's version displaced by a rewrite goes back this often at
// most, while yet newer ones keep taking the place.
constexpr int kGiveBackTries = 16;

RenameCall& RenameForTests()
{
    static RenameCall call;
    return call;
}

int RewriteRename(const std::string& from, const std::string& to, unsigned flags)
{
    if (const RenameCall& call = RenameForTests())
        return call(from, to, flags);
    return flags == 0 ? ::rename(from.c_str(), to.c_str()) : RenameAt2(from, to, flags);
}

// The file system (or an older kernel) does not offer the flag.
bool FlagRefused() { return errno == EINVAL || errno == ENOSYS; }

// Whatever a name stands for, a link or a device too, held without opening
// it for reading: no other file takes its node's number while it is held.
class Pinned {
public:
    Pinned() = default;
    explicit Pinned(const std::string& path) : fd_(::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC)) {}
    Pinned(Pinned&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Pinned& operator=(Pinned&& other) noexcept
    {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~Pinned()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

    bool Held() const { return fd_ >= 0; }
    int Stat(struct stat& st) const { return ::fstat(fd_, &st); }
    // Whether `path` names this node now.
    bool At(const std::string& path) const
    {
        struct stat at{};
        struct stat held{};
        return fd_ >= 0 && ::lstat(path.c_str(), &at) == 0 && ::fstat(fd_, &held) == 0 &&
               at.st_dev == held.st_dev && at.st_ino == held.st_ino;
    }

private:
    int fd_ = -1;
};

// Another program's version came out of `target` into `temporary`: it goes
// back at once, and so does any newer one that took our file's place
// meanwhile, until the one put back displaces what was there before it.
// That, ours or a version the other program replaced itself, goes; another
// program's version is never removed otherwise: one that cannot go back is
// kept aside under a name of its own.
void GiveBack(const std::string& temporary, const std::string& target, Pinned ours)
{
    Pinned expected = std::move(ours);
    for (int tries = 0; tries < kGiveBackTries; ++tries) {
        Pinned put(temporary);
        if (!put.Held())
            return;
        if (RewriteRename(temporary, target, RENAME_EXCHANGE) == 0) {
            if (expected.At(temporary)) {
                ::unlink(temporary.c_str());
                return;
            }
            expected = std::move(put);
            continue;
        }
        // Our file was removed meanwhile: the version goes into the empty place.
        if (errno == ENOENT && RewriteRename(temporary, target, RENAME_NOREPLACE) == 0)
            return;
        if (errno != ENOENT && errno != EEXIST)
            break;
    }
    // Where that too fails, it stays under the temporary name, which a
    // later write or start takes for left behind.
    KeepAside(temporary, target);
}

} // namespace

struct AtomicFileWriter::Version {
    // Where a version is compared: at the target before the exchange (a
    // cheap look), at the temporary name after it (the exchange itself set
    // the change time), at the target just before a plain rename.
    enum Check { kBeforeExchange, kAfterExchange, kBeforeRename };

    Pinned node; // not held where nothing stood there
    bool regular = false;
    FileStamp stamp;
    LargeBuffer bytes;

    // What stands at `target` now: a file with its bytes; a link, which the
    // writer does not follow (it would be at its end) and replaces, with
    // none; or nothing.
    void Read(const std::string& target, const std::string& path, size_t maxBytes)
    {
        for (int tries = 0; tries < 8; ++tries) {
            node = Pinned(target);
            if (!node.Held()) {
                if (errno == ENOENT)
                    return;
                throw FileError(path, ErrnoText("Cannot open file"));
            }
            struct stat st{};
            if (node.Stat(st) != 0)
                throw FileError(path, ErrnoText("Cannot open file"));
            stamp = StampOf(st);
            if (S_ISLNK(st.st_mode))
                return;
            if (!S_ISREG(st.st_mode))
                throw FileError(path, "Not a file");
            const int fd = ::open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0 && errno != ENOENT && errno != ELOOP)
                throw FileError(path, ErrnoText("Cannot open file"));
            const Closer closer{fd};
            if (fd >= 0 && node.At(target)) {
                regular = true;
                bytes = ReadBoundedFrom<LargeBuffer>(fd, path, maxBytes);
                return;
            }
            // Another took the name between the two looks.
        }
        throw FileError(path, "Cannot open file (changed by another program while it was read)");
    }

    // Whether `at` holds this version.
    bool HeldAt(const std::string& at, Check check) const
    {
        struct stat st{};
        if (!node.Held())
            return ::lstat(at.c_str(), &st) != 0 && errno == ENOENT;
        if (!node.At(at))
            return false;
        if (!regular)
            return true;
        if (::lstat(at.c_str(), &st) != 0)
            return false;
        const FileStamp now = StampOf(st);
        if (now.size != stamp.size || now.modified != stamp.modified ||
            (check != kAfterExchange && now.changed != stamp.changed))
            return false;
        // A version read within a tick of its last change may change again
        // unseen in the stamp; its bytes tell.
        return stamp.settled || check == kBeforeExchange ||
               FileHoldsBytes(at, std::string_view(bytes.data(), bytes.size()));
    }
};

bool AtomicFileWriter::CommitOver(const Version& read)
{
    Flush();
    if (!read.node.Held()) {
        // Nothing stood there: the file goes in where nothing came meanwhile.
        if (RewriteRename(temporary_, target_, RENAME_NOREPLACE) == 0) {
            ownsTemporary_ = false;
            return true;
        }
        if (errno == EEXIST)
            return false;
        if (!FlagRefused())
            throw FileError(path_, ErrnoText("Cannot replace file"));
    } else {
        // Writing a large file takes seconds: a version changed meanwhile is
        // seen before anything moves.
        if (!read.HeldAt(target_, Version::kBeforeExchange))
            return false;
        // From the exchange until the versions are in their places, the
        // temporary name may stand for another program's version: nothing
        // in the folder is taken for left behind meanwhile.
        const FolderHold folder(FolderOf(target_));
        Pinned ours(temporary_);
        if (!ours.Held())
            throw FileError(path_, ErrnoText("Cannot replace file"));
        // One step: the name then holds the file, and the temporary name
        // what it displaced, which must be the version read.
        if (RewriteRename(temporary_, target_, RENAME_EXCHANGE) == 0) {
            if (read.HeldAt(temporary_, Version::kAfterExchange)) {
                ::unlink(temporary_.c_str());
                ownsTemporary_ = false;
                return true;
            }
            // From here the temporary name holds another program's version.
            ownsTemporary_ = false;
            GiveBack(temporary_, target_, std::move(ours));
            return false;
        }
        if (errno == ENOENT)
            return false;
        if (!FlagRefused())
            throw FileError(path_, ErrnoText("Cannot replace file"));
    }
    // A file system without the exchange: the version is checked just before
    // the rename, which leaves a moment in which another program's change
    // is lost.
    if (!read.HeldAt(target_, Version::kBeforeRename))
        return false;
    struct stat now{};
    if (::lstat(target_.c_str(), &now) == 0 && !S_ISREG(now.st_mode) && !S_ISLNK(now.st_mode))
        throw FileError(path_, "Not a file");
    if (RewriteRename(temporary_, target_, 0) != 0)
        throw FileError(path_, ErrnoText("Cannot replace file"));
    ownsTemporary_ = false;
    return true;
}

void SetRewriteRenameForTests(RenameCall call) { RenameForTests() = std::move(call); }

bool RewriteFile(const std::string& path, size_t maxBytes, int attempts,
                 const std::function<std::optional<ByteSplice>(std::string_view bytes)>& edit)
{
    for (int attempt = 0; attempt < attempts; ++attempt) {
        AtomicFileWriter::Version read;
        read.Read(FileToWrite(path), path, maxBytes);
        const std::string_view bytes(read.bytes.data(), read.bytes.size());
        const std::optional<ByteSplice> change = edit(bytes);
        if (!change)
            return true;
        AtomicFileWriter file(path);
        file.Write(bytes.substr(0, change->from));
        file.Write(change->bytes);
        file.Write(bytes.substr(change->to));
        if (file.CommitOver(read))
            return true;
    }
    return false;
}

} // namespace zl
