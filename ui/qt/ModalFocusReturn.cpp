/*
 * Filters the events of the whole application and, when a modal top-level window hides, queues
 * ReturnFocus for a later turn of the event loop. The filter only observes: the event itself goes
 * on as it came.
 */
#include "ui/qt/ModalFocusReturn.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace zl {

TModalFocusReturn::TModalFocusReturn(QWidget* mainWindow) : QObject(mainWindow), mainWindow_(mainWindow)
{
    qApp->installEventFilter(this);
}

TModalFocusReturn::~TModalFocusReturn() { qApp->removeEventFilter(this); }

bool TModalFocusReturn::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Hide && watched->isWidgetType()) {
        auto* window = static_cast<QWidget*>(watched);
        // Once the window has gone from the screen and from Qt's list of modal windows.
        if (window != mainWindow_ && window->isWindow() && window->isModal())
            QTimer::singleShot(0, this, [this] { ReturnFocus(); });
    }
    return QObject::eventFilter(watched, event);
}

void TModalFocusReturn::ReturnFocus()
{
    QWidget* target = QApplication::activeModalWidget();
    if (!target)
        target = mainWindow_;
    // A hidden target is not activated, and one that is already active is left alone.
    if (target->isVisible() && !target->isActiveWindow())
        target->activateWindow();
}

} // namespace zl
