#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace zl {

// Injectable sleep, so paced code can be tested without waiting.
class ISleeper {
public:
    virtual ~ISleeper() = default;
    virtual void SleepMs(int64_t ms) = 0;
};

class RealSleeper final : public ISleeper {
public:
    void SleepMs(int64_t ms) override;
    static RealSleeper& Instance();
};

// Records the requested sleeps and returns at once.
class RecordingSleeper final : public ISleeper {
public:
    void SleepMs(int64_t ms) override;
    std::vector<int64_t> Sleeps() const;
    // Forgets the sleeps recorded so far (a long run would keep every one).
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<int64_t> sleeps_;
};

} // namespace zl
