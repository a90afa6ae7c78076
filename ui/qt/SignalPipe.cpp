/*
 * Brings SIGTERM, SIGINT and SIGHUP out of the signal handler into Qt's event loop. The handler
 * writes the signal's number as one byte into a socket pair, and a notifier at the other end calls
 * Drain, which runs the OnSignal callback as ordinary code. The write descriptor and the previous
 * handlers are global, so one instance may exist at a time.
 */
#include "ui/qt/SignalPipe.h"

#include "platform/ExceptionGuard.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace zl {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
volatile sig_atomic_t g_writeFd = -1;
struct sigaction g_previous[std::size(kSignals)];

void OnSignal(int signal)
{
    // The interrupted code may be about to read errno, which write can change.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    if (g_writeFd >= 0)
        [[maybe_unused]] auto written = ::write(g_writeFd, &byte, 1);
    errno = saved;
}

} // namespace

TSignalPipe::TSignalPipe(QObject* parent) : QObject(parent)
{
    if (g_writeFd >= 0)
        throw std::logic_error("TSignalPipe: one at a time");
    // Non-blocking, so the handler cannot hang on a full buffer and Drain's loop ends once nothing
    // is left to read.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds_) != 0)
        throw std::runtime_error("TSignalPipe: no socket pair");
    g_writeFd = fds_[0];
    notifier_ = new QSocketNotifier(fds_[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { Drain(); });

    struct sigaction action {};
    action.sa_handler = zl::OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &action, &g_previous[i]);
}

TSignalPipe::~TSignalPipe()
{
    // The old handlers come back before the sockets close, so a late signal does not write to a
    // closed descriptor.
    for (size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    g_writeFd = -1;
    delete notifier_;
    ::close(fds_[0]);
    ::close(fds_[1]);
}

void TSignalPipe::Drain()
{
    unsigned char bytes[16];
    for (;;) {
        const ssize_t n = ::read(fds_[1], bytes, sizeof bytes);
        if (n <= 0)
            break;
        // Signals that arrived together are handled in the order of their bytes.
        for (ssize_t i = 0; i < n; ++i)
            if (OnSignal)
                RunGuarded([this, signal = bytes[i]] { OnSignal(signal); });
    }
}

} // namespace zl
