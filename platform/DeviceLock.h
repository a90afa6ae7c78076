#pragma once

#include <optional>

namespace zl {

// Reserves instrument number n (0..7) for this program instance: an flock on
// "KavelRunningMutex-<n>" in the private runtime folder. The USB interface
// claim is the real reservation; this keeps a second instance from trying.
class DeviceLock {
public:
    static std::optional<DeviceLock> TryAcquire(int deviceNumber);

    DeviceLock(DeviceLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    DeviceLock& operator=(DeviceLock&& other) noexcept;
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;
    ~DeviceLock();

private:
    explicit DeviceLock(int fd) : fd_(fd) {}
    int fd_;
};

} // namespace zl
