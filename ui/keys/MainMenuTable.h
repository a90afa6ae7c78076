#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zl {

// What a main-menu item does.
enum class TMenuAction {
    Separator,
    ShowPage,        // brings `target` (a page) to the top
    ShowPageIfKey,   // the same, only while the key `key` is enabled
    PressKey,        // presses the soft key `target` as the user would
    RunHandler,      // runs the click handler `target` without a soft key as sender
};

struct TMenuItemDecl {
    std::string name; // empty for an unnamed separator
    std::string caption;
    TMenuAction action = TMenuAction::Separator;
    std::string target;
    std::string key; // ShowPageIfKey: the key whose enabled state decides
    bool checkable = false;
    bool enabled = true;
};

struct TMenuDecl {
    std::string name;
    std::string title; // with a blank before and after the word
    std::vector<TMenuItemDecl> items;
};

// The main menu, menus from left to right.
const std::vector<TMenuDecl>& MainMenuTable();

} // namespace zl
