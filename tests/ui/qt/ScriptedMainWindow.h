#pragma once

#include "display/LangModule.h"
#include "display/qt/KavButtonBar.h"
#include "model/FakeModelEnvironment.h"
#include "model/ModeFlags.h"
#include "platform/FakeUiServices.h"
#include "platform/ManualLoop.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnv.h"
#include "tests/ui/qt/ShownMainWindow.h"
#include "ui/MainFrm.h"
#include "ui/qt/MainWindow.h"

#include <QApplication>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace zl::test {

// The started main window of the program run with `switches`, in fresh
// folders, with scripted dialogs, active.
class ScriptedMainWindow {
public:
    explicit ScriptedMainWindow(const std::vector<std::string>& switches) : saved_(GetModeFlags())
    {
        EnsureQApplication();
        SetModeFlags(ParseModeFlags(switches));
        LangModule = &lang;
        frm.Ui = &ui;
        window = ShowMainWindow(frm, loop);
        window->activateWindow();
    }
    ~ScriptedMainWindow()
    {
        window.reset();
        LangModule = nullptr;
        SetModeFlags(saved_);
    }
    ScriptedMainWindow(const ScriptedMainWindow&) = delete;
    ScriptedMainWindow& operator=(const ScriptedMainWindow&) = delete;

    FreshHome home;
    FakeModelEnvironment env;
    ScopedModelEnvironment scoped{&env};
    FakeUiServices ui;
    ManualClock clock;
    ManualLoop loop{clock};
    TLangModule lang;
    TMainFrm frm{loop};
    std::unique_ptr<TMainWindow> window;

private:
    ModeFlags saved_;
};

// A key pressed as the user presses it, wherever the keyboard focus is.
inline void PressKey(TMainWindow& window, Qt::Key key)
{
    QTest::keyClick(window.ChannelWindow(0), key);
    QApplication::processEvents();
}

// The page on top of the soft-key column.
inline TKavButtonBar* TopPage(const TMainWindow& window)
{
    for (QObject* child : window.SoftKeyBar()->children())
        if (auto* page = qobject_cast<TKavButtonBar*>(child); page && page->GetTopmost())
            return page;
    return nullptr;
}

} // namespace zl::test
