#pragma once

#include "display/LangModule.h"
#include "model/ModeFlags.h"
#include "platform/ManualLoop.h"
#include "platform/ProgramClock.h"
#include "tests/support/TestEnv.h"
#include "tests/ui/FakeMainFrmView.h"
#include "ui/MainFrm.h"

#include <gtest/gtest.h>

namespace zl::test {

// A main window's logic on a manual loop and clock with a recording window,
// in the given mode and language.
class MainFrmHarness {
public:
    explicit MainFrmHarness(ModeFlags flags = {}, bool english = true) : savedFlags_(GetModeFlags())
    {
        SetModeFlags(flags);
        SetProgramClock(&clock);
        clock.SetWall({2026, 3, 9, 14, 5, 0, 0});
        lang.UseEnglish = english;
        LangModule = &lang;
        frm.AttachView(&view);
        MainFrm = &frm;
    }
    ~MainFrmHarness()
    {
        MainFrm = nullptr;
        LangModule = nullptr;
        SetProgramClock(nullptr);
        SetModeFlags(savedFlags_);
    }

    // FormCreate, then the loop runs into the delayed start-up.
    void Start()
    {
        frm.FormCreate();
        loop.PumpFor(TMainFrm::kDelayCreateViewMs);
    }

    FreshHome home;
    ManualClock clock;
    ManualLoop loop{clock};
    TLangModule lang;
    FakeMainFrmView view;
    TMainFrm frm{loop};

private:
    ModeFlags savedFlags_;
};

class MainFrmFixture : public ::testing::Test, public MainFrmHarness {
protected:
    explicit MainFrmFixture(ModeFlags flags = {}, bool english = true) : MainFrmHarness(flags, english) {}
};

} // namespace zl::test
