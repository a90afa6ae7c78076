/*
 * Takes version stamps from stat data and compares a file's bytes with a copy in memory. The path
 * overload only runs stat and passes the result to the other, which also reads the clock to judge
 * whether the last change lies far enough back.
 */
#include "platform/FileStamp.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zl {

namespace {

int64_t Nanoseconds(const timespec& t) { return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

} // namespace

std::optional<FileStamp> StampOf(const std::string& path)
{
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return StampOf(st);
}

FileStamp StampOf(const struct stat& st)
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    FileStamp stamp;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.modified = Nanoseconds(st.st_mtim);
    stamp.changed = Nanoseconds(st.st_ctim);
    // A zero nanosecond part in either time is taken as a sign of whole-second times. A fine time
    // that happens to fall on a full second just waits 3000 ms instead of 100.
    const bool wholeSeconds = st.st_mtim.tv_nsec == 0 || st.st_ctim.tv_nsec == 0;
    const auto settle = wholeSeconds ? kCoarseStampSettle : kFineStampSettle;
    // Every change sets the change time from the clock, and no program can
    // set it otherwise: a modification time put ahead of the clock tells
    // nothing of when the file last changed.
    stamp.settled = Nanoseconds(now) - stamp.changed >= std::chrono::nanoseconds(settle).count();
    return stamp;
}

bool FileHoldsBytes(const std::string& path, std::string_view bytes)
{
    // O_NONBLOCK keeps the open from waiting for a writer on a FIFO; the check after fstat then
    // refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    const struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) != bytes.size())
        return false;
    std::vector<char> chunk(size_t{1} << 20);
    size_t at = 0;
    for (;;) {
        const ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return at == bytes.size();
        // The file may grow during the read, so the length is tested first to keep memcmp within
        // `bytes`.
        if (static_cast<size_t>(n) > bytes.size() - at ||
            std::memcmp(chunk.data(), bytes.data() + at, static_cast<size_t>(n)) != 0)
            return false;
        at += static_cast<size_t>(n);
    }
}

} // namespace zl
