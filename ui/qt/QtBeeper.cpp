#include "ui/qt/QtBeeper.h"

#include <QApplication>
#include <QMetaObject>

namespace zl {

void QtBeeper::Beep(int, int)
{
    // The bell belongs to the main thread.
    if (QApplication* app = qApp)
        QMetaObject::invokeMethod(app, [] { QApplication::beep(); }, Qt::AutoConnection);
}

} // namespace zl
