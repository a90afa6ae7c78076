/*
 * Builds the menu bar from a table and ties each usable item to a page, a soft key or a click
 * handler. Targets are looked up once, while the menu is built, so the pages and handlers must be
 * complete before BuildMainMenu runs. An item whose target is not found stays in the menu without
 * an action.
 */
#include "ui/keys/qt/MainMenuBar.h"

#include "display/qt/KavButtonBar.h"
#include "display/qt/KavSpeedButton.h"
#include "platform/ExceptionGuard.h"
#include "ui/keys/KeyHandlers.h"
#include "ui/keys/qt/SoftKeyPages.h"

#include <QMenu>
#include <QMenuBar>

#include <functional>

namespace zl {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Returns an empty function for separators and for names that are not found; the caller tests for
// that and connects nothing.
std::function<void()> ItemAction(const TMenuItemDecl& item, const TSoftKeyPages& pages, const TKeyHandlers& handlers)
{
    switch (item.action) {
    case TMenuAction::ShowPage:
        if (TKavButtonBar* page = pages.Page(item.target))
            return [page] { page->SetTopmost(true); };
        break;
    case TMenuAction::ShowPageIfKey: {
        TKavButtonBar* page = pages.Page(item.target);
        TKavSpeedButton* key = pages.Key(item.key);
        if (page && key)
            return [page, key] {
                // Tested at the moment of the click, so the item follows later changes of the
                // key's enabled state.
                if (key->GetEnabled())
                    page->SetTopmost(true);
            };
        break;
    }
    case TMenuAction::PressKey:
        if (TKavSpeedButton* key = pages.Key(item.target))
            return [key] { key->Execute(); };
        break;
    case TMenuAction::RunHandler:
        // The handler is copied and gets a null sender, so a handler that needs a tag has to test
        // for null, as the trigger mode handler does.
        if (TKeyClick click = handlers.Click(item.target))
            return [click] { click(nullptr); };
        break;
    case TMenuAction::Separator:
        break;
    }
    return {};
}

} // namespace

void BuildMainMenu(QMenuBar* menuBar, const std::vector<TMenuDecl>& menus, const TSoftKeyPages& pages,
                   const TKeyHandlers& handlers)
{
    for (const TMenuDecl& decl : menus) {
        QMenu* menu = menuBar->addMenu(Q(decl.title));
        menu->setObjectName(Q(decl.name));
        menu->menuAction()->setObjectName(Q(decl.name + "Title"));
        for (const TMenuItemDecl& item : decl.items) {
            QAction* action = item.action == TMenuAction::Separator ? menu->addSeparator() : menu->addAction(Q(item.caption));
            action->setObjectName(Q(item.name));
            action->setCheckable(item.checkable);
            action->setEnabled(item.enabled);
            std::function<void()> run = ItemAction(item, pages, handlers);
            if (!run)
                continue;
            // Qt flips a checkable action before it emits triggered. An item that was on arrives
            // with checked false and is set back to true, and setChecked does not emit triggered
            // again. The menu bar is the context object, so the connection ends with it.
            QObject::connect(action, &QAction::triggered, menuBar, [action, run](bool checked) {
                // A check mark shows the model's setting: only the refresh that follows moves it.
                if (action->isCheckable())
                    action->setChecked(!checked);
                RunGuarded(run);
            });
        }
    }
}

} // namespace zl
