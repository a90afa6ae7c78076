#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct stat;

namespace zl {

// What tells one version of a file from the next without reading it: any
// change by any program, in place or by a rename over it, gives another
// stamp, except a second change within one tick of the file system's clock
// that keeps the size. A stamp taken once the last change had settled, one
// tick or more before, rules that out: a later change gets a later time.
struct FileStamp {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    // Nanoseconds since the epoch; a program may put the modification time
    // back, never the change time.
    int64_t modified = 0;
    int64_t changed = 0;
    bool settled = false;

    bool SameVersion(const FileStamp& other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               modified == other.modified && changed == other.changed;
    }
};

// How long a change takes to settle where times carry nanoseconds, and where
// they come in whole seconds (FAT keeps even seconds).
inline constexpr std::chrono::milliseconds kFineStampSettle{100};
inline constexpr std::chrono::milliseconds kCoarseStampSettle{3000};

// The stamp of whatever is at `path` now; nothing when nothing is there.
std::optional<FileStamp> StampOf(const std::string& path);
// The stamp of a file as fstat or lstat describe it now.
FileStamp StampOf(const struct stat& st);

// Whether the regular file at `path` holds exactly `bytes`: what tells a
// version whose stamp had not settled from the next. False when it cannot
// be read.
bool FileHoldsBytes(const std::string& path, std::string_view bytes);

} // namespace zl
