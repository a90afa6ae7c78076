/*
 * Ties the automation server to the life of the main window and renews its registration with the
 * bus. Attach makes Open run once the channels are ready and Close when shutdown begins. Open
 * gives the server its channels before the bus lets calls in, and Close shuts the bus before it
 * takes them away.
 */
#include "automation/qt/AutomationService.h"

#include "automation/AutomationTable.h"
#include "ui/MainFrm.h"

#include <cstdio>
#include <exception>

namespace zl {

namespace {

void Complain(const char* what, const std::exception& e) { std::fprintf(stderr, "zl2650: %s: %s\n", what, e.what()); }

} // namespace

bool RunRegistration(const TAutomationSwitches& switches, const std::string& executable)
{
    const bool endNow = switches.RegServer || switches.UnregServer;
    // A start for automation leaves the registration as it is; only an ordinary start goes on to
    // renew it.
    if (!endNow && (switches.Automation || switches.Embedding))
        return false;
    // With both switches given, registering wins.
    const bool unregister = switches.UnregServer && !switches.RegServer;
    try {
        const bool changed = unregister ? UnregisterServer() : RegisterServer(executable);
        // The bus reads its activation files again only when asked.
        if (changed)
            TAutomationBus::ReloadBusConfig();
    } catch (const std::exception& e) {
        Complain(unregister ? "unregistration" : "registration", e);
    }
    return endNow;
}

TAutomationService::TAutomationService(MainLoop& loop, bool startedForClient, std::function<void()> quit,
                                       QDBusConnection connection)
    : loop_(loop), startedForClient_(startedForClient), quit_(std::move(quit)), server_(AutomationTable()),
      bus_(server_, std::move(connection))
{
}

TAutomationService::~TAutomationService() { Close(); }

void TAutomationService::Attach(TMainFrm& frm)
{
    frm.OnChannelsReady = [this, &frm] { Open(frm); };
    frm.OnShutdownBegin = [this] { Close(); };
}

void TAutomationService::Open(TMainFrm& frm)
{
    if (bus_.IsOpen())
        return;
    channels_ = std::make_unique<TMainFrmChannels>(frm);
    server_.SetChannels(channels_.get());
    if (!bus_.Open()) {
        if (!startedForClient_) {
            std::fprintf(stderr, "zl2650: the bus name %s is taken or the session bus is missing: "
                                 "running without automation\n",
                         TAutomationServer::kBusName.data());
            return;
        }
        // No client can reach this copy, and the copy that has the name
        // serves the call that started it; the files are that copy's.
        std::fprintf(stderr, "zl2650: the bus name %s is taken or the session bus is missing: "
                             "a copy started for automation ends\n",
                     TAutomationServer::kBusName.data());
        frm.KeepFilesAtEnd();
        // Posted, so that quit_ runs from the loop and not inside the window's callback that led
        // here.
        loop_.Post(lifetime_.Token(), [this] { quit_(); });
        return;
    }
    // After a Close and a second Open the first tracker stays; a new one would forget the clients
    // already counted.
    if (startedForClient_ && !quitArmed_) {
        quitArmed_ = true;
        bus_.QuitWhenClientsLeft(loop_, quit_);
    }
}

// Can run twice, at shutdown and again from the destructor.
void TAutomationService::Close()
{
    bus_.Close();
    server_.SetChannels(nullptr);
    channels_.reset();
}

} // namespace zl
