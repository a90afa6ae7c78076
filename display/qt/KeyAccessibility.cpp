/*
 * Presents the keys to assistive tools with their own enabled and check state in place of what Qt
 * knows about the widget. The factory makes a TKeyAccessible for each key asked about, which reads
 * the live flags on every query and stores none. The Notify functions only announce that something
 * changed.
 */
#include "display/qt/KeyAccessibility.h"

#include "display/qt/KavButton.h"
#include "display/qt/KavButtonBar.h"
#include "display/qt/KavSpeedButton.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace zl {

namespace {

bool KeyEnabled(const QObject* object)
{
    if (const auto* key = qobject_cast<const TKavSpeedButton*>(object))
        return key->GetEnabled();
    if (const auto* title = qobject_cast<const TKavButton*>(object))
        return title->GetEnabled();
    return true;
}

class TKeyAccessible final : public QAccessibleWidget {
public:
    explicit TKeyAccessible(QWidget* key) : QAccessibleWidget(key) {}

    // Some bridges export checked but not checkable: the role says it too.
    QAccessible::Role role() const override
    {
        if (const auto* key = qobject_cast<const TKavSpeedButton*>(object()); key && key->GetCheckable())
            return key->GetRadioItem() ? QAccessible::RadioButton : QAccessible::CheckBox;
        return QAccessibleWidget::role();
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // The bit is only ever added: a widget that Qt itself has disabled stays disabled whatever
        // the key's flag says.
        if (!KeyEnabled(object()))
            s.disabled = true;
        if (const auto* key = qobject_cast<const TKavSpeedButton*>(object()); key && key->GetCheckable()) {
            s.checkable = true;
            s.checked = key->GetChecked();
        }
        return s;
    }
};

QAccessibleInterface* KeyAccessibleFactory(const QString&, QObject* object)
{
    if (qobject_cast<TKavSpeedButton*>(object) || qobject_cast<TKavButton*>(object))
        return new TKeyAccessible(static_cast<QWidget*>(object));
    // Null tells Qt that this factory does not handle the object, so other widgets keep their
    // usual interface.
    return nullptr;
}

} // namespace

void InstallKeyAccessibility()
{
    // A static local is initialised once, so later keys do not register the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(KeyAccessibleFactory);
        return true;
    }();
    (void)installed;
}

void NotifyKeyEnabledChanged(QWidget* key)
{
    if (!QAccessible::isActive())
        return;
    QAccessible::State changed;
    // The bits name which states changed, not their new values, so this is right for enabling too.
    changed.disabled = true;
    QAccessibleStateChangeEvent event(key, changed);
    QAccessible::updateAccessibility(&event);
}

void NotifyKeyCheckedChanged(QWidget* key)
{
    if (!QAccessible::isActive())
        return;
    QAccessible::State changed;
    changed.checkable = true;
    changed.checked = true;
    QAccessibleStateChangeEvent event(key, changed);
    QAccessible::updateAccessibility(&event);
}

} // namespace zl
