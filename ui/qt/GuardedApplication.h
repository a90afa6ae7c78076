#pragma once

#include <QApplication>

namespace zl {

// The application object: every event is delivered guarded, so that an
// exception from one of our handlers never unwinds through Qt's loop (a
// refused request is dropped, anything else reaches the error box).
class TGuardedApplication final : public QApplication {
    Q_OBJECT
public:
    TGuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace zl
