/*
 * Forks a child that runs the given work and uses two pipes to stop and release it: one byte on
 * the first says the child holds, one byte on the second lets it go on. Each side closes the ends
 * it does not use, so that the other side's exit shows as end of file.
 */
#include "tests/support/HeldChild.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace zl::test {

HeldChild::HeldChild(const Work& work)
{
    int held[2];
    int go[2];
    if (::pipe(held) != 0)
        throw std::runtime_error("cannot make a pipe");
    if (::pipe(go) != 0) {
        ::close(held[0]);
        ::close(held[1]);
        throw std::runtime_error("cannot make a pipe");
    }
    pid_ = ::fork();
    if (pid_ < 0)
        throw std::runtime_error("cannot fork");
    if (pid_ == 0) {
        ::close(held[0]);
        ::close(go[1]);
        int code = 0;
        try {
            work([&] {
                char byte = 1;
                char answer = 0;
                if (::write(held[1], &byte, 1) != 1 || ::read(go[0], &answer, 1) != 1)
                    ::_exit(3);
            });
        } catch (...) {
            // Work that throws ends the child with code 2, so Finish gives false.
            code = 2;
        }
        // Nothing of the test's process runs in the child: no test
        // results, no handlers at exit.
        ::_exit(code);
    }
    ::close(held[1]);
    ::close(go[0]);
    held_ = held[0];
    go_ = go[1];
}

HeldChild::~HeldChild()
{
    if (pid_ > 0)
        Kill();
    ::close(held_);
    ::close(go_);
}

bool HeldChild::Held()
{
    char byte = 0;
    ssize_t n;
    // A read of 0 bytes means the child ended without holding.
    while ((n = ::read(held_, &byte, 1)) < 0 && errno == EINTR) {
    }
    return n == 1;
}

void HeldChild::Kill()
{
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGKILL);
    Reap();
}

bool HeldChild::Finish()
{
    const char byte = 1;
    if (pid_ <= 0 || ::write(go_, &byte, 1) != 1)
        return false;
    return Reap();
}

bool HeldChild::Reap()
{
    int status = 0;
    pid_t got;
    while ((got = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
    }
    // Once reaped, the pid may be given to another process; -1 keeps Kill and the destructor from
    // signalling it.
    pid_ = -1;
    return got > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace zl::test
