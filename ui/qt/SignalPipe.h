#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace zl {

// SIGTERM, SIGINT and SIGHUP as one event on the main thread: the handler
// only writes a byte into a pipe, and the loop reads it and calls OnSignal
// with the signal's number. One instance at a time; the previous handlers
// come back when it goes.
class TSignalPipe final : public QObject {
    Q_OBJECT
public:
    explicit TSignalPipe(QObject* parent = nullptr);
    ~TSignalPipe() override;
    TSignalPipe(const TSignalPipe&) = delete;
    TSignalPipe& operator=(const TSignalPipe&) = delete;

    std::function<void(int signal)> OnSignal;

private:
    void Drain();

    int fds_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace zl
