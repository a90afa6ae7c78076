#include "display/qt/TranslateComponent.h"

#include "display/LangModule.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTabWidget>
#include <QWidget>

#include <vector>

namespace zl {

QString Translate(const TLangModule& lang, const QString& text)
{
    return QString::fromStdString(lang.Translate(text.toStdString()));
}

namespace {

void TranslateOne(const TLangModule& lang, QObject* object)
{
    auto tr = [&lang](const QString& text) { return Translate(lang, text); };
    if (auto* own = dynamic_cast<ITranslatable*>(object)) {
        own->TranslateTexts(lang);
    } else if (auto* label = qobject_cast<QLabel*>(object)) {
        label->setText(tr(label->text()));
    } else if (auto* button = qobject_cast<QAbstractButton*>(object)) {
        button->setText(tr(button->text()));
        // A glyph button's hint, and the name assistive tools read from it.
        if (!button->toolTip().isEmpty())
            button->setToolTip(tr(button->toolTip()));
        if (!button->accessibleName().isEmpty())
            button->setAccessibleName(tr(button->accessibleName()));
    } else if (auto* group = qobject_cast<QGroupBox*>(object)) {
        group->setTitle(tr(group->title()));
    } else if (auto* menu = qobject_cast<QMenu*>(object)) {
        menu->setTitle(tr(menu->title()));
    } else if (auto* action = qobject_cast<QAction*>(object)) {
        // A tip that was never set follows the text; translating it again
        // after the text is harmless, since no Russian text is a source.
        action->setText(tr(action->text()));
        action->setToolTip(tr(action->toolTip()));
        if (!action->statusTip().isEmpty())
            action->setStatusTip(tr(action->statusTip()));
    } else if (auto* tabs = qobject_cast<QTabWidget*>(object)) {
        for (int i = 0; i < tabs->count(); ++i)
            tabs->setTabText(i, tr(tabs->tabText(i)));
    }
}

void TranslateChildren(const TLangModule& lang, QObject* parent)
{
    // Guarded copies: a setter may create or drop helper children on the way.
    std::vector<QPointer<QObject>> children(parent->children().begin(), parent->children().end());
    for (const QPointer<QObject>& child : children) {
        if (child)
            TranslateOne(lang, child);
        if (child)
            TranslateChildren(lang, child);
    }
}

} // namespace

void TranslateComponent(const TLangModule& lang, QObject* component)
{
    if (!component || lang.SourceTexts().empty())
        return;
    if (auto* widget = qobject_cast<QWidget*>(component); widget && widget->isWindow())
        widget->setWindowTitle(Translate(lang, widget->windowTitle()));
    TranslateChildren(lang, component);
}

} // namespace zl
