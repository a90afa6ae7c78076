/*
 * Checks how the program becomes reachable over the session bus and when it leaves again.
 * Command-line switches are parsed from plain argument lists, and the service text is built as a
 * pure string before registration writes it under a temporary home. The client tracker runs on a
 * hand-driven clock, so the grace time passes without real waiting.
 */
#include "automation/ClientTracker.h"
#include "automation/ServerRegistration.h"
#include "platform/Folders.h"
#include "platform/ManualLoop.h"
#include "platform/ResourceTable.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace zl::test {
namespace {

TEST(AutomationSwitches, AWholeArgumentAfterDashOrSlashInAnyCase)
{
    struct Case {
        std::vector<std::string> args;
        bool reg, unreg, automation, embedding;
    };
    // The last row holds near misses: no prefix, two dashes, a longer word and a bare prefix. One
    // leading character is stripped and the rest must match whole, so "--regserver" still has a
    // dash left and sets nothing.
    const Case cases[] = {
        {{"-RegServer"}, true, false, false, false},
        {{"DemoMode", "/REGSERVER"}, true, false, false, false},
        {{"/unregserver"}, false, true, false, false},
        {{"-Automation", "English"}, false, false, true, false},
        {{"/Embedding"}, false, false, false, true},
        {{"regserver", "--regserver", "-RegServerX", "-", "/"}, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        TAutomationSwitches s = ParseAutomationSwitches(c.args);
        EXPECT_EQ(s.RegServer, c.reg);
        EXPECT_EQ(s.UnregServer, c.unreg);
        EXPECT_EQ(s.Automation, c.automation);
        EXPECT_EQ(s.Embedding, c.embedding);
    }
}

TEST(ServiceFile, QuotesThePathForTheBusAndRefusesControlCharacters)
{
    const auto exec = [](const std::string& path) {
        return "[D-BUS Service]\nName=org.zl2650.Application\nExec=" + path + " -Automation\n";
    };
    EXPECT_EQ(ServiceFileText("/opt/zl2650/bin/zl2650"), exec(R"("/opt/zl2650/bin/zl2650")"));
    // The bus's key file reads "\\" as one backslash, its command-line parser
    // "\"" and "\\" inside double quotes as the character.
    EXPECT_EQ(ServiceFileText("/home/a b/it's/zl2650"), exec(R"("/home/a b/it's/zl2650")"));
    // Two readers unescape in turn, so the escapes stack. A quote is written as two backslashes
    // and a quote: the key file leaves one backslash and the quote, the command line then the
    // quote alone. One backslash needs four, and the dollar sign stays as it is.
    EXPECT_EQ(ServiceFileText(R"(/x/"q"/a\b$c)"), exec(R"("/x/\\"q\\"/a\\\\b$c")"));
    // A raw line break would end the Exec entry and start a second one with another program, so
    // the whole path is refused rather than escaped.
    EXPECT_EQ(ServiceFileText("/tmp/x\nExec=/bin/sh"), std::nullopt);
    EXPECT_EQ(ServiceFileText("/tmp/x\ty"), std::nullopt);
    EXPECT_EQ(ServiceFileText(""), std::nullopt);
}

TEST(ServiceFile, RegistrationWritesAndRemovesTheFilesUnderTheUsersDataHome)
{
    FreshHome home;
    const std::string service = ServiceFilePath();
    EXPECT_EQ(service, UserDataHome() + "dbus-1/services/org.zl2650.Application.service");
    // rfind with position 0 tests for a prefix: the file must lie inside the temporary home, or
    // the test would write to the user's own registration.
    EXPECT_EQ(service.rfind(home.Root(), 0), 0u);

    EXPECT_TRUE(RegisterServer("/opt/zl2650"));
    EXPECT_EQ(ReadText(service), *ServiceFileText("/opt/zl2650"));
    EXPECT_EQ(ReadText(InterfaceFilePath()), FindResource("AutomationInterfaces"));
    EXPECT_FALSE(RegisterServer("/opt/zl2650")); // nothing to change, no reload
    EXPECT_TRUE(RegisterServer("/usr/bin/zl2650"));
    // The refusal must come before any write, since the file read next still has to hold the
    // previous path.
    EXPECT_THROW(RegisterServer("/a\nb"), std::invalid_argument);
    EXPECT_EQ(ReadText(service), *ServiceFileText("/usr/bin/zl2650"));

    EXPECT_TRUE(UnregisterServer());
    EXPECT_FALSE(PathExists(service));
    EXPECT_FALSE(PathExists(InterfaceFilePath()));
    EXPECT_FALSE(UnregisterServer());
}

TEST(ClientTracker, QuitsOnceTheLastCallerLeftAndTheGraceTimePassed)
{
    ManualClock clock{0};
    ManualLoop loop{clock};
    int quits = 0;
    TClientTracker tracker(loop, [&] { ++quits; });

    loop.PumpFor(60'000);
    EXPECT_EQ(quits, 0); // nobody called yet

    tracker.CallFrom(":1.7");
    tracker.CallFrom(":1.8");
    tracker.ClientLeft(":1.7");
    // A tracker that merely counted would now stand at two calls and two departures and quit,
    // although :1.8 is still there.
    tracker.ClientLeft(":1.99"); // never called
    loop.PumpFor(60'000);
    EXPECT_EQ(quits, 0);

    tracker.ClientLeft(":1.8");
    loop.PumpFor(TClientTracker::kGraceMs - 100);
    // This call must cancel the running wait. Without that, the next pump would bring the time
    // since :1.8 left to 2 * kGraceMs - 200, past the grace time.
    tracker.CallFrom(":1.9"); // a new client within the grace time
    tracker.ClientLeft(":1.9");
    loop.PumpFor(TClientTracker::kGraceMs - 100);
    EXPECT_EQ(quits, 0);
    // Now kGraceMs + 100 have passed since :1.9 left, so the quit is due, and the long pump after
    // it shows that it comes only once.
    loop.PumpFor(200);
    EXPECT_EQ(quits, 1);
    loop.PumpFor(60'000);
    EXPECT_EQ(quits, 1);
}

} // namespace
} // namespace zl::test
