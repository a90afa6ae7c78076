/*
 * Sends real D-Bus messages to the automation server over the session bus and checks the replies,
 * the ownership of the well-known name and what happens when callers leave. Client and server
 * share one thread, so a test starts a call asynchronously and runs an event loop, in which the
 * server handles the message and the reply comes back. Most tests register the objects without
 * claiming the name and address the server by the unique name of its connection. The deferred
 * tests build a small node table of their own and keep the reply function in a global, to answer
 * later from the test body.
 */
#include "automation/AutoCall.h"
#include "automation/qt/AutomationBus.h"
#include "automation/qt/AutomationService.h"
#include "platform/qt/QtMainLoop.h"
#include "tests/automation/AutomationFixture.h"
#include "tests/support/QtTestApp.h"
#include "tests/ui/MainFrmFixture.h"
#include "traces/RangeView.h"
#include "model/Range.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <utility>

namespace zl::test {
namespace {

const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// A client on a connection of its own. The server answers on this thread's
// loop, so every call waits in an event loop, never blocked.
class BusClient {
public:
    // Qt keeps connections by name and hands out the existing one for a name already in use.
    // Clients that live at the same time therefore need different names, or they would be one
    // caller to the server.
    explicit BusClient(const QString& name) : name_(name), connection_(QDBusConnection::connectToBus(
                                                                QDBusConnection::SessionBus, name))
    {
    }
    // Gives up the name in Qt's list; the connection itself closes when connection_, the last
    // reference, goes right after. The tests about departing callers rely on this end of the
    // object's scope.
    ~BusClient() { QDBusConnection::disconnectFromBus(name_); }

