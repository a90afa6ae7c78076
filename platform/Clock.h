#pragma once

#include <atomic>
#include <cstdint>

namespace zl {

struct LocalTime {
    int year = 2000, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    friend bool operator==(const LocalTime&, const LocalTime&) = default;
};

// Time source of the program: steady milliseconds for elapsed times and the
// local wall time for display.
class IClock {
public:
    virtual ~IClock() = default;
    virtual int64_t SteadyMs() const = 0;
    virtual LocalTime Now() const = 0;
};

class SystemClock final : public IClock {
public:
    int64_t SteadyMs() const override;
    LocalTime Now() const override;
    static SystemClock& Instance();
};

// A clock that moves only when told; thread-safe to read.
class ManualClock final : public IClock {
public:
    explicit ManualClock(int64_t startMs = 0) : ms_(startMs) {}
    int64_t SteadyMs() const override { return ms_.load(); }
    LocalTime Now() const override { return wall_; }
    void Advance(int64_t ms) { ms_ += ms; }
    void Set(int64_t ms) { ms_ = ms; }
    void SetWall(const LocalTime& t) { wall_ = t; }

private:
    std::atomic<int64_t> ms_;
    LocalTime wall_;
};

} // namespace zl
