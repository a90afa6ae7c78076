#pragma once

#include "acquisition/EmulationBackend.h"
#include "acquisition/ScannerModule.h"
#include "acquisition/UsbAccess.h"
#include "model/IniRegistry.h"
#include "model/ModeFlags.h"
#include "platform/FakeUiServices.h"
#include "platform/ManualLoop.h"
#include "platform/ModalWait.h"
#include "platform/Sleeper.h"
#include "tests/support/ScopedProgramClock.h"
#include "tests/support/TestEnv.h"
#include "tests/ui/FakeMainFrmView.h"
#include "ui/AppObjects.h"
#include "ui/MainFrm.h"

#include <memory>

namespace zl::test {

// The whole program in demo mode on a manual loop: the emulated instrument
// behind the real link threads, with its noise off, a recording window and
// the test's progress window.
class DemoApp {
public:
    DemoApp() : savedFlags_(GetModeFlags()) { SetModeFlags(ParseModeFlags({"-DemoMode"})); }
    ~DemoApp()
    {
        Stop();
        SetModeFlags(savedFlags_);
    }
    DemoApp(const DemoApp&) = delete;
    DemoApp& operator=(const DemoApp&) = delete;

    // Creates every object with `wait` as the progress window, runs the
    // delayed start-up and waits for the instrument; false when it never comes.
    bool Start(ModalWait& wait)
    {
        TAppObjects::Hooks hooks;
        hooks.Loop = &loop;
        hooks.Registry = &registry;
        hooks.Ui = &ui;
        hooks.Sleeper = &sleeper;
        hooks.CreateMainWindow = [this](TMainFrm& frm) {
            frm.AttachView(&view);
            frm.FormCreate();
        };
        hooks.Windows.push_back({"WaitFrm", [&wait] { WaitFrm = &wait; }, [] { WaitFrm = nullptr; }});
        objects_ = std::make_unique<TAppObjects>(hooks);
        objects_->Create();
        loop.PumpFor(TMainFrm::kDelayCreateViewMs);
        emulation = dynamic_cast<TEmulationBackend*>(UsbBackend);
        if (!emulation)
            return false;
        emulation->SetNoise(false);
        return loop.PumpUntil(
            [&] {
                loop.PumpFor(20);
                return ScannerModule->Scanner->Connected();
            },
            30000);
    }
    // The shutdown, then every object freed; before the progress window goes.
    void Stop()
    {
        if (objects_)
            objects_->Destroy();
        objects_.reset();
    }

    FreshHome home;
    ManualClock clock;
    ScopedProgramClock useClock{clock};
    ManualLoop loop{clock};
    RecordingSleeper sleeper;
    IniRegistry registry;
    FakeUiServices ui;
    FakeMainFrmView view;
    TEmulationBackend* emulation = nullptr;

private:
    ModeFlags savedFlags_;
    std::unique_ptr<TAppObjects> objects_;
};

} // namespace zl::test
