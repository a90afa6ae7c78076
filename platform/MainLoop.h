#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace zl {

using Task = std::function<void()>;
using TimerId = uint64_t;

// Held by an object that receives posted work or timer calls; when the
// object dies its token expires and the work aimed at it is dropped.
class Lifetime {
public:
    Lifetime() : alive_(std::make_shared<char>(0)) {}
    Lifetime(const Lifetime&) : Lifetime() {}
    Lifetime& operator=(const Lifetime&) { return *this; }
    std::weak_ptr<const void> Token() const { return alive_; }

private:
    std::shared_ptr<char> alive_;
};

// The main thread's event loop: posted closures, message pumping and timers.
// Everything except Post runs on the main thread.
class MainLoop {
public:
    virtual ~MainLoop() = default;

    // Thread-safe: runs `task` on the main thread at its next pump.
    virtual void Post(Task task) = 0;

    // As Post, but dropped when `alive` has expired by the time it runs.
    void Post(std::weak_ptr<const void> alive, Task task);

    // Runs what is ready now (posted work and due timers); true if anything ran.
    virtual bool PumpOnce() = 0;

    // Keeps handling events for `ms` milliseconds of the loop's clock.
    virtual void PumpFor(int64_t ms) = 0;

    // Timers run `task` after `intervalMs`, once or repeatedly until stopped.
    virtual TimerId StartTimer(int64_t intervalMs, bool repeating, Task task) = 0;
    virtual void StopTimer(TimerId id) = 0;

    TimerId StartTimer(int64_t intervalMs, bool repeating, std::weak_ptr<const void> alive, Task task);

    // Runs `task` once after `ms` milliseconds.
    TimerId SingleShot(int64_t ms, Task task) { return StartTimer(ms, false, std::move(task)); }
};

} // namespace zl
