#include "platform/Folders.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zl {
namespace {

TEST(FoldersTest, DataFolderFollowsTheEnvironment)
{
    test::FreshHome home;
    EXPECT_EQ(DataFolder(), home.DataFolder());
    EXPECT_EQ(DataSubfolder("State", false), home.DataFolder() + "State/");
    EXPECT_FALSE(std::filesystem::exists(home.DataFolder() + "State"));
    DataSubfolder("State", true);
    EXPECT_TRUE(std::filesystem::is_directory(home.DataFolder() + "State"));
}

TEST(FoldersTest, TouchstoneFolderMatchesAnyLetterCase)
{
    test::FreshHome home;
    std::filesystem::create_directories(home.DataFolder() + "TouchStone");
    EXPECT_EQ(DataSubfolder("Touchstone", true), home.DataFolder() + "TouchStone/");
    EXPECT_EQ(DataSubfolder("TOUCHSTONE", false), home.DataFolder() + "TouchStone/");
    // Other folders keep their exact names.
    EXPECT_EQ(DataSubfolder("csv", false), home.DataFolder() + "csv/");
}

TEST(FoldersTest, RegistryFilesAndFolderTest)
{
    test::FreshHome home;
    EXPECT_EQ(UserRegistryPath(), home.Root() + "config/zl2650/registry.ini");
    EXPECT_EQ(MachineRegistryPath(), home.Root() + "etc/registry.ini");
    EXPECT_TRUE(HasFolder("a/b.cfg"));
    EXPECT_FALSE(HasFolder("b.cfg"));
    EXPECT_FALSE(ExecutableBaseName().empty());
    EXPECT_EQ(ExecutableFolder().back(), '/');
}

} // namespace
} // namespace zl
