#pragma once

#include "ui/keys/SoftKeyTable.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace zl {

class TKavButtonBar;
class TKavSpeedButton;
class TKeyHandlers;

// The soft-key pages and the named keys built from the key table, found by
// their names. The widgets belong to the column they were built in.
struct TSoftKeyPages {
    std::map<std::string, TKavButtonBar*, std::less<>> pages;
    std::map<std::string, TKavSpeedButton*, std::less<>> keys;

    // None for a name the table does not hold.
    TKavButtonBar* Page(std::string_view name) const;
    TKavSpeedButton* Key(std::string_view name) const;
};

// Key geometry and colours of every page.
inline constexpr int kSoftKeyHeight = 50;
inline constexpr TColor kSoftKeyColor = 13161688;       // RGB 216, 212, 200
inline constexpr TColor kSoftKeySelectColor = 7896961;  // RGB 129, 127, 120

// Builds every page of `decls` as a hidden child of `column`, keys
// `keyWidth` wide, in English (the form's language; the window translates
// itself afterwards). Each key takes its handlers from `handlers` as they
// are now; an exception a handler throws never leaves the key.
TSoftKeyPages BuildSoftKeyPages(QWidget* column, const std::vector<TSoftPageDecl>& decls, const TKeyHandlers& handlers,
                                int keyWidth);

} // namespace zl
