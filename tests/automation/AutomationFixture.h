/*
 * Lets automation tests talk to the server in-process. Get, Set and Call shape the arguments of a
 * D-Bus request, Request hands it to the server and returns the reply, and the expecting helpers
 * turn that reply into test failures. The constructor publishes the device and scanner module
 * through global pointers, so two fixtures alive at once would overwrite each other's.
 */
#pragma once

#include "acquisition/Device.h"
#include "acquisition/FakeScannerLink.h"
#include "acquisition/ScannerModule.h"
#include "automation/AutomationServer.h"
#include "automation/AutomationTable.h"
#include "automation/FakeMainWindowChannels.h"
#include "model/Range.h"
#include "platform/ManualLoop.h"
#include "platform/Sleeper.h"
#include "tests/support/ScopedProgramClock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zl::test {

// The program's automation tree served without the bus: four channel
// windows whose ranges belong to a scanner on a scripted link, a device,
// the manual loop and clock.
class AutomationTest : public ::testing::Test {
protected:
    AutomationTest()
    {
        Device = &device;
        ScannerModule = &scannerModule;
        scannerModule.DataModuleCreate();
        // The channels take the module's Scanner as it stands after DataModuleCreate, so that call
        // comes first.
        channels = std::make_unique<FakeMainWindowChannels>(loop, scannerModule.Scanner);
        server.SetChannels(channels.get());
    }
    ~AutomationTest() override
    {
        // The server was given a raw pointer to the channels, so it is cleared before they are
        // freed. The globals are reset last, after DataModuleDestroy has run.
        server.SetChannels(nullptr);
        channels.reset();
        scannerModule.DataModuleDestroy();
        ScannerModule = nullptr;
        Device = nullptr;
    }

    // "SCPI/SENSe1/FREQuency" below the root object.
    static std::string PathOf(const std::string& below)
    {
        // An empty path means the root object itself, without a trailing slash.
        return std::string(TAutomationServer::kRootPath) + (below.empty() ? "" : "/" + below);
    }

    TAutoReply Request(const std::string& below, const std::string& interface, const std::string& member,
                       std::vector<TAutoValue> args = {})
    {
        // This placeholder is returned if the server does not answer. The callback writes to
        // locals and the loop is not pumped here, so Request suits only calls answered before
        // Handle returns.
        TAutoReply answer = TAutoReply::Error("none", "no reply");
        int replies = 0;
        server.Handle({PathOf(below), interface, member, std::move(args)}, [&](TAutoReply r) {
            answer = std::move(r);
            ++replies;
        });
        EXPECT_EQ(replies, 1);
        return answer;
    }
    TAutoReply Get(const std::string& below, const std::string& property)
    {
        // Properties.Get takes the interface name, then the property; Set adds the value as a
        // third argument.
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

    // A successful get's value.
    template <typename T>
    T Value(const std::string& below, const std::string& property)
    {
        TAutoReply r = Get(below, property);
        EXPECT_TRUE(r.Ok()) << r.errorName << ": " << r.errorText;
        // The stored type must be exactly T: an int64_t read as double yields null, not a
        // conversion. The test then fails but carries on with T{}.
        const T* value = std::get_if<T>(&r.value.Value);
        EXPECT_NE(value, nullptr) << below << " " << property;
        return value ? *value : T{};
    }
    void ExpectSet(const std::string& below, const std::string& property, TAutoValue value)
    {
        TAutoReply r = Set(below, property, std::move(value));
        EXPECT_TRUE(r.Ok()) << r.errorName << ": " << r.errorText;
    }
    static void ExpectError(const TAutoReply& r, const std::string& name, const std::string& text)
    {
        EXPECT_FALSE(r.Ok());
        EXPECT_EQ(r.errorName, name);
        EXPECT_EQ(r.errorText, text);
    }

    TRange& Range(int channel) { return channels->GetView(channel).Range(); }

    // Members are built in this order and destroyed in reverse. The loop and program clock refer
    // to the clock, and the scanner module to the loop and sleeper, so each must stay below what
    // it uses.
    ManualClock clock{1'000'000};
    ManualLoop loop{clock};
    ScopedProgramClock programClock{clock};
    TDevice device{false};
    RecordingSleeper sleeper;
    TScannerModule scannerModule{loop, sleeper, [] { return std::make_unique<TFakeScannerLink>(); }};
    // Created in the constructor body, since the scanner must be set up first.
    std::unique_ptr<FakeMainWindowChannels> channels;
    TAutomationServer server{AutomationTable()};
};

} // namespace zl::test
