/*
 * Carries method calls from a D-Bus connection to the automation server and the answers back. A
 * message below the root path reaches BusObject, which checks the sender's user id, notes the
 * sender for the client tracker, converts the arguments and hands the request over with a callback
 * that sends the reply at once or later. The set of watched unique names covers the end of a
 * client's life: when the bus reports one gone, the tracker and the server are told and the
 * remembered user check is dropped. Open registers the tree before it asks for the name, and Close
 * undoes both.
 */
#include "automation/qt/AutomationBus.h"

#include "automation/AutoErrors.h"
#include "automation/qt/QtBusValues.h"
#include "platform/MainLoop.h"

#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>

#include <unistd.h>

#include <exception>

namespace zl {

namespace {

const QString kRootPath = QString::fromLatin1(TAutomationServer::kRootPath.data(),
                                              static_cast<qsizetype>(TAutomationServer::kRootPath.size()));
const QString kBusName = QString::fromLatin1(TAutomationServer::kBusName.data(),
                                             static_cast<qsizetype>(TAutomationServer::kBusName.size()));

// Unique names are never used twice; the cache of their user checks is
// cleared now and then.
constexpr size_t kRememberedCallers = 1024;

void SendReply(const QDBusConnection& connection, const QDBusMessage& call, const TAutoReply& reply)
{
    // A caller that asked for no reply gets none, not even an error.
    if (!call.isReplyRequired())
        return;
    QDBusMessage message;
    // If the conversion throws, the client still gets an error reply instead of waiting for its
    // timeout.
    try {
        message = ReplyMessage(call, reply);
    } catch (const std::exception& e) {
        message = call.createErrorReply(QString::fromStdString(BusErrorName(0)), QString::fromUtf8(e.what()));
    }
    // send() is not const, so a copy of the handle, which refers to the same connection, does the
    // sending.
    QDBusConnection(connection).send(message);
}

} // namespace

// Every message below the root path comes here first, on the main thread.
class TAutomationBus::BusObject final : public QDBusVirtualObject {
public:
    explicit BusObject(TAutomationBus& owner) : owner_(owner) {}