    // Sends the call and returns at once. After 60 seconds without an answer the pending call ends
    // with an error, so a lost reply fails a test instead of hanging it.
    QDBusPendingCall Start(const QString& service, const QString& path, const QString& interface,
                           const QString& member, const QVariantList& args = {})
    {
        QDBusMessage m = QDBusMessage::createMethodCall(service, path, interface, member);
        m.setArguments(args);
        return connection_.asyncCall(m, 60'000);
    }
    // A reply that is already in is returned without a loop. Otherwise the nested loop runs the
    // server's side as well, since it lives on this thread; a blocking wait here would keep the
    // server from answering.
    static QDBusMessage Wait(const QDBusPendingCall& pending)
    {
        QDBusPendingCallWatcher watcher(pending);
        if (!watcher.isFinished()) {
            QEventLoop loop;
            QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return watcher.reply();
    }
    QDBusMessage Call(const QString& service, const QString& path, const QString& interface, const QString& member,
                      const QVariantList& args = {})
    {
        return Wait(Start(service, path, interface, member, args));
    }
    QDBusConnection& Connection() { return connection_; }

private:
    QString name_;
    QDBusConnection connection_;
};

// An empty `below` gives the root path alone: a D-Bus object path may not end in a slash.
QString Path(const char* below)
{
    return QString::fromLatin1(TAutomationServer::kRootPath.data()) + (*below ? "/" : "") + below;
}

// The reply to a property Get carries its value inside a variant, which is opened here. An error
// reply is reported but does not stop the test; a reply without arguments gives an invalid
// QVariant.
QVariant Unwrapped(const QDBusMessage& reply)
{
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorName().toStdString();
    if (reply.arguments().isEmpty())
        return {};
    return reply.arguments().at(0).value<QDBusVariant>().variant();
}

class AutomationBusTest : public AutomationTest {
protected:
    AutomationBusTest()
    {
        EnsureQApplication();
        EXPECT_TRUE(bus.RegisterObjects());
    }

    // The interface name is left empty, so the server has to find the property by its own name
    // among the interfaces of the node.
    QDBusMessage Get(const char* below, const char* property)
    {
        return client.Call(service, Path(below), kProperties, "Get", {QString(), QString(property)});
    }
    // The value is wrapped because Properties.Set takes a variant as its third argument. What lies
    // inside keeps its type, which lets the tests send an int, a text or an array to the same
    // property.
    QDBusMessage Set(const char* below, const char* property, const QVariant& value)
    {
        return client.Call(service, Path(below), kProperties, "Set",
                           {QString(), QString(property), QVariant::fromValue(QDBusVariant(value))});
    }
    // An array inside a variant arrives undecoded, and has to be read element by element between
    // beginArray() and endArray(). The elements are taken as doubles, whatever type was put.
    std::vector<double> Numbers(const QVariant& value)
    {
        std::vector<double> numbers;
        const QDBusArgument argument = value.value<QDBusArgument>();
        argument.beginArray();
        while (!argument.atEnd()) {
            double d = 0;
            argument >> d;
            numbers.push_back(d);
        }
        argument.endArray();
        return numbers;
    }

    // The order of declaration matters: `service` is read from the connection of `bus`, so `bus`
    // comes first. The client is the last one built and the first to go.
    TAutomationBus bus{server};
    QString service = bus.Connection().baseService();
    BusClient client{"zl-test-client"};
};

TEST_F(AutomationBusTest, PropertiesAndErrorRepliesOverTheBus)
{
    // An int is accepted for a property that reads back as a double. The bus speaks in Hz and the
    // range in MHz, so 300,000,000 put as STOP is 300 in the parameters.
    EXPECT_EQ(Set("SCPI/SENSe1/FREQuency", "STARt", QVariant::fromValue<qint32>(2'000'000)).type(),
              QDBusMessage::ReplyMessage);
    // The path is written in small letters here and still reaches the node that was set under its
    // mixed spelling.
    const QVariant start = Unwrapped(Get("SCPI/sense1/frequency", "STARt"));
    EXPECT_EQ(start.typeId(), QMetaType::Double);
    EXPECT_EQ(start.toDouble(), 2e6);
    EXPECT_EQ(Set("SCPI/SENSe1/FREQuency", "STOP", QVariant::fromValue<quint64>(300'000'000)).type(),
              QDBusMessage::ReplyMessage);
    EXPECT_EQ(Range(0).Params().MaxFrequency, 300);

    // Three kinds of failure are told apart: a node that exists but whose channel does not gives a
    // numbered SCPI error, a value of the wrong type the standard InvalidArgs, and a path outside
    // the tree the standard UnknownObject.
    QDBusMessage error = Get("SCPI/SENSe5/FREQuency", "STARt");
    EXPECT_EQ(error.errorName(), "org.zl2650.Error.SCPI201");
    EXPECT_EQ(error.errorMessage(), "Channel index out of range");
    error = Set("SCPI/SENSe1/FREQuency", "STARt", QString("fast"));
    EXPECT_EQ(error.errorName(), "org.freedesktop.DBus.Error.InvalidArgs");
    error = client.Call(service, Path("SCPI/SENSe1/NOTHING"), kProperties, "Get", {QString(), QString("STARt")});
    EXPECT_EQ(error.errorName(), "org.freedesktop.DBus.Error.UnknownObject");

    // A method without a value.
    Range(0).SetAverageEnabled(true);
    // A count other than zero beforehand, so that the zero read at the end comes from the call.
    Range(0).SetAverageCount(4);
    const QDBusMessage clear = client.Call(service, Path("SCPI/SENSe1/AVERage"), "org.zl2650.ISCPI_SENSe_AVERage", "CLEar");
    EXPECT_EQ(clear.type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(Range(0).AverageCount(), 0);
}

TEST_F(AutomationBusTest, ArraysOfAnyNumericType)
{
    // Whole numbers only, so the table survives the conversion to 32-bit and 64-bit integers and
    // one expected result serves all three forms of the array.
    const std::vector<double> table{5, 0, 0, 0, 0, 0, 1, 1e6, 1e8, 201};
    QList<double> doubles(table.begin(), table.end());
    QList<qint32> ints(table.begin(), table.end());
    QVariantList variants;
    for (double d : table)
        variants << QVariant::fromValue(QDBusVariant(QVariant::fromValue<qint64>(static_cast<qint64>(d))));
    for (const QVariant& value : {QVariant::fromValue(doubles), QVariant::fromValue(ints), QVariant(variants)}) {
        SCOPED_TRACE(value.typeName());
        // Changes the table before each turn. Without it a put that did nothing would pass in the
        // second and third turn on what the first had stored.
        Range(0).SetSegmentPoints(0, 11);
        EXPECT_EQ(Set("SCPI/SENSe1/SEGMent", "DATA", value).type(), QDBusMessage::ReplyMessage);
        EXPECT_EQ(Numbers(Unwrapped(Get("SCPI/SENSe1/SEGMent", "DATA"))), table);
    }
    // A text where numbers belong is not an array of numbers, alone or
    // among numbers (read up to the text, the array is still let go whole).
    const QVariantList mixed{QVariant::fromValue(QDBusVariant(5.0)), QVariant::fromValue(QDBusVariant(QString("0"))),
                             QVariant::fromValue(QDBusVariant(1.0))};
    // The first value is an array of texts, the second an array of variants that turns to a text
    // after one good number. Neither is taken in part: the whole put is answered with an error.
    for (const QVariant& value : {QVariant(QStringList{"5", "0"}), QVariant(mixed)}) {
        SCOPED_TRACE(value.typeName());
        EXPECT_EQ(Set("SCPI/SENSe1/SEGMent", "DATA", value).errorName(), "org.zl2650.Error.SCPI215");
    }
}

TEST_F(AutomationBusTest, IntrospectionAndGetAll)
{
    const QDBusMessage xml =
        client.Call(service, Path("SCPI/SENSe1"), "org.freedesktop.DBus.Introspectable", "Introspect");
    ASSERT_EQ(xml.type(), QDBusMessage::ReplyMessage);
    const QString text = xml.arguments().at(0).toString();
    EXPECT_TRUE(text.contains("<interface name=\"org.zl2650.ISCPI_SENSe\"/>"));
    EXPECT_TRUE(text.contains("<node name=\"FREQuency\"/>"));

    const QDBusMessage all =
        client.Call(service, Path("SCPI/SENSe1/SWEep"), kProperties, "GetAll", {QString("org.zl2650.ISCPI_SENSe_SWEep")});
    ASSERT_EQ(all.type(), QDBusMessage::ReplyMessage);
    // The map comes as an undecoded argument, so a plain conversion of the QVariant would not do;
    // qdbus_cast reads it.
    const QVariantMap map = qdbus_cast<QVariantMap>(all.arguments().at(0));
    EXPECT_EQ(map.value("TYPE").toString(), "LIN");
    EXPECT_EQ(map.value("POINts").toInt(), Range(0).Params().NPoints);
}

TEST_F(AutomationBusTest, TheNameBelongsToOneProgramAtATime)
{
    // Open() claims the well-known name on top of the objects registered by the fixture. Its owner
    // is then the unique name the other tests use, and both names lead to the same nodes.
    ASSERT_TRUE(bus.Open());
    QDBusConnectionInterface* daemon = client.Connection().interface();
    EXPECT_EQ(daemon->serviceOwner("org.zl2650.Application").value(), service);
    EXPECT_EQ(Unwrapped(client.Call("org.zl2650.Application", Path("SCPI/SENSe1/SWEep"), kProperties, "Get",
                                    {QString(), QString("TYPE")}))
                  .toString(),
              "LIN");

    // A second program on the bus runs without automation.
    QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "zl-second");
    {
        // The second bus uses the same server over a connection of its own, so the name is all
        // they compete for. It ends before its connection is dropped below.
        TAutomationBus second(server, other);
        EXPECT_FALSE(second.Open());
    }
    QDBusConnection::disconnectFromBus("zl-second");

    bus.Close();
    EXPECT_FALSE(daemon->isServiceRegistered("org.zl2650.Application").value());
    // Asked by its unique name, the connection still answers after Close(), but it has no objects
    // left.
    const QDBusMessage gone = client.Call(service, Path("SCPI"), kProperties, "GetAll", {QString()});
    EXPECT_EQ(gone.errorName(), "org.freedesktop.DBus.Error.UnknownObject");
}

TEST_F(AutomationBusTest, StartedForClientsItQuitsWhenTheyHaveLeft)
{
    QtMainLoop loop;
    int quits = 0;
    bus.QuitWhenClientsLeft(loop, [&] { ++quits; }, 50);
    {
        BusClient caller("zl-test-caller");
        // Reading a property makes this caller a client. As long as it is on the bus, pumping for
        // twice the 50 ms brings no quit.
        EXPECT_EQ(caller.Call(service, Path(""), kProperties, "Get", {QString(), QString("Ready")}).type(),
                  QDBusMessage::ReplyMessage);
        loop.PumpFor(100);
        EXPECT_EQ(quits, 0);
    }
    QElapsedTimer waited;
    waited.start();
    // The daemon's word that the caller has left takes an unknown time, so the loop polls for up
    // to five seconds. The fixture's own client is still connected but has made no call here, so
    // it does not hold the program.
    while (quits == 0 && waited.elapsed() < 5000)
        loop.PumpFor(20);
    EXPECT_EQ(quits, 1);
}

// A member that answers when its work is done, as the waits for a sweep do.
TReplyFn gPending;
// Defer() moves the answer into the stored function. The empty value returned here is not sent as
// a reply: the call stays open until gPending is called.
TAutoValue Wait(TCall& call)
{
    gPending = call.Defer();
    return {};
}
TAutoValue Ready(TCall&) { return true; }

TEST(AutomationBusDeferred, ADelayedReplyLetsOtherCallsThrough)
{
    EnsureQApplication();
    TNodeTable table;
    // Deferred() follows the method it marks. The table is linked before a server is built on it.
    table.Node("").Method("Wait", Wait).Deferred().Get("Ready", TAutoType::Bool, Ready);
    table.Link();
    TAutomationServer server(table);
    TAutomationBus bus(server);
    ASSERT_TRUE(bus.RegisterObjects());
    BusClient client("zl-test-client");
    const QString service = bus.Connection().baseService();

    QDBusPendingCall waiting = client.Start(service, Path(""), "", "Wait");
    // Both calls go over one connection, which keeps their order. Once Ready is answered, Wait has
    // been handled too, so gPending must be set by now.
    const QDBusMessage ready = client.Call(service, Path(""), kProperties, "Get", {QString(), QString("Ready")});
    EXPECT_TRUE(Unwrapped(ready).toBool());
    EXPECT_FALSE(waiting.isFinished());
    ASSERT_TRUE(gPending);
    // The timer fires inside the loop that waits for the reply. A deferred call can end in an
    // error just as well as in a value.
    QTimer::singleShot(10, [] { gPending(TAutoReply::Error("org.zl2650.Error.SCPI211", "Invalid trigger source")); });
    const QDBusMessage done = BusClient::Wait(waiting);
    EXPECT_EQ(done.errorName(), "org.zl2650.Error.SCPI211");
    // The reply function is global and would otherwise outlive the server and the bus of this
    // test.
    gPending = nullptr;
}

// A member that holds the program for its caller until it is answered, as
// the measurement of a standard does, and counts the calls given up.
TReplyFn gHeld;
int gGivenUp = 0;
// Besides deferring its answer it registers a callback for the departure of the caller. The
// counter tells how many calls were given up, not which.
TAutoValue Hold(TCall& call)
{
    gHeld = call.Defer();
    call.WhenCallerLeaves([] { ++gGivenUp; });
    return {};
}

// The caller of a call that holds the program leaves the bus: the call is
// given up at once. The call of a caller that stays goes on.
TEST(AutomationBusDeferred, ACallIsGivenUpWhenItsCallerLeaves)
{
    EnsureQApplication();
    TNodeTable table;
    table.Node("").Method("Hold", Hold).Deferred();
    table.Link();
    TAutomationServer server(table);
    TAutomationBus bus(server);
    ASSERT_TRUE(bus.RegisterObjects());
    const QString service = bus.Connection().baseService();
    QtMainLoop loop;
    gGivenUp = 0;
    // Pumps until a Hold call has arrived and empties gHeld while handing it over, so that the
    // next wait sees the next call and not this one. After five seconds it returns an empty
    // function, which the assertions on the result catch.
    auto held = [&loop] {
        QElapsedTimer waited;
        waited.start();
        while (!gHeld && waited.elapsed() < 5000)
            loop.PumpFor(10);
        return std::exchange(gHeld, nullptr);
    };

    BusClient staying("zl-test-staying");
    const QDBusPendingCall stays = staying.Start(service, Path(""), "", "Hold");
    const TReplyFn staysReply = held();
    ASSERT_TRUE(staysReply);
    {
        BusClient leaving("zl-test-leaving");
        leaving.Start(service, Path(""), "", "Hold");
        // The reply function is dropped unused; the block then ends, which takes this client off
        // the bus with its call still open.
        ASSERT_TRUE(held());
    }
    QElapsedTimer waited;
    waited.start();
    while (gGivenUp == 0 && waited.elapsed() < 1000)
        loop.PumpFor(10);
    EXPECT_EQ(gGivenUp, 1);
    // A while longer, so that a wrong second notice for the staying caller would have time to
    // arrive. The count must still be 1.
    loop.PumpFor(200);
    EXPECT_EQ(gGivenUp, 1) << "the call of the caller that stays";

    // The staying call can still be answered after the other was given up, and its caller gets a
    // normal reply.
    staysReply(TAutoReply::Empty());
    EXPECT_EQ(BusClient::Wait(stays).type(), QDBusMessage::ReplyMessage);
}

// Outside programs find the name from the end of the delayed start-up, reach
// the main window's channels through it, and lose it when the shutdown begins.
TEST(AutomationService, TheNameIsOwnedWhileTheChannelWindowsExist)
{
    EnsureQApplication();
    MainFrmHarness app;
    QDBusConnection connection = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "zl-program");
    BusClient client("zl-test-client");
    QDBusConnectionInterface* daemon = client.Connection().interface();
    const QString name = QStringLiteral("org.zl2650.Application");
    {
        TAutomationService service(app.loop, false, [] {}, connection);
        service.Attach(app.frm);
        app.frm.FormCreate();
        EXPECT_FALSE(daemon->isServiceRegistered(name).value());
        // Creating the form is not enough to own the name. It appears only after the delay in
        // which the main window makes its views.
        app.loop.PumpFor(TMainFrm::kDelayCreateViewMs);
        EXPECT_EQ(daemon->serviceOwner(name).value(), connection.baseService());

        app.frm.SetChannelLayout(1);
        // The second channel must exist before SENSe2 can be used. It is GetView(1), as views
        // count from 0, and 1.5e6 Hz arrives there as 1.5 MHz.
        app.frm.SetChannelCount(2);
        const QDBusMessage put =
            client.Call(name, Path("SCPI/SENSe2/FREQuency"), kProperties, "Set",
                        {QString(), QString("STARt"), QVariant::fromValue(QDBusVariant(1.5e6))});
        EXPECT_EQ(put.type(), QDBusMessage::ReplyMessage) << put.errorMessage().toStdString();
        EXPECT_EQ(app.frm.GetView(1)->Range().Params().MinFrequency, 1.5);

        // Shutdown comes before FormDestroy, and the name is gone between the two: no outside call
        // can arrive by name while the windows are being taken down.
        app.frm.Shutdown();
        EXPECT_FALSE(service.IsOpen());
        EXPECT_FALSE(daemon->isServiceRegistered(name).value());
        app.frm.FormDestroy();
    }
    QDBusConnection::disconnectFromBus("zl-program");
}

TEST(AutomationBusConfig, TheBusReloadsItsConfiguration)
{
    EnsureQApplication();
    EXPECT_TRUE(TAutomationBus::ReloadBusConfig());
}

} // namespace
} // namespace zl::test
