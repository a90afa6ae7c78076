/*
 * Checks that a device number has one holder at a time, and that its lock file is not opened
 * through a link.
 */
#include "platform/DeviceLock.h"
#include "platform/Folders.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace zl {
namespace {

TEST(DeviceLockTest, OneHolderPerDeviceNumber)
{
    test::FreshHome home;
    auto first = DeviceLock::TryAcquire(0);
    ASSERT_TRUE(first.has_value());
    EXPECT_FALSE(DeviceLock::TryAcquire(0).has_value());
    EXPECT_TRUE(DeviceLock::TryAcquire(1).has_value());
    // Destroying the holder frees number 0, which the next acquire shows.
    first.reset();
    EXPECT_TRUE(DeviceLock::TryAcquire(0).has_value());

    struct stat st{};
    ASSERT_EQ(::stat(RuntimeFolder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(DeviceLockTest, RefusesALinkPlantedAsLockFile)
{
    test::FreshHome home;
    std::string folder = RuntimeFolder();
    // The link's target does not exist, so an open that followed the link could create it; its
    // absence afterwards shows that nothing did.
    std::filesystem::create_symlink(home.Root() + "elsewhere", folder + "KavelRunningMutex-3");
    EXPECT_FALSE(DeviceLock::TryAcquire(3).has_value());
    EXPECT_FALSE(std::filesystem::exists(home.Root() + "elsewhere"));
}

} // namespace
} // namespace zl