    QString introspect(const QString& path) const override
    {
        // Nothing may unwind into Qt from here either; an unknown path and a failure both give an
        // empty text.
        try {
            if (std::optional<TNodeRef> ref = owner_.server_.Resolve(path.toStdString()))
                return QString::fromStdString(owner_.server_.Introspect(*ref));
        } catch (const std::exception&) {
        }
        return {};
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // Returning false leaves the message to Qt's own handling.
        if (message.type() != QDBusMessage::MethodCallMessage ||
            message.interface() == QLatin1String("org.freedesktop.DBus.Peer"))
            return false;
        // Nothing may unwind through Qt's loop.
        try {
            if (!owner_.CallerAllowed(message.service())) {
                SendReply(connection, message,
                          TAutoReply::Error(bus_error::kAccessDenied, "Calls from another user are refused"));
                return true;
            }
            owner_.NoteCaller(message.service());
            TBusRequest request{message.path().toStdString(), message.interface().toStdString(),
                                message.member().toStdString(), {}, message.service().toStdString()};
            for (const QVariant& argument : message.arguments())
                request.Args.push_back(FromBus(argument));
            // The callback holds copies of the connection and the message, because a deferred
            // member answers after this method has returned.
            owner_.server_.Handle(request, [connection, message](TAutoReply reply) {
                SendReply(connection, message, reply);
            });
            // Asked after Handle, when it is known whether a call of this sender is still open.
            // Without a tracker this is the only place that starts a watch.
            if (owner_.server_.HasCallsToGiveUp(request.Sender))
                owner_.Watch(message.service());
        } catch (...) {
            SendReply(connection, message, TAutoReply::FromException(std::current_exception()));
        }
        return true;
    }

private:
    TAutomationBus& owner_;
};

TAutomationBus::TAutomationBus(TAutomationServer& server, QDBusConnection connection)
    : server_(server), connection_(std::move(connection)), object_(std::make_unique<BusObject>(*this)),
      watcher_(new QDBusServiceWatcher(this))
{
    watcher_->setConnection(connection_);
    watcher_->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(watcher_, &QDBusServiceWatcher::serviceUnregistered, this,
            [this](const QString& name) { CallerLeft(name); });
}

// Runs before the members are destroyed, so Qt lets go of object_ while it still exists.
TAutomationBus::~TAutomationBus() { Close(); }

bool TAutomationBus::RegisterObjects()
{
    if (!registered_)
        registered_ = connection_.registerVirtualObject(kRootPath, object_.get(),
                                                       QDBusConnection::SubPath);
    return registered_;
}

bool TAutomationBus::Open()
{
    if (open_)
        return true;
    // The tree comes first, so that a client that sees the name appear finds the objects in place.
    if (!connection_.isConnected() || !RegisterObjects())
        return false;
    QDBusConnectionInterface* bus = connection_.interface();
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        bus->registerService(kBusName, QDBusConnectionInterface::DontQueueService,
                             QDBusConnectionInterface::DontAllowReplacement);
    open_ = reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
    if (!open_)
        Close(); // the tree goes with the name
    return open_;
}

void TAutomationBus::Close()
{
    // Each half has its own flag, so Close can run twice, or after RegisterObjects without Open.
    if (open_)
        connection_.interface()->unregisterService(kBusName);
    open_ = false;
    if (registered_)
        connection_.unregisterObject(kRootPath, QDBusConnection::UnregisterTree);
    registered_ = false;
}

// Asks the bus for the sender's user id once and remembers the verdict under the unique name. A
// failed lookup counts as another user.
bool TAutomationBus::CallerAllowed(const QString& sender)
{
    // A message from inside the process carries no sender.
    if (sender.isEmpty())
        return true;
    auto known = callers_.find(sender);
    if (known == callers_.end()) {
        // Tested before the insertion: the map grows to 1025 entries, and the next new caller
        // empties it and becomes its only one.
        if (callers_.size() > kRememberedCallers)
            callers_.clear();
        const QDBusReply<uint> uid = connection_.interface()->serviceUid(sender);
        known = callers_.emplace(sender, uid.isValid() && uid.value() == ::getuid()).first;
    }
    return known->second;
}

void TAutomationBus::NoteCaller(const QString& sender)
{
    if (!tracker_ || sender.isEmpty())
        return;
    tracker_->CallFrom(sender.toStdString());
    Watch(sender);
}

void TAutomationBus::Watch(const QString& sender)
{
    // A name already in the set ends here, so a client's later calls cost no further round trip to
    // the bus.
    if (sender.isEmpty() || !watched_.insert(sender).second)
        return;
    watcher_->addWatchedService(sender);
    // It may have left before the watch was in place.
    if (!connection_.interface()->isServiceRegistered(sender).value())
        CallerLeft(sender);
}

void TAutomationBus::CallerLeft(const QString& name)
{
    // Both the watcher and the check in Watch can report the same departure; only the first report
    // finds the name and goes on.
    if (watched_.erase(name) == 0)
        return;
    watcher_->removeWatchedService(name);
    callers_.erase(name);
    const std::string client = name.toStdString();
    if (tracker_)
        tracker_->ClientLeft(client);
    server_.CallerLeft(client);
}

void TAutomationBus::QuitWhenClientsLeft(MainLoop& loop, std::function<void()> quit, int64_t graceMs)
{
    // Counting starts here: a client that called earlier is counted only when it calls again.
    tracker_ = std::make_unique<TClientTracker>(loop, std::move(quit), graceMs);
}

bool TAutomationBus::ReloadBusConfig(QDBusConnection connection)
{
    if (!connection.isConnected())
        return false;
    const QDBusMessage reply = connection.call(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ReloadConfig")));
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace zl
