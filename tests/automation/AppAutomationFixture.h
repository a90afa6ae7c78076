/*
 * Lets automation tests run the whole program in their own process and talk to its server
 * directly. Get, Set and Call shape their arguments for Request, which hands them to the server
 * and returns the reply; Value and the Expect helpers check it. The constructor sets flags and
 * clock before it starts the program and attaches the channels last, and the destructor undoes
 * this in reverse. SetStateValues stands apart and edits the text of a state file.
 */
#pragma once

#include "automation/AutoErrors.h"
#include "automation/AutomationServer.h"
#include "automation/AutomationTable.h"
#include "automation/MainFrmChannels.h"
#include "model/ModeFlags.h"
#include "platform/FakeUiServices.h"
#include "platform/ProgramClock.h"
#include "tests/support/TestEnv.h"
#include "tests/ui/AppHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace zl::test {

// One key of a state file and the value a test gives it.
struct StateValue {
    const char* section;
    const char* key;
    int value;
};

// `text`, a state file as the program writes it, with each key's value
// replaced; a key that is not in its section fails the test.
inline void SetStateValues(std::string& text, std::span<const StateValue> values)
{
    for (const StateValue& v : values) {
        const size_t section = text.find(std::string("[") + v.section + "]\r\n");
        ASSERT_NE(section, std::string::npos) << v.section;
        // The leading line break ties the key to the start of a line, so a longer key with the
        // same ending does not match. The header's own line break serves the first key.
        const size_t line = text.find(std::string("\r\n") + v.key + "=", section);
        // In the last section the search for a next header gives npos, the largest value, so a key
        // that was found still passes and a missing one still fails.
        ASSERT_LT(line, text.find("\r\n[", section + 1)) << v.section << " " << v.key;
        // The 3 covers the line break's two characters and the equals sign.
        const size_t value = line + 3 + std::strlen(v.key);
        text.replace(value, text.find("\r\n", value) - value, std::to_string(v.value));
    }
}

// The automation tree served without the bus over the whole program (every
// application object, the real main window's channels) in user mode, with
// a fresh data folder and a manual clock.
class AppAutomationTest : public ::testing::Test, public AppHarness {
protected:
    // As a base, AppHarness receives the address of ui before ui is constructed and may only keep
    // it at that point. The fresh home is a member, so it is in place before the body calls Start.
    AppAutomationTest() : AppHarness(&ui), savedFlags_(GetModeFlags())
    {
        SetModeFlags({});
        SetProgramClock(&clock);
        clock.SetWall({2026, 3, 9, 14, 5, 0, 0});
        Start();
        // The channels refer to the main window, which exists only after Start.
        frmChannels_ = std::make_unique<TMainFrmChannels>(*MainFrm);
        server.SetChannels(frmChannels_.get());
    }
    ~AppAutomationTest() override
    {
        // The server lets go of the channels before they are destroyed, and they go before Stop
        // takes the main window away.
        server.SetChannels(nullptr);
        frmChannels_.reset();
        Stop();
        SetProgramClock(nullptr);
        SetModeFlags(savedFlags_);
    }

    TAutoReply Request(const std::string& below, const std::string& interface, const std::string& member,
                       std::vector<TAutoValue> args = {})
    {
        // Stays as the result if the server does not answer before Handle returns; the callback
        // writes to this local, so a later answer would come too late.
        TAutoReply answer = TAutoReply::Error("none", "no reply");
        const std::string path = std::string(TAutomationServer::kRootPath) + (below.empty() ? "" : "/" + below);
        server.Handle({path, interface, member, std::move(args)}, [&](TAutoReply r) { answer = std::move(r); });
        return answer;
    }
    TAutoReply Get(const std::string& below, const std::string& property)
    {
        // The empty first argument stands where the D-Bus Properties call names the interface.
        return Request(below, "org.freedesktop.DBus.Properties", "Get", {std::string(), property});
    }
    TAutoReply Set(const std::string& below, const std::string& property, TAutoValue value)
    {
        return Request(below, "org.freedesktop.DBus.Properties", "Set", {std::string(), property, std::move(value)});
    }
    TAutoReply Call(const std::string& below, const std::string& method, std::vector<TAutoValue> args = {})
    {
        return Request(below, "", method, std::move(args));
    }
    template <typename T>
    T Value(const std::string& below, const std::string& property)
    {
        TAutoReply r = Get(below, property);
        EXPECT_TRUE(r.Ok()) << below << " " << property << ": " << r.errorName << ": " << r.errorText;
        const T* value = std::get_if<T>(&r.value.Value);
        // T has to be the exact type held in the reply; any other type yields T{}, such as 0 for
        // an int.
        return value ? *value : T{};
    }
    static void ExpectOk(const TAutoReply& r) { EXPECT_TRUE(r.Ok()) << r.errorName << ": " << r.errorText; }
    static void ExpectScpi(const TAutoReply& r, int code)
    {
        EXPECT_FALSE(r.Ok());
        EXPECT_EQ(r.errorName, BusErrorName(code)) << r.errorText;
    }

    std::string Data() const { return home.DataFolder(); }

    FreshHome home;
    FakeUiServices ui;
    TAutomationServer server{AutomationTable()};

private:
    ModeFlags savedFlags_;
    std::unique_ptr<TMainFrmChannels> frmChannels_;
};

} // namespace zl::test
