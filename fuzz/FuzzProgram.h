#pragma once

// The whole program for the targets that feed it: every application object
// on a manual loop (whose clock is the program clock, so that the
// program's waits cost nothing), a scripted instrument link and scripted
// dialogs. The stand-ins record what happens to them; Forget drops that
// after an input, so that a run of millions of inputs keeps its memory.

#include "acquisition/FakeScannerLink.h"
#include "acquisition/Scanner.h"
#include "acquisition/ScannerModule.h"
#include "platform/FakeUiServices.h"
#include "tests/support/ScopedProgramClock.h"
#include "tests/ui/AppHarness.h"

namespace zl::fuzz {

struct Program : test::AppHarness {
    FakeUiServices ui;
    test::ScopedProgramClock programClock{clock};

    // Started unless the caller has something to set first.
    explicit Program(bool start = true) : AppHarness(&ui)
    {
        if (start)
            Start();
    }
    TFakeScannerLink* Link() const
    {
        return ScannerModule ? dynamic_cast<TFakeScannerLink*>(ScannerModule->Scanner->Link()) : nullptr;
    }
    void Forget()
    {
        if (TFakeScannerLink* link = Link()) {
            link->TakeSent();
            link->vendorLog.clear();
        }
        ui.shown.clear();
        ui.messages.clear();
        ui.fileRequests.clear();
        ui.clipboard.clear();
        ui.colorInitials.clear();
        view.progress.clear();
        view.log.clear();
        view.pressedPositions.clear();
        view.deletedMenuItems.clear();
        sleeper.Clear();
    }
};

} // namespace zl::fuzz
