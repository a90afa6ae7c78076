#pragma once

#include "automation/AutomationServer.h"
#include "automation/MainFrmChannels.h"
#include "automation/ServerRegistration.h"
#include "automation/qt/AutomationBus.h"
#include "platform/MainLoop.h"

#include <functional>
#include <memory>
#include <string>

namespace zl {

class TMainFrm;

// The switches that register or unregister the server and end the program,
// and the registration an ordinary start renews. Returns true when the
// program must end now (exit code 0, nothing else created). Failures are
// written to stderr only: the program goes on, or ends, either way.
bool RunRegistration(const TAutomationSwitches& switches, const std::string& executable);

// The automation server of the running program: the tree and the bus name
// exist from the end of the main window's delayed start-up to the beginning
// of its shutdown. A second program the user started finds the name taken
// and runs without automation; one the bus started ends, writing no file.
// Main thread only.
class TAutomationService {
public:
    // `startedForClient`: the bus started the program (the "Automation"
    // switch); `quit` ends it once its clients left.
    TAutomationService(MainLoop& loop, bool startedForClient, std::function<void()> quit,
                       QDBusConnection connection = QDBusConnection::sessionBus());
    ~TAutomationService();
    TAutomationService(const TAutomationService&) = delete;
    TAutomationService& operator=(const TAutomationService&) = delete;

    // Subscribes to the main window's channel events.
    void Attach(TMainFrm& frm);
    void Open(TMainFrm& frm);
    void Close();
    bool IsOpen() const { return bus_.IsOpen(); }

private:
    MainLoop& loop_;
    bool startedForClient_;
    std::function<void()> quit_;
    TAutomationServer server_;
    std::unique_ptr<TMainFrmChannels> channels_;
    TAutomationBus bus_;
    bool quitArmed_ = false;
    Lifetime lifetime_;
};

} // namespace zl
