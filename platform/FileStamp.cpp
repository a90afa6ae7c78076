#include "platform/FileStamp.h"

#include <ctime>
#include <sys/stat.h>

namespace zl {

namespace {

int64_t Nanoseconds(const timespec& t) { return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

} // namespace

std::optional<FileStamp> StampOf(const std::string& path)
{
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    FileStamp stamp;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.modified = Nanoseconds(st.st_mtim);
    stamp.changed = Nanoseconds(st.st_ctim);
    const bool wholeSeconds = st.st_mtim.tv_nsec == 0 || st.st_ctim.tv_nsec == 0;
    const auto settle = wholeSeconds ? kCoarseStampSettle : kFineStampSettle;
    // Every change sets the change time from the clock, and no program can
    // set it otherwise: a modification time put ahead of the clock tells
    // nothing of when the file last changed.
    stamp.settled = Nanoseconds(now) - stamp.changed >= std::chrono::nanoseconds(settle).count();
    return stamp;
}

} // namespace zl
