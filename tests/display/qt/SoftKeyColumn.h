#pragma once

#include "display/qt/KavButton.h"
#include "display/qt/KavButtonBar.h"
#include "display/qt/KavEditButton.h"
#include "display/qt/KavSpeedButton.h"

#include <QWidget>

#include <map>
#include <string>
#include <vector>

namespace zl::test {

// Soft-key pages declared from a table, as the main window declares its own:
// a column of pages inside a top-level window.
struct KeyDecl {
    const char* caption;
    const char* subCaption = "";
    int tag = 0;
    bool radio = false;
    const char* link = nullptr; // name of the page it opens
    bool value = false;         // a numeric value key
    TBreakType breakType = TBreakType::btNone;
};

struct PageDecl {
    const char* name;
    const char* title;
    const char* parent; // nullptr for the root page
    std::vector<KeyDecl> keys;
};

class SoftKeyColumn {
public:
    static constexpr int kKeyWidth = 115;
    static constexpr int kKeyHeight = 50;

    SoftKeyColumn(const std::vector<PageDecl>& pages, int height);

    QWidget window;
    QWidget* column; // the panel that holds every page

    TKavButtonBar* Page(const std::string& name) const { return pages_.at(name); }
    // The key of a page by its caption (the first one).
    TKavSpeedButton* Key(const std::string& page, const QString& caption) const;
    TKavEditButton* ValueKey(const std::string& page, const QString& caption) const;
    // Resizes the column and every page in it.
    void SetHeight(int height);
    // Shows the window and waits until it is active, so that focus moves.
    bool ShowActive();

private:
    std::map<std::string, TKavButtonBar*> pages_;
};

} // namespace zl::test
