/*
 * Holds an exclusive flock on a per-number file while the object lives; closing the descriptor
 * releases it, and the file stays behind.
 */
#include "platform/DeviceLock.h"

#include "platform/Folders.h"

#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace zl {

std::optional<DeviceLock> DeviceLock::TryAcquire(int deviceNumber)
{
    std::string folder = RuntimeFolder();
    if (folder.empty())
        return std::nullopt;
    std::string path = folder + "KavelRunningMutex-" + std::to_string(deviceNumber);
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return std::nullopt;
    // LOCK_NB makes a lock held elsewhere fail at once instead of waiting.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    return DeviceLock(fd);
}

DeviceLock& DeviceLock::operator=(DeviceLock&& other) noexcept
{
    if (this != &other) {
        // The lock held so far is released before the other one is taken over.
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

DeviceLock::~DeviceLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

} // namespace zl
