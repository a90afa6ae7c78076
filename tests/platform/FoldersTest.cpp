/*
 * Checks how folder and registry paths are built from the environment that FreshHome prepares.
 * Folder paths come back with a trailing slash, so a file name can be appended directly. Creating
 * a folder is a separate choice from naming it, and a failed creation surfaces as a FileError.
 */
#include "platform/Folders.h"
#include "platform/Errors.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zl {
namespace {

TEST(FoldersTest, DataFolderFollowsTheEnvironment)
{
    test::FreshHome home;
    EXPECT_EQ(DataFolder(), home.DataFolder());
    // With false the path is only composed; nothing appears on disk until the call with true.
    EXPECT_EQ(DataSubfolder("State", false), home.DataFolder() + "State/");
    EXPECT_FALSE(std::filesystem::exists(home.DataFolder() + "State"));
    DataSubfolder("State", true);
    EXPECT_TRUE(std::filesystem::is_directory(home.DataFolder() + "State"));
}

TEST(FoldersTest, TouchstoneFolderMatchesAnyLetterCase)
{
    test::FreshHome home;
    std::filesystem::create_directories(home.DataFolder() + "TouchStone");
    // The spelling on disk wins over the one asked for, even when creation is allowed, so no
    // second folder differing only in case is made.
    EXPECT_EQ(DataSubfolder("Touchstone", true), home.DataFolder() + "TouchStone/");
    EXPECT_EQ(DataSubfolder("TOUCHSTONE", false), home.DataFolder() + "TouchStone/");
    // Other folders keep their exact names.
    EXPECT_EQ(DataSubfolder("csv", false), home.DataFolder() + "csv/");
}

// A folder about to take a file is made when missing; when it cannot be,
// the failure names that folder and why, wherever the obstacle stands.
TEST(FoldersTest, AFolderForWritingThatCannotBeMadeSaysWhy)
{
    test::FreshHome home;
    EXPECT_EQ(DataSubfolderForWriting("CSV"), home.DataFolder() + "CSV/");
    EXPECT_TRUE(std::filesystem::is_directory(home.DataFolder() + "CSV"));
    EXPECT_EQ(DataSubfolderForWriting("CSV"), home.DataFolder() + "CSV/"); // made already

    test::WriteText(home.DataFolder() + "Image", "a file");
    const std::string blocked = home.Root() + "blocked";
    test::WriteText(blocked, "a file");
    struct Case {
        std::optional<std::string> dataFolder;
        const char* name;
        std::string folder; // named in the message
    };
    // In the first case the obstacle is the requested folder's own name, in the second an ancestor
    // two levels up, yet both messages name the full folder requested, without its trailing slash.
    const Case cases[] = {
        {std::nullopt, "Image", home.DataFolder() + "Image"},
        {blocked + "/data", "State", blocked + "/data/State"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::ScopedEnv data("ZL2650_HOME", c.dataFolder ? c.dataFolder : home.DataFolder());
        try {
            DataSubfolderForWriting(c.name);
            // This records a failure without throwing, so the loop still goes on to the next case.
            ADD_FAILURE() << "no error";
        } catch (const FileError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot create folder (Not a directory): " + c.folder);
            EXPECT_EQ(e.path(), c.folder);
        }
    }
    // The failed attempt must leave the file that stood in the way untouched.
    EXPECT_EQ(test::ReadText(home.DataFolder() + "Image"), "a file");
}

TEST(FoldersTest, RegistryFilesAndFolderTest)
{
    test::FreshHome home;
    EXPECT_EQ(UserRegistryPath(), home.Root() + "config/zl2650/registry.ini");
    EXPECT_EQ(MachineRegistryPath(), home.Root() + "etc/registry.ini");
    // The two names differ only in the "a/" prefix, so the directory part decides the answer.
    EXPECT_TRUE(HasFolder("a/b.cfg"));
    EXPECT_FALSE(HasFolder("b.cfg"));
    EXPECT_FALSE(ExecutableBaseName().empty());
    EXPECT_EQ(ExecutableFolder().back(), '/');
}

} // namespace
} // namespace zl
