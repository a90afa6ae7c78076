#pragma once

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace zl::bench {

// Runs this benchmark program again, with the same arguments, under
// dbus-run-session, and gives back its exit code: the programs it starts
// then own their names on a bus of their own. The caller marks the second
// run (an environment variable) before calling.
inline int RerunOnPrivateBus(int argc, char** argv)
{
    std::string self(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
    self.resize(n > 0 ? static_cast<size_t>(n) : 0);
    std::vector<char*> args{const_cast<char*>("dbus-run-session"), const_cast<char*>("--"), self.data()};
    args.insert(args.end(), argv + 1, argv + argc);
    args.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::execvp(args[0], args.data());
        std::perror("dbus-run-session");
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

} // namespace zl::bench
