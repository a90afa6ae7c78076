/*
 * Checks the main menu table against the soft key table and the translation table, with no window
 * involved. Menu items refer to pages, keys and handlers by name, so a renamed key would otherwise
 * leave an item that leads nowhere. The first test follows those names, and the second looks up
 * the texts.
 */
#include "display/LangModule.h"
#include "platform/ResourceFile.h"
#include "ui/keys/MainMenuTable.h"
#include "ui/keys/SoftKeyTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace zl {
namespace {

// Null when no key has the name; the tests use the result only as a yes or no.
const TSoftKeyDecl* FindKey(const std::string& name)
{
    for (const TSoftPageDecl& page : SoftKeyTable())
        for (const TSoftKeyDecl& key : page.keys)
            if (key.name == name)
                return &key;
    return nullptr;
}

// Compares the handler a key declares for its click, not the key's name, so a handler counts only
// if some key runs it.
bool IsClickHandler(const std::string& name)
{
    for (const TSoftPageDecl& page : SoftKeyTable())
        for (const TSoftKeyDecl& key : page.keys)
            if (key.onClick == name)
                return true;
    return false;
}

// Every item reaches what the key tree holds: its page, its key or the
// handler of a key.
TEST(MainMenuTableTest, ItemsReachPagesKeysAndHandlersOfTheTree)
{
    // Menus and items share one set, so a name used by both a menu and an item is caught too.
    // Unnamed items are left out, as they would all collide on the empty name.
    std::set<std::string> names;
    for (const TMenuDecl& menu : MainMenuTable()) {
        EXPECT_TRUE(names.insert(menu.name).second) << menu.name;
        for (const TMenuItemDecl& item : menu.items) {
            SCOPED_TRACE(menu.name + " " + item.caption);
            if (!item.name.empty()) {
                EXPECT_TRUE(names.insert(item.name).second) << item.name;
            }
            switch (item.action) {
            // This action needs both a key and a page, so it checks the key and falls through to
            // the page check.
            case TMenuAction::ShowPageIfKey:
                EXPECT_TRUE(FindKey(item.key));
                [[fallthrough]];
            case TMenuAction::ShowPage:
                EXPECT_TRUE(FindPage(SoftKeyTable(), item.target));
                break;
            case TMenuAction::PressKey:
                EXPECT_TRUE(FindKey(item.target));
                break;
            case TMenuAction::RunHandler:
                EXPECT_TRUE(IsClickHandler(item.target));
                break;
            case TMenuAction::Separator:
                EXPECT_TRUE(item.caption.empty());
                break;
            }
        }
    }
    EXPECT_EQ(MainMenuTable().size(), 10u);
    // What the mode trimming deletes exists.
    for (const char* name : {"miService", "miServiceEnd", "miSynthesizer", "miFactoryTest"})
        EXPECT_TRUE(names.contains(name)) << name;
}

TEST(MainMenuTableTest, TitlesStandApartAndEveryTextHasARussianTranslation)
{
    TLangModule lang;
    lang.UseEnglish = false;
    TResourceFile table("English");
    lang.LoadTable(table);
    for (const TMenuDecl& menu : MainMenuTable()) {
        SCOPED_TRACE(menu.title);
        EXPECT_TRUE(menu.title.starts_with(' ') && menu.title.ends_with(' '));
        // The title is looked up with its surrounding spaces, so the table entry has to contain
        // them as well. A translation equal to the source counts as missing.
        EXPECT_NE(lang.Translate(menu.title), menu.title);
        for (const TMenuItemDecl& item : menu.items)
            if (!item.caption.empty()) {
                EXPECT_NE(lang.Translate(item.caption), item.caption) << item.caption;
            }
    }
}

} // namespace
} // namespace zl
