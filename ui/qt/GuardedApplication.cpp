/*
 * Runs Qt's event delivery inside RunGuarded; if a handler throws, the event is reported as not
 * handled.
 */
#include "ui/qt/GuardedApplication.h"

#include "platform/ExceptionGuard.h"

namespace zl {

TGuardedApplication::TGuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TGuardedApplication::notify(QObject* receiver, QEvent* event)
{
    bool handled = false;
    RunGuarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

} // namespace zl
