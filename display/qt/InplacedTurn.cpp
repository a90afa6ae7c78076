#include "display/qt/InplacedTurn.h"

#include "platform/ExceptionGuard.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace zl::InplacedTurn {

namespace {

struct OpenControl {
    QPointer<QWidget> control;
    std::function<void()> end;
};

OpenControl& Open()
{
    static OpenControl open;
    return open;
}

} // namespace

void Opening(QWidget* control, std::function<void()> end)
{
    OpenControl earlier = std::exchange(Open(), OpenControl{control, std::move(end)});
    // A refused value must not keep the new one from opening.
    if (earlier.control && earlier.control != control && earlier.end)
        RunGuarded(earlier.end);
}

void Ended(const QWidget* control)
{
    if (Open().control == control)
        Open() = {};
}

QWidget* Current() { return Open().control; }

QMetaObject::Connection WatchWindowFocus(QWidget* control, std::function<void()> lost)
{
    QWindow* handle = control->window()->windowHandle();
    if (!handle)
        return {};
    // The active window's own focus-out does it there, with its reasons; no
    // focus at all comes only while widgets go away.
    return QObject::connect(handle, &QWindow::focusObjectChanged, control,
                            [control, lost = std::move(lost)](QObject* now) {
                                if (now && now != control && !control->isActiveWindow())
                                    RunGuarded(lost);
                            });
}

QWidget* FocusToReturn(QWidget* parent)
{
    if (QWidget* focus = QApplication::focusWidget())
        return focus;
    QWidget* last = parent ? parent->window()->focusWidget() : nullptr;
    return last && last->isVisible() ? last : nullptr;
}

} // namespace zl::InplacedTurn
