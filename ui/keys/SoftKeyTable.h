#pragma once

#include "display/KavButtons.h"

#include <string>
#include <string_view>
#include <vector>

namespace zl {

// What a soft key is: a plain key (with or without a page it opens), a radio
// key of a choice, a value key with the in-place number editor, or a key
// with the in-place text editor.
enum class TKeyKind { Plain, Radio, Numeric, Text };

// One soft key as the main window declares it. Handler names are those of
// the key-handler registry; an empty name is no handler.
struct TSoftKeyDecl {
    std::string name; // empty for an unnamed key
    TKeyKind kind = TKeyKind::Plain;
    std::string caption;
    std::string subCaption;
    std::string shortSubCaption;
    // What assistive tools read where caption and value line do not tell
    // the key apart; empty: the caption and the value line.
    std::string accessibleName;
    std::string accessibleDescription;
    int tag = 0;
    std::string link; // the page the key opens
    TBreakType breakType = TBreakType::btNone;
    bool enabled = true;
    bool checked = false;
    bool exportSubCaption = true;
    std::string onClick; // plain and radio keys
    std::string onGetValue, onSetValue, onIncrement; // value keys
    std::string onSetText;                           // text keys
    // Value-key editor flags.
    bool delayedIncrement = false;
    bool useSuffixes = true;
    bool bigValue = false;

    // Chained modifiers for the table.
    TSoftKeyDecl& Break(TBreakType type) { breakType = type; return *this; }
    TSoftKeyDecl& Sub(std::string text) { subCaption = std::move(text); return *this; }
    TSoftKeyDecl& Short(std::string text) { shortSubCaption = std::move(text); return *this; }
    TSoftKeyDecl& Accessible(std::string name, std::string description)
    {
        accessibleName = std::move(name);
        accessibleDescription = std::move(description);
        return *this;
    }
    TSoftKeyDecl& Tag(int value) { tag = value; return *this; }
    TSoftKeyDecl& Opens(std::string page) { link = std::move(page); return *this; }
    TSoftKeyDecl& Disabled() { enabled = false; return *this; }
    TSoftKeyDecl& Checked() { checked = true; return *this; }
    TSoftKeyDecl& NoExport() { exportSubCaption = false; return *this; }
    TSoftKeyDecl& Editor(bool delayed, bool suffixes, bool big = false)
    {
        delayedIncrement = delayed;
        useSuffixes = suffixes;
        bigValue = big;
        return *this;
    }
};

// One soft-key page: its title key (caption, second line, the parent page it
// returns to) and its keys top to bottom.
struct TSoftPageDecl {
    std::string name;
    std::string title;
    std::string parent; // empty for the root page
    std::vector<TSoftKeyDecl> keys;
    std::string titleSubCaption;
    std::string onShow, onHide; // page-event handler names
};

// Every page of the main window, the root page "bbMain" first.
const std::vector<TSoftPageDecl>& SoftKeyTable();

// The page of that name in `pages`, or none.
const TSoftPageDecl* FindPage(const std::vector<TSoftPageDecl>& pages, std::string_view name);

} // namespace zl
