/*
 * Sends requests to the automation server as a bus client would, and checks the kind, value or
 * error name of each reply. The tests on the fixture use the program's own tree, with its ranges,
 * scanner and scripted link. The last two build small node tables of their own, link them and put
 * a server on top, so that members without a body and late answers can be tried alone. For late
 * answers the handlers leave their reply function in a global, and the test calls it when the work
 * is to count as done.
 */
#include "acquisition/FakeScannerCalibrator.h"
#include "acquisition/Scanner.h"
#include "calibration/CalibrationHost.h"
#include "calibration/CalibratorModule.h"
#include "automation/AutoCall.h"
#include "tests/automation/AutomationFixture.h"

#include <cmath>
#include <limits>

namespace zl::test {
namespace {

using ServerTest = AutomationTest;

const std::string kFrequency = "SCPI/SENSe1/FREQuency";

TEST_F(ServerTest, PropertiesAreReadAndWrittenThroughTheStandardInterface)
{
    ExpectSet(kFrequency, "STARt", 2e6);
    TAutoReply r = Get(kFrequency, "STARt");
    ASSERT_TRUE(r.Ok());
    // The standard Get answers with a variant, so the type inside it is checked along with the
    // number.
    EXPECT_EQ(r.kind, TAutoReply::Kind::Variant);
    EXPECT_EQ(r.value.Type, TAutoType::Double);
    EXPECT_EQ(std::get<double>(r.value.Value), 2e6);

    // Interface and property names in any letter case; the interface may be left out.
    r = Request(kFrequency, "org.freedesktop.DBus.Properties", "Get",
                {std::string("ORG.ZL2650.ISCPI_SENSE_FREQUENCY"), std::string("start")});
    ASSERT_TRUE(r.Ok()) << r.errorText;
    EXPECT_EQ(std::get<double>(r.value.Value), 2e6);

    // Integers of any kind are accepted where a double belongs.
    ExpectSet(kFrequency, "STARt", int64_t{3'000'000});
    EXPECT_EQ(Value<double>(kFrequency, "STARt"), 3e6);
}

TEST_F(ServerTest, StandardErrorsForWhatTheTreeDoesNotHold)
{
    struct Case {
        TAutoReply reply;
        const char* name;
    };
    // The requests are sent while this array is built, so all of them have been answered before
    // the first check. STARt exists, but under the frequency node's interface, so asking for it
    // under another one gives UnknownInterface. A Get with a single argument lacks the interface
    // or the name, and a property called like a method is an unknown method.
    const Case cases[] = {
        {Get(kFrequency, "NOPE"), "org.freedesktop.DBus.Error.UnknownProperty"},
        {Set(kFrequency, "DATA", std::vector<double>{}), "org.freedesktop.DBus.Error.PropertyReadOnly"},
        {Set(kFrequency, "STARt", std::string("1 MHz")), "org.freedesktop.DBus.Error.InvalidArgs"},
        {Request(kFrequency, "org.freedesktop.DBus.Properties", "Get", {std::string("org.zl2650.ISCPI"),
                                                                       std::string("STARt")}),
         "org.freedesktop.DBus.Error.UnknownInterface"},
        {Request(kFrequency, "org.freedesktop.DBus.Properties", "Get", {std::string("STARt")}),
         "org.freedesktop.DBus.Error.InvalidArgs"},
        {Request(kFrequency, "org.freedesktop.DBus.Properties", "Remove", {}),
         "org.freedesktop.DBus.Error.UnknownMethod"},
        {Call(kFrequency, "STARt", {1e6}), "org.freedesktop.DBus.Error.UnknownMethod"},
        {Request("SCPI/SENSe1/AVERage", "org.zl2650.ISCPI_SENSe", "CLEar"),
         "org.freedesktop.DBus.Error.UnknownInterface"},
        {Call("SCPI/SENSe1/AVERage", "CLEar", {int64_t{1}}), "org.freedesktop.DBus.Error.InvalidArgs"},
        {Call("SCPI/SENSe1/NOWHERE", "CLEar"), "org.freedesktop.DBus.Error.UnknownObject"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.reply.Ok());
        EXPECT_EQ(c.reply.errorName, c.name) << c.reply.errorText;
    }
}

TEST_F(ServerTest, ModelAndIndexErrorsAreScpiErrorReplies)
{
    // Only channel 1 is shown here. The path itself is in the tree, so the answer is the SCPI
    // error for the index and not UnknownObject.
    ExpectError(Get("SCPI/SENSe2/FREQuency", "STARt"), "org.zl2650.Error.SCPI201", "Channel index out of range");
    ExpectError(Set("SCPI/SENSe1/SWEep", "TYPE", std::string("SEG")), "org.zl2650.Error.SCPI206",
                "Invalid sweep type specifier");
    ExpectError(Set("SCPI/SENSe1/ROSCillator", "SOURce", std::string("X")), "org.zl2650.Error.SCPI224",
                "Illegal parameter value");
}

TEST_F(ServerTest, NonFiniteValuesAreRefusedBeforeTheModelSeesThem)
{
    // Kept to show that the refused puts leave the stop alone: an infinite stop must not be
    // clamped to the upper limit either.
    const double stop = Range(0).Params().MaxFrequency;
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        // One bad element is enough to refuse a whole array, with the same error as a single
        // value.
        ExpectError(Set(kFrequency, "STOP", bad), "org.zl2650.Error.SCPI222", "Data out of range");
        ExpectError(Set("SCPI/SENSe1/SEGMent", "DATA",
                        std::vector<double>{5, 0, 0, 0, 0, 0, 1, 1e6, bad, 201}),
                    "org.zl2650.Error.SCPI222", "Data out of range");
    }
    EXPECT_EQ(Range(0).Params().MaxFrequency, stop);
}

TEST_F(ServerTest, GetAllGivesEveryPropertyThatAnswers)
{
    TAutoReply r = Request(kFrequency, "org.freedesktop.DBus.Properties", "GetAll", {std::string()});
    ASSERT_TRUE(r.Ok());
    std::vector<std::string> names;
    for (const auto& [name, value] : r.properties)
        names.push_back(name);
    // Whole vectors are compared, so the order counts, and a missing or an additional property
    // fails the test.
    EXPECT_EQ(names, (std::vector<std::string>{"CENTer", "CW", "DATA", "SPAN", "STARt", "STOP"}));
}

TEST_F(ServerTest, RootAndScpiMembers)
{
    TAutoReply r = Get("", "Application");
    ASSERT_TRUE(r.Ok());
    EXPECT_EQ(r.value.Type, TAutoType::ObjectPath);
    // The path given is that of the root node itself, the one the requests here are sent to.
    EXPECT_EQ(std::get<TObjectPath>(r.value.Value).Path, "/org/zl2650/Application");
    EXPECT_EQ(Value<std::string>("", "NAME"), device.GetIdentification(0));
    EXPECT_FALSE(Value<bool>("", "Ready"));

    TScanner& scanner = *scannerModule.Scanner;
    scanner.SetTriggerMode(kTriggerSingle);
    ASSERT_TRUE(Call("SCPI", "ABORt").Ok());
    EXPECT_EQ(scanner.TriggerMode(), kTriggerHold); // a single sweep is given up
    scanner.SetTriggerMode(kTriggerContinuous);
    ASSERT_TRUE(Call("SCPI", "ABORt").Ok());
    EXPECT_EQ(scanner.TriggerMode(), kTriggerContinuous); // a continuous one starts over
}

// Ready means a standard can be measured now. Not while the link that came
// up is read (the calibration data in the instrument's memory, read with
// messages pumped) or settles: at the end the program starts the sweep over,
// which would undo a trigger set up before, and no reply is processed
// before it. Nor while the calibrator's start-up check holds the sweep.
TEST_F(ServerTest, ReadyOnlyOnceTheLinkIsUpSettledAndChecked)
{
    TScanner& scanner = *scannerModule.Scanner;
    FakeScannerCalibrator memory;
    // Puts the fake in place for this scope. It is declared after the fake, so it is destroyed
    // before it.
    ScopedScannerCalibrator useMemory(&memory);
    std::vector<bool> readyWhileRead;
    // Runs while the calibration data is read. Pumping here lets messages through in the middle of
    // the read, and Ready is noted at that very moment.
    memory.onLoad = [&] {
        loop.PumpOnce();
        readyWhileRead.push_back(Value<bool>("", "Ready"));
    };
    int polls = 0;
    // Connect returns only when the link has settled, so a timer that fires inside its pumping is
    // the way to look at the time in between.
    const TimerId poll = loop.StartTimer(500, true, [&] {
        ++polls;
        EXPECT_TRUE(scanner.Connected());
        EXPECT_TRUE(scanner.Settling());
        EXPECT_FALSE(Value<bool>("", "Ready"));
    });
    scanner.Connect();
    loop.StopTimer(poll);
    // Without this the expectations inside the timer would also pass if it had never fired.
    EXPECT_GT(polls, 0);
    // One entry means that the memory was read once, and false that Ready was off during it.
    EXPECT_EQ(readyWhileRead, std::vector<bool>{false});
    ASSERT_FALSE(scanner.Settling());
    EXPECT_TRUE(Value<bool>("", "Ready"));

    // The start-up check: the reference level with the normal IF, then
    // with the mirror IF 60 dB below it.
    struct Host final : ICalibrationHost {
        // The check gets along with the scanner and the loop; there is no active range, wait
        // window or dialog to offer it.
        TScanner* scanner;
        MainLoop* loop;
        Host(TScanner* s, MainLoop* l) : scanner(s), loop(l) {}
        TRange* ActiveRange() override { return nullptr; }
        TScanner* Scanner() override { return scanner; }
        ModalWait* WaitWindow() override { return nullptr; }
        MainLoop* Loop() override { return loop; }
        UiServices* Dialogs() override { return nullptr; }
    } host(&scanner, &loop);
    TCalibratorModule calibrator;
    calibrator.Host = &host;
    CalibratorModule = &calibrator;
    // Declared after the calibrator and so destroyed first: the global pointer is cleared while
    // the calibrator still exists, even when an ASSERT leaves the test early.
    struct Uninstall {
        ~Uninstall() { CalibratorModule = nullptr; }
    } uninstall;
    ASSERT_TRUE(calibrator.StartIfImageCheck());
    auto& link = dynamic_cast<TFakeScannerLink&>(*scanner.Link());
    // One turn for each sweep of the check. The reference falls from 1 to 1e-3, and 20 *
    // log10(1e-3) = -60 dB. Ready is looked at before each sweep is answered, so the pause between
    // the two is covered as well.
    for (const double reference : {1.0, 1e-3}) {
        EXPECT_FALSE(Value<bool>("", "Ready"));
        // Looked up again in each turn, because the scan list belongs to the running check and may
        // have changed after the sweep before.
        const TRange& check = *scanner.ScanList().at(0).Range;
        std::vector<TCmdReply> pass;
        for (int i = 0; i < check.PointCount(); ++i)
            pass.push_back(MakePointReply(static_cast<uint16_t>(i), {TComplex(0.5, 0), 0.5, TComplex(reference, 0)}));
        // The sweep is complete only with this record; after the second one the check is over.
        pass.push_back(MakeReply(CmdCode::EndOfPass));
        link.Reply(pass);
    }
    EXPECT_FALSE(calibrator.StartupCheckRunning());
    EXPECT_TRUE(Value<bool>("", "Ready"));
}

// A small tree with a member that answers later, as the waits for a sweep do.
TReplyFn gLater;
// Defer hands out the function that will send the reply. The empty value returned here must not be
// sent as an answer.
TAutoValue Later(TCall& call)
{
    gLater = call.Defer();
    return {};
}
// Fails after the reply function was handed out, so there are two ways to answer one call, and
// only the exception may use its own.
TAutoValue LaterThenFail(TCall& call)
{
    gLater = call.Defer();
    throw AbortError(213, "Init ignored");
}

TAutoValue Two(TCall&) { return 2.0; }

// A table of its own, so the check does not hang on which members of the
// program's tree are still without a body.
TEST(MemberWithoutABody, IsNotSupportedAndLeftOutOfGetAll)
{
    TNodeTable table;
    // Built has a getter, while Later and Reset are only declared.
    table.Node("").Get("Built", TAutoType::Double, Two).Property("Later", TAutoType::Double).Method("Reset");
    table.Link();
    TAutomationServer server(table);
    auto ask = [&](const std::string& interface, const std::string& member, std::vector<TAutoValue> args) {
        // Starts as an error that the server does not use, so a request left unanswered shows up
        // as "none". The callback writes to this local, so the answer has to come before Handle
        // returns.
        TAutoReply answer = TAutoReply::Error("none", "no reply");
        server.Handle({"/org/zl2650/Application", interface, member, std::move(args)},
                      [&](TAutoReply r) { answer = std::move(r); });
        return answer;
    };
    const std::string properties = "org.freedesktop.DBus.Properties";
    for (const TAutoReply& r : {ask(properties, "Get", {std::string(), std::string("Later")}),
                                ask(properties, "Set", {std::string(), std::string("Later"), 1.0}),
                                ask("", "Reset", {})}) {
        EXPECT_EQ(r.errorName, "org.freedesktop.DBus.Error.NotSupported");
        EXPECT_NE(r.errorText.find("is not available yet"), std::string::npos) << r.errorText;
    }
    // The text names the interface the member belongs to, although the request did not give it.
    EXPECT_EQ(ask(properties, "Get", {std::string(), std::string("Later")}).errorText,
              "org.zl2650.IZL2650.Later is not available yet");

    const TAutoReply all = ask(properties, "GetAll", {std::string()});
    ASSERT_TRUE(all.Ok());
    // A property without a body does not make GetAll fail; it is just not listed.
    ASSERT_EQ(all.properties.size(), 1u);
    EXPECT_EQ(all.properties[0].first, "Built");
}

TEST(DeferredReply, AnswersOnceWhenTheWorkIsDone)
{
    TNodeTable table;
    // Each Deferred applies to the method named just before it.
    table.Node("").Method("Wait", Later).Deferred().Method("Fail", LaterThenFail).Deferred();
    table.Link();
    TAutomationServer server(table);
    std::vector<TAutoReply> replies;
    auto record = [&](TAutoReply r) { replies.push_back(std::move(r)); };

    server.Handle({"/org/zl2650/Application", "", "Wait", {}}, record);
    EXPECT_TRUE(replies.empty());
    ASSERT_TRUE(gLater);
    gLater(TAutoReply::Empty());
    // The second call must have no effect, as a request may have only one reply.
    gLater(TAutoReply::Empty());
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_TRUE(replies[0].Ok());

    // A member that fails after deferring is answered with its error, once.
    replies.clear();
    server.Handle({"/org/zl2650/Application", "", "Fail", {}}, record);
    // The exception has already been answered, so this late call through the kept function must
    // add nothing.
    gLater(TAutoReply::Empty());
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].errorName, "org.zl2650.Error.SCPI213");
    // The kept function leads to a callback that refers to this test's locals, so it must not
    // outlive them in the global.
    gLater = nullptr;
}

} // namespace
} // namespace zl::test
