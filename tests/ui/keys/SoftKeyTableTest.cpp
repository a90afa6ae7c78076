#include "display/LangModule.h"
#include "platform/ResourceFile.h"
#include "ui/keys/SoftKeyTable.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace zl {
namespace {

const std::vector<TSoftPageDecl>& Pages() { return SoftKeyTable(); }

TEST(SoftKeyTableTest, HoldsEveryPageAndKeyOfTheForm)
{
    std::map<TKeyKind, int> kinds;
    for (const TSoftPageDecl& page : Pages())
        for (const TSoftKeyDecl& key : page.keys)
            ++kinds[key.kind];
    EXPECT_EQ(Pages().size(), 101u);
    EXPECT_EQ(kinds[TKeyKind::Plain] + kinds[TKeyKind::Radio], 540);
    EXPECT_EQ(kinds[TKeyKind::Numeric], 75);
    EXPECT_EQ(kinds[TKeyKind::Text], 1);
    EXPECT_EQ(Pages().front().name, "bbMain");
}

TEST(SoftKeyTableTest, NamesAreUniqueAndEveryLinkReachesAPage)
{
    std::set<std::string> pageNames, keyNames;
    for (const TSoftPageDecl& page : Pages()) {
        EXPECT_TRUE(pageNames.insert(page.name).second) << page.name;
        for (const TSoftKeyDecl& key : page.keys)
            if (!key.name.empty()) {
                EXPECT_TRUE(keyNames.insert(key.name).second) << key.name;
            }
    }
    for (const TSoftPageDecl& page : Pages()) {
        SCOPED_TRACE(page.name);
        EXPECT_EQ(page.parent.empty(), page.name == "bbMain");
        if (!page.parent.empty()) {
            EXPECT_TRUE(FindPage(Pages(), page.parent));
        }
        for (const TSoftKeyDecl& key : page.keys)
            if (!key.link.empty()) {
                EXPECT_TRUE(FindPage(Pages(), key.link)) << key.caption << " -> " << key.link;
            }
    }
}

// Every page hangs below the root: its parent holds the key that opens it,
// so going down by keys and back by title keys walks the same tree.
TEST(SoftKeyTableTest, EveryPageIsOpenedFromItsParentAndReachableFromTheRoot)
{
    std::set<std::string> reached{"bbMain"};
    std::vector<std::string> queue{"bbMain"};
    while (!queue.empty()) {
        const TSoftPageDecl* page = FindPage(Pages(), queue.back());
        queue.pop_back();
        for (const TSoftKeyDecl& key : page->keys)
            if (!key.link.empty() && reached.insert(key.link).second)
                queue.push_back(key.link);
    }
    EXPECT_EQ(reached.size(), Pages().size());
    for (const TSoftPageDecl& page : Pages()) {
        if (page.parent.empty())
            continue;
        SCOPED_TRACE(page.name);
        const TSoftPageDecl* parent = FindPage(Pages(), page.parent);
        ASSERT_TRUE(parent);
        bool opened = false;
        for (const TSoftKeyDecl& key : parent->keys)
            opened = opened || key.link == page.name;
        EXPECT_TRUE(opened);
    }
}

// What each kind of key carries: value keys their callbacks, the others clicks or links.
TEST(SoftKeyTableTest, KeysCarryTheHandlersOfTheirKind)
{
    for (const TSoftPageDecl& page : Pages())
        for (const TSoftKeyDecl& key : page.keys) {
            SCOPED_TRACE(page.name + " " + key.caption);
            switch (key.kind) {
            case TKeyKind::Numeric:
                EXPECT_TRUE(key.onClick.empty() && key.link.empty());
                // Only the two display keys of each frequency-offset port are read-only.
                EXPECT_EQ(key.onSetValue.empty(), key.name.starts_with("btFOMSt"));
                EXPECT_EQ(key.onGetValue.empty(), key.onSetValue.empty());
                break;
            case TKeyKind::Text:
                EXPECT_FALSE(key.onSetText.empty());
                break;
            case TKeyKind::Plain:
            case TKeyKind::Radio:
                EXPECT_TRUE(key.onGetValue.empty() && key.onSetText.empty());
                // A key either opens a page or runs a handler, never both.
                EXPECT_NE(key.link.empty(), key.onClick.empty());
                break;
            }
        }
}

// Texts that read the same in both interfaces: names of parameters,
// instruments and programs, channel counts, and the texts that the form
// carries in Russian already.
bool Untranslated(const std::string& text)
{
    static const std::set<std::string> kNames = {
        "-",        "S11",          "S21",       "Abs. A",    "Abs. B",    "Abs. R",
        "EEPROM",   "R + jX",       "G + jB",    "MS Word",   "Windows",   "Kavel-ZL2650",
        "R&S NRP-Z", "R&S NRVS",    "R&S NRP-Z Sensors (USB)", "R&S NRVS (GPIB)",
        "x1",       "x2",           "x3",        "x4",
        "Не опред. 50 Ом", "Тест перестрой - ки генераторов"};
    if (kNames.contains(text))
        return true;
    // Numbers ("1" .. "15") and the model coefficients "C0 [e-15 F]" ...
    return text.find_first_not_of("0123456789") == std::string::npos || text.find(" [e-") != std::string::npos;
}

// The form is designed in English; the Russian interface takes every text
// of the pages and keys from the translation table. Value lines of value
// keys are design values that the first refresh replaces.
TEST(SoftKeyTableTest, EveryTextHasARussianTranslation)
{
    TLangModule lang;
    lang.UseEnglish = false;
    TResourceFile table("English");
    lang.LoadTable(table);
    std::set<std::string> missing;
    auto check = [&](const std::string& text) {
        if (!text.empty() && !Untranslated(text) && lang.Translate(text) == text)
            missing.insert(text);
    };
    for (const TSoftPageDecl& page : Pages()) {
        check(page.title);
        check(page.titleSubCaption);
        for (const TSoftKeyDecl& key : page.keys) {
            check(key.caption);
            if (key.kind != TKeyKind::Numeric)
                check(key.subCaption);
            check(key.shortSubCaption);
            check(key.accessibleName);
            check(key.accessibleDescription);
        }
    }
    for (const std::string& text : missing)
        ADD_FAILURE() << '"' << text << '"';
}

} // namespace
} // namespace zl
