#pragma once

#include <string>

namespace zl {

// What the key families ask of the window: soft keys and pages, menu items
// and status-bar cells, all by the names of the form. A name the window
// does not hold changes nothing. Setting what a control already shows
// changes nothing either (no repaint).
class ISoftKeyView {
public:
    virtual ~ISoftKeyView() = default;

    // --- Keys ---------------------------------------------------------------
    virtual void SetKeyCaption(const std::string& key, const std::string& text) = 0;
    virtual void SetKeySubCaption(const std::string& key, const std::string& text) = 0;
    // What a checked radio key gives its page's title key in place of its
    // caption and value line.
    virtual void SetKeyShortSubCaption(const std::string& key, const std::string& text) = 0;
    virtual void SetKeyChecked(const std::string& key, bool checked) = 0;
    virtual void SetKeyEnabled(const std::string& key, bool enabled) = 0;
    // Presses a key by its name as the user would: its page comes to the top first.
    virtual void PressKey(const std::string& key) = 0;

    // --- Pages --------------------------------------------------------------
    // Checks the page's key whose Tag is `tag` (the last one, top to bottom);
    // nothing when the page has none.
    virtual void CheckKeyByTag(const std::string& page, int tag) = 0;
    // Checks the page's key at `position` (0 = the first key); nothing outside the page.
    virtual void CheckKeyAt(const std::string& page, int position) = 0;
    // Leaves none of the page's radio keys checked, for a setting that no
    // key offers: the page and the key leading to it show no choice.
    virtual void CheckNoKey(const std::string& page) = 0;
    virtual void SetTitleSubCaption(const std::string& page, const std::string& text) = 0;
    // Brings the page to the top with the focus on its title key.
    virtual void ShowPage(const std::string& page) = 0;
    // Shows the parent page of a page.
    virtual void ReturnFromPage(const std::string& page) = 0;
    // Whether the page is the one on top of its key bar.
    virtual bool IsPageShown(const std::string& /*page*/) const { return false; }

    // --- Menu ---------------------------------------------------------------
    virtual void SetMenuChecked(const std::string& item, bool checked) = 0;
    virtual void SetMenuEnabled(const std::string& item, bool enabled) = 0;

    // --- Status bar ---------------------------------------------------------
    // A cell's label ("lbTriggerMode") and the cell's panel ("bOverload").
    virtual void SetLabelText(const std::string& label, const std::string& text) = 0;
    virtual void SetPanelVisible(const std::string& panel, bool visible) = 0;
    // Sizes every cell to its text.
    virtual void ArrangeStatusBar() = 0;
};

} // namespace zl
