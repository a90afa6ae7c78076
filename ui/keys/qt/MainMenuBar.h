#pragma once

#include "ui/keys/MainMenuTable.h"

#include <vector>

class QMenuBar;

namespace zl {

class TKeyHandlers;
struct TSoftKeyPages;

// Fills `menuBar` with the menus of `menus` (English; the window translates
// itself afterwards). Each menu and item carries its name as objectName, a
// menu's own entry in the bar its name followed by "Title". Items show
// pages and press keys of `pages` (which must outlive the menu bar) and run
// click handlers of `handlers` as they are now.
void BuildMainMenu(QMenuBar* menuBar, const std::vector<TMenuDecl>& menus, const TSoftKeyPages& pages,
                   const TKeyHandlers& handlers);

} // namespace zl
