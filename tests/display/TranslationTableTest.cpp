/*
 * Checks how a translation table is split into source and translation pairs and how a lookup uses
 * them. Single lines go straight to ParseTranslationLine, which reports whether the line is an
 * entry and fills two output strings. A whole table then goes through TLangModule::LoadTable,
 * after which Translate answers from the loaded pairs.
 */
#include "display/LangModule.h"
#include "display/TranslationTable.h"
#include "platform/ResourceFile.h"

#include <gtest/gtest.h>

namespace zl {
namespace {

TEST(TranslationTableTest, LinesAreCutAtTheFirstEqualSignAndUnquoted)
{
    struct Case {
        const char* line;
        bool entry;
        const char* source;
        const char* translation;
    };
    const Case cases[] = {
        {R"("Not Ready"="Не готов")", true, "Not Ready", "Не готов"},
        {R"(" Stimulus "=" Стимул ")", true, " Stimulus ", " Стимул "},
        {R"("Total Points: "="Всего точек: ")", true, "Total Points: ", "Всего точек: "},
        {"no equal sign here", false, "", ""},
        {R"("a"="b=c")", true, "a", "b=c"},                          // a second '=' stays in the translation
        {R"("say ""hi"""="скажи ""да""")", true, R"(say "hi")", R"(скажи "да")"}, // doubled quotes
        {R"("A"  ="B"  )", true, "A", "B"},                          // blanks after a closing quote are dropped
        {R"("A"= "B")", true, "A", R"( "B")"},                       // a side not opening with a quote stays as is
        {"plain=text", true, "plain", "text"},
        {R"("open=x)", true, "open", "x"},                           // no closing quote: up to the end
        {R"(""="")", true, "", ""},
        {"=x", true, "", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Both outputs start with a marker text, so the checks below also prove that a refused
        // line leaves them as they were instead of clearing them.
        std::string source = "untouched", translation = "untouched";
        EXPECT_EQ(ParseTranslationLine(c.line, source, translation), c.entry);
        EXPECT_EQ(source, c.entry ? c.source : "untouched");
        EXPECT_EQ(translation, c.entry ? c.translation : "untouched");
    }
}

TEST(TranslationTableTest, FirstEntryOfARepeatedSourceWins)
{
    auto table = TResourceFile::FromBytes("\"Preset\"=\"Начальная установка\"\r\n"
                                          "\r\n"
                                          "a line without an equal sign\r\n"
                                          "\"Active Trace\"=\"Активный график\"\r\n"
                                          "\"Active Trace \"=\"Активн. график\"\r\n"
                                          "\"Preset\"=\"Предустановка\"\r\n");
    TLangModule lang;
    lang.UseEnglish = false;
    lang.LoadTable(table);
    // Six lines give four entries: the empty line and the one without an equal sign are skipped.
    // The repeated "Preset" stays in the list, so the lists keep file order and duplicates, and it
    // is the lookup that settles on the first.
    EXPECT_EQ(lang.SourceTexts(),
              (std::vector<std::string>{"Preset", "Active Trace", "Active Trace ", "Preset"}));
    EXPECT_EQ(lang.Translations().size(), 4u);
    EXPECT_EQ(lang.Translate("Preset"), "Начальная установка");
    EXPECT_EQ(lang.Translate("Active Trace"), "Активный график");
    EXPECT_EQ(lang.Translate("Active Trace "), "Активн. график");
    EXPECT_EQ(lang.Translate("active trace"), "active trace"); // case matters
    // A text without an entry comes back unchanged, so an untranslated caption still shows its
    // source text.
    EXPECT_EQ(lang.Translate("Not in the table"), "Not in the table");
    EXPECT_EQ(lang.Translate(""), "");
}

} // namespace
} // namespace zl
