/*
 * Checks how command-line arguments become the four flags: a table for ParseModeFlags alone, then
 * flags stored with SetModeFlags and read back through the global queries. That store outlives a
 * test, so the last step clears it.
 */
#include "model/ModeFlags.h"

#include <gtest/gtest.h>

namespace zl {
namespace {

TEST(ModeFlagsTest, SwitchTable)
{
    struct Case {
        std::vector<std::string> args;
        bool service, factory, demo, english;
    };
    // A switch counts anywhere inside one argument, so "xxDemoModeyy" sets demo, but case must
    // match and "Enable", "Service" are not joined. With both switches given, service suppresses
    // factory.
    const Case cases[] = {
        {{}, false, false, false, false},
        {{"EnableService", "FactoryMode"}, true, false, false, false},
        {{"FactoryMode"}, false, true, false, false},
        {{"-DemoMode", "/English"}, false, false, true, true},
        {{"xxDemoModeyy"}, false, false, true, false},
        {{"demomode", "ENGLISH", "enableservice"}, false, false, false, false},
        {{"Enable", "Service"}, false, false, false, false},
    };
    for (const Case& c : cases) {
        ModeFlags f = ParseModeFlags(c.args);
        EXPECT_EQ(f.service, c.service);
        EXPECT_EQ(f.factory, c.factory);
        EXPECT_EQ(f.demo, c.demo);
        EXPECT_EQ(f.english, c.english);
    }
}

TEST(ModeFlagsTest, ProgramPathIsNotAnArgument)
{
    // The entry point passes argv[1..]; a folder named after a switch changes nothing.
    const char* argv[] = {"/opt/EnableService-build/DemoMode/zl2650", "English"};
    std::vector<std::string> arguments(argv + 1, argv + 2);
    ModeFlags f = ParseModeFlags(arguments);
    EXPECT_FALSE(f.service);
    EXPECT_FALSE(f.demo);
    EXPECT_TRUE(f.english);
    SetModeFlags(ParseModeFlags({"FactoryMode"}));
    EXPECT_TRUE(IsFactoryMode());
    EXPECT_FALSE(IsServiceMode());
    // Without this, later tests in the same process would still see factory mode.
    SetModeFlags({});
}

} // namespace
} // namespace zl
