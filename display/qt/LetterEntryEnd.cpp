#include "display/qt/LetterEntryEnd.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace zl {

namespace {

bool IsEnter(const QEvent* event)
{
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Watches the application's input until the next key or mouse press.
class TLetterEntryEnd : public QObject {
public:
    // The application forgets a filter that goes, also while it ends itself.
    explicit TLetterEntryEnd(QWidget* focus) : QObject(qApp), focus_(focus) { qApp->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A key reaches the window's QWindow first and the widget after.
        if (!watched->isWidgetType())
            return false;
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // The press of that Enter follows; no shortcut may take it first.
            if (IsEnter(event) && focus_ && watched == focus_) {
                event->accept();
                return true;
            }
            Disarm();
            return false;
        case QEvent::KeyPress: {
            const bool ends = IsEnter(event) && focus_ && watched == focus_;
            Disarm();
            return ends;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            Disarm();
            return false;
        default:
            return false;
        }
    }

private:
    void Disarm()
    {
        qApp->removeEventFilter(this);
        deleteLater();
    }

    QPointer<QWidget> focus_;
};

QPointer<TLetterEntryEnd>& Armed()
{
    static QPointer<TLetterEntryEnd> armed;
    return armed;
}

} // namespace

void EndLetterEntryWithNextEnter(QWidget* focus)
{
    delete Armed().data();
    if (focus && qApp)
        Armed() = new TLetterEntryEnd(focus);
}

} // namespace zl
