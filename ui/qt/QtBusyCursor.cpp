/*
 * Uses Qt's stack of override cursors, so each Show needs a Restore of its own.
 */
#include "ui/qt/QtBusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace zl {

void QtBusyCursor::Show() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }

void QtBusyCursor::Restore() { QGuiApplication::restoreOverrideCursor(); }

} // namespace zl
