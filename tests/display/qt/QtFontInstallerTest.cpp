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
    FontInstaller = &fonts;
    IniRegistry registry;
    {
        TLangModule lang;
        lang.DataModuleCreate(registry, false);

        EXPECT_EQ(fonts.FamilyOf("KavelLucida"), "DejaVu Sans");
        EXPECT_EQ(fonts.FamilyOf("KavelTahoma"), "DejaVu Sans Condensed");
        EXPECT_EQ(QFontInfo(QFont("Kavel Lucida", 8)).family(), "DejaVu Sans");
        EXPECT_EQ(QFontInfo(QFont("Kavel Tahoma", 8)).family(), "DejaVu Sans Condensed");
        // The soft-key face is the narrower one.
        const QString text = "Stimulus Response";
        EXPECT_LT(QFontMetrics(QFont("Kavel Tahoma", 12)).horizontalAdvance(text),
                  QFontMetrics(QFont("Kavel Lucida", 12)).horizontalAdvance(text));
        // Registered from memory: nothing in the data folder.
        EXPECT_FALSE(PathExists(DataFolder() + "Font"));
    }
    // The module's end removed both again.
    EXPECT_TRUE(fonts.FamilyOf("KavelLucida").isEmpty());
    EXPECT_TRUE(fonts.FamilyOf("KavelTahoma").isEmpty());
    EXPECT_TRUE(QFont::substitutes("Kavel Lucida").isEmpty());
    EXPECT_TRUE(QFont::substitutes("Kavel Tahoma").isEmpty());
    FontInstaller = nullptr;
}

TEST_F(QtFontInstallerTest, MissingResourceRegistersNothing)
{
    QtFontInstaller fonts;
    fonts.InstallFont("NoSuchFont", "No Such Face");
    EXPECT_TRUE(fonts.FamilyOf("NoSuchFont").isEmpty());
    EXPECT_TRUE(QFont::substitutes("No Such Face").isEmpty());
    fonts.RemoveFont("NoSuchFont", "No Such Face"); // nothing to undo
}

} // namespace
} // namespace zl
