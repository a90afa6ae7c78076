#pragma once

#include "display/KavButtons.h"

#include <map>
#include <string>
#include <vector>

class QWidget;

namespace zl {

class TKavButtonBar;
class TKavSpeedButton;

// One soft key of a page as the form declares it.
struct TKeyDecl {
    const char* name; // objectName; "" for an unnamed key
    const char* caption;
    int tag = 0;
    bool radio = false;
    const char* link = nullptr; // the page it opens
    TBreakType breakType = TBreakType::btNone;
    const char* subCaption = "";
    const char* shortSubCaption = "";
};

struct TPageDecl {
    const char* name;
    const char* title;
    const char* parent; // the page the title key returns to; none for the root
    std::vector<TKeyDecl> keys;
    const char* subCaption = "";
};

// The page tree of the main window.
const std::vector<TPageDecl>& SoftKeyPages();

// The pages and keys built into a column, found by their names.
struct TSoftKeyTree {
    std::map<std::string, TKavButtonBar*, std::less<>> pages;
    std::map<std::string, TKavSpeedButton*, std::less<>> keys;
};

// Builds every page of `decls` as a hidden child of `column`, keys sized
// `keyWidth` wide.
TSoftKeyTree BuildSoftKeyTree(QWidget* column, const std::vector<TPageDecl>& decls, int keyWidth);

} // namespace zl
