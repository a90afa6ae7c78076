/*
 * Gives a test process an X display of its own and puts its QApplication there. The first call
 * starts Xvfb, registers its shutdown, points the environment at it and creates the application;
 * later calls return the stored name. An application that already exists is refused with an
 * exception.
 */
#include "tests/ui/qt/XvfbApplication.h"

#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnv.h"

#include <QApplication>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace zl::test {

namespace {

// Starts Xvfb and reads the display number it picked.
std::string StartXvfb(pid_t& pid)
{
    int fds[2];
    if (::pipe(fds) != 0)
        throw std::runtime_error("no pipe for Xvfb");
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        // Only the read end is close-on-exec, so Xvfb inherits this descriptor and writes its
        // number there.
        const std::string fd = std::to_string(fds[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    // With the parent's write end closed, a child that dies early ends the loop and leaves the
    // number empty.
    std::string number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(fds[0]);
    if (pid < 0 || number.empty())
        throw std::runtime_error("Xvfb did not start");
    return ":" + number;
}

} // namespace

std::string EnsureXcbApplication()
{
    static std::string display;
    if (!display.empty())
        return display;
    if (QApplication::instance())
        throw std::logic_error("a QApplication exists already, not on an Xvfb of the test's own");
    pid_t pid = -1;
    display = StartXvfb(pid);
    AtEndOfTests([pid] {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    });
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    EnsureQApplication();
    return display;
}

} // namespace zl::test
