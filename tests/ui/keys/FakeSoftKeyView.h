/*
 * Records calls to the key window so that tests can read them back. A setter overwrites one map
 * entry under the name it is given, so a test sees the last write and not how many there were.
 * Presses and page moves go to log in call order instead. The members are public, so a test can
 * also fill them beforehand to set up a starting state.
 */
#pragma once

#include "ui/keys/SoftKeyView.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace zl::test {

// The window as a key family leaves it: the last text, check and enabled
// state written to each key, item and cell, and the pages it moved to.
class FakeSoftKeyView final : public ISoftKeyView {
public:
    void SetKeyCaption(const std::string& key, const std::string& text) override { captions[key] = text; }
    void SetKeySubCaption(const std::string& key, const std::string& text) override { subCaptions[key] = text; }
    void SetKeyShortSubCaption(const std::string& key, const std::string& text) override
    {
        shortSubCaptions[key] = text;
    }
    void SetKeyChecked(const std::string& key, bool on) override { checked[key] = on; }
    void SetKeyEnabled(const std::string& key, bool on) override { enabled[key] = on; }
    void PressKey(const std::string& key) override { log.push_back("press " + key); }
    // Takes the page out of noKey but leaves an earlier position in checkedAt, as tags and
    // positions are kept apart.
    void CheckKeyByTag(const std::string& page, int tag) override
    {
        checkedTag[page] = tag;
        noKey.erase(page);
    }
    void CheckKeyAt(const std::string& page, int position) override
    {
        checkedAt[page] = position;
        noKey.erase(page);
    }
    // Drops both tag and position, so no earlier check outlives this call.
    void CheckNoKey(const std::string& page) override
    {
        checkedTag.erase(page);
        checkedAt.erase(page);
        noKey.insert(page);
    }
    void SetTitleSubCaption(const std::string& page, const std::string& text) override { titles[page] = text; }
    void ShowPage(const std::string& page) override { log.push_back("show " + page); }
    void ReturnFromPage(const std::string& page) override { log.push_back("return " + page); }
    // Answers from shownPage, which the test sets itself: ShowPage and ReturnFromPage only write
    // to log.
    bool IsPageShown(const std::string& page) const override { return page == shownPage; }
    void SetMenuChecked(const std::string& item, bool on) override { menuChecked[item] = on; }
    void SetMenuEnabled(const std::string& item, bool on) override { menuEnabled[item] = on; }
    void SetLabelText(const std::string& label, const std::string& text) override { labels[label] = text; }
    void SetPanelVisible(const std::string& panel, bool visible) override { panels[panel] = visible; }
    void ArrangeStatusBar() override { ++arranged; }

    // Reading with [] adds an empty text or false for an unwritten name; use contains to tell that
    // from a written one.
    std::map<std::string, std::string> captions, subCaptions, shortSubCaptions, titles, labels;
    std::map<std::string, bool> checked, enabled, menuChecked, menuEnabled, panels;
    std::map<std::string, int> checkedTag, checkedAt;
    std::set<std::string> noKey; // pages left without a checked key
    std::vector<std::string> log;
    int arranged = 0;
    std::string shownPage; // the page IsPageShown answers for
};

} // namespace zl::test
