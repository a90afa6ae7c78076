#pragma once

#include <functional>
#include <sys/types.h>

namespace zl::test {

// Work run in a child process that stops where it calls `hold`: it tells
// the test and waits there, to be killed (as the program is, part-way
// through a write) or let go on. The child runs only the work and ends with
// success when it returns.
class HeldChild {
public:
    using Work = std::function<void(const std::function<void()>& hold)>;
    explicit HeldChild(const Work& work);
    // Kills a child still running.
    ~HeldChild();
    HeldChild(const HeldChild&) = delete;
    HeldChild& operator=(const HeldChild&) = delete;

    // Waits until the child holds; false when it ended first.
    bool Held();
    // SIGKILL, then the child is reaped.
    void Kill();
    // Lets the child go on; true when it then ends with success.
    bool Finish();

private:
    bool Reap();

    pid_t pid_ = -1;
    int held_ = -1; // read end: a byte when the child holds
    int go_ = -1;   // write end: a byte lets it go on
};

} // namespace zl::test
