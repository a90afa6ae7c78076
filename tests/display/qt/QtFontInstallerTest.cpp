/*
 * Checks that embedded fonts answer to the face names the program asks for, and that they are
 * withdrawn again. The language module is given an installer through the global FontInstaller and
 * registers its fonts while it is being created. Its destruction removes them, so it lives in an
 * inner block and the installer outlives it.
 */
#include "display/FontInstaller.h"
#include "display/LangModule.h"
#include "display/qt/QtFontInstaller.h"
#include "model/IniRegistry.h"
#include "platform/Folders.h"
#include "tests/support/TestEnv.h"
#include "tests/support/QtPrint.h"
#include "tests/support/QtTestApp.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QStringList>

#include <gtest/gtest.h>

namespace zl {
namespace {

struct QtFontInstallerTest : testing::Test {
    void SetUp() override { test::EnsureQApplication(); }
};

TEST_F(QtFontInstallerTest, FaceNamesAnswerWithTheEmbeddedFontsForTheRun)
{
    test::FreshHome home;
    QtFontInstaller fonts;
    // The global points to a local object, so it is set back to null before the test returns.
    FontInstaller = &fonts;
    IniRegistry registry;
    {
        TLangModule lang;
        lang.DataModuleCreate(registry, false);

        const struct {
            const char* resource;
            const char* face;
            const char* family;
        } faces[] = {{"KavelLucida", "Kavel Lucida", "DejaVu Sans"},
                     {"KavelTahoma", "Kavel Tahoma", "Noto Sans Condensed"},
                     {"Tahoma", "Tahoma", "DejaVu Sans Condensed"}};
        for (const auto& f : faces) {
            SCOPED_TRACE(f.face);
            EXPECT_EQ(fonts.FamilyOf(f.resource), f.family);
            // QFontInfo names the family really in use, while QFont would only repeat the
            // requested face. This tests the substitution itself.
            EXPECT_EQ(QFontInfo(QFont(f.face, 8)).family(), f.family);
        }
        // The soft-key face is the narrowest: the window's own face sizes the keys.
        const QString text = "Stimulus Response";
        // Same text and size for each face, so only the face decides the width.
        const auto width = [&text](const char* face) { return QFontMetrics(QFont(face, 12)).horizontalAdvance(text); };
        EXPECT_LT(width("Kavel Tahoma"), width("Tahoma"));
        EXPECT_LT(width("Tahoma"), width("Kavel Lucida"));
        // Registered from memory: nothing in the data folder.
        EXPECT_FALSE(PathExists(DataFolder() + "Font"));
    }
    // The module's end removed both again.
    for (const char* resource : {"KavelLucida", "KavelTahoma", "Tahoma"})
        EXPECT_TRUE(fonts.FamilyOf(resource).isEmpty()) << resource;
    for (const char* face : {"Kavel Lucida", "Kavel Tahoma", "Tahoma"})
        EXPECT_TRUE(QFont::substitutes(face).isEmpty()) << face;
    FontInstaller = nullptr;
}

TEST_F(QtFontInstallerTest, MissingResourceRegistersNothing)
{
    QtFontInstaller fonts;
    // An unknown resource must leave no substitute behind either, or the face name would point to
    // a font that does not exist.
    fonts.InstallFont("NoSuchFont", "No Such Face");
    EXPECT_TRUE(fonts.FamilyOf("NoSuchFont").isEmpty());
    EXPECT_TRUE(QFont::substitutes("No Such Face").isEmpty());
    fonts.RemoveFont("NoSuchFont", "No Such Face"); // nothing to undo
}

} // namespace
} // namespace zl
