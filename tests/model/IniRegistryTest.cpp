#include "model/IniRegistry.h"
#include "platform/Folders.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

namespace zl {
namespace {

TEST(IniRegistryTest, ValuesLiveInTheirHiveFile)
{
    test::FreshHome home;
    IniRegistry registry;
    EXPECT_EQ(registry.ReadString(RegistryHive::CurrentUser, "\\Software\\zl2650", "Language"), std::nullopt);
    registry.WriteString(RegistryHive::CurrentUser, "\\Software\\zl2650", "CalKitNumber", "3");
    registry.WriteString(RegistryHive::CurrentUser, "\\Software\\zl2650", "CalKitNumber", "4");
    EXPECT_EQ(registry.ReadString(RegistryHive::CurrentUser, "\\Software\\zl2650", "CalKitNumber"), "4");
    EXPECT_EQ(test::ReadText(home.Root() + "config/zl2650/registry.ini"),
              "[Software\\zl2650]\r\nCalKitNumber=4\r\n\r\n");
    EXPECT_EQ(registry.ReadString(RegistryHive::LocalMachine, "\\Software\\zl2650", "CalKitNumber"), std::nullopt);

    test::WriteText(home.Root() + "etc/registry.ini", "[Software\\zl2650]\nLanguage=RU\n");
    EXPECT_EQ(registry.ReadString(RegistryHive::LocalMachine, "\\Software\\zl2650", "Language"), "RU");
    EXPECT_EQ(registry.ReadString(RegistryHive::LocalMachine, "\\Software\\zl2650", "language"), std::nullopt);
}

TEST(IniRegistryTest, UnreadableHiveReadsAsMissing)
{
    test::TempDir dir;
    IniRegistry registry(dir.Path(), dir.File("user.ini")); // a folder is not a readable file
    EXPECT_EQ(registry.ReadString(RegistryHive::LocalMachine, "\\Software\\x", "Language"), std::nullopt);
}

// A registry.ini saved by an editor that puts a byte-order mark first lost
// its first section at the program's next write.
TEST(IniRegistryTest, AByteOrderMarkKeepsTheFirstSectionAcrossAWrite)
{
    test::FreshHome home;
    MakeFolders(home.Root() + "config/zl2650");
    const std::string path = home.Root() + "config/zl2650/registry.ini";
    test::WriteText(path, "\xEF\xBB\xBF[Software\\zl2650]\r\nLanguage=RU\r\n\r\n[Other]\r\nx=1\r\n");
    IniRegistry registry;
    EXPECT_EQ(registry.ReadString(RegistryHive::CurrentUser, "\\Software\\zl2650", "Language"), "RU");
    registry.WriteString(RegistryHive::CurrentUser, "\\Software\\zl2650", "CalKitNumber", "3");
    EXPECT_EQ(test::ReadText(path), "[Software\\zl2650]\r\nLanguage=RU\r\nCalKitNumber=3\r\n\r\n[Other]\r\nx=1\r\n\r\n");
}

} // namespace
} // namespace zl
