#pragma once

#include "automation/AutomationServer.h"
#include "automation/ClientTracker.h"

#include <QDBusConnection>
#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <set>

class QDBusServiceWatcher;

namespace zl {

class MainLoop;

// The automation server on a bus connection (the session bus): the object
// tree below /org/zl2650/Application, served on the main thread by Qt's
// loop (nested loops included), and the well-known name. Calls from a
// client of another user id are refused. Deferred members answer with a
// delayed reply; one whose caller leaves the bus first is given up.
class TAutomationBus final : public QObject {
public:
    TAutomationBus(TAutomationServer& server, QDBusConnection connection = QDBusConnection::sessionBus());
    ~TAutomationBus() override;

    // Registers the object tree and asks for org.zl2650.Application. False
    // when the tree cannot be registered or the name belongs to another
    // program (this one then runs without automation).
    bool Open();
    // Gives the name and the tree up; calls that arrive later find no object.
    void Close();
    bool IsOpen() const { return open_; }
    // The tree only, for clients that call the connection's unique name.
    bool RegisterObjects();

    // Started by the bus for a client: `quit` runs once the last client that
    // called has left the bus and the grace time passed.
    void QuitWhenClientsLeft(MainLoop& loop, std::function<void()> quit,
                             int64_t graceMs = TClientTracker::kGraceMs);

    const QDBusConnection& Connection() const { return connection_; }

    // Asks the session bus to read its configuration again, so that it sees
    // a new or removed activation file.
    static bool ReloadBusConfig(QDBusConnection connection = QDBusConnection::sessionBus());

private:
    class BusObject;
    bool CallerAllowed(const QString& sender);
    void NoteCaller(const QString& sender);
    // Watched while the tracker counts it or a call of it can be given up.
    void Watch(const QString& sender);
    void CallerLeft(const QString& name);

    TAutomationServer& server_;
    QDBusConnection connection_;
    std::unique_ptr<BusObject> object_;
    bool registered_ = false;
    bool open_ = false;
    std::map<QString, bool> callers_; // unique name -> same user
    std::unique_ptr<TClientTracker> tracker_;
    QDBusServiceWatcher* watcher_;
    std::set<QString> watched_;
};

} // namespace zl
