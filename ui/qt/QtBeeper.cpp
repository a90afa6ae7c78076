/*
 * Carries a beep to the application object's thread and rings the X11 bell there, or Qt's own beep
 * where there is no X11 display.
 */
#include "ui/qt/QtBeeper.h"

#include "ui/qt/X11Bell.h"

#include <QApplication>
#include <QMetaObject>

namespace zl {

namespace {

void Ring(int hz, int ms)
{
    const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (Display* display = x11 ? x11->display() : nullptr)
        RingX11Bell(display, hz, ms);
    else
        QApplication::beep();
}

} // namespace

// From another thread the call is queued and returns before the sound.
void QtBeeper::Beep(int hz, int ms)
{
    // The bell belongs to the main thread.
    if (QApplication* app = qApp)
        QMetaObject::invokeMethod(app, [hz, ms] { Ring(hz, ms); }, Qt::AutoConnection);
}

} // namespace zl
