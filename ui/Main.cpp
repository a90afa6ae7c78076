#include "display/FontInstaller.h"
#include "display/qt/QtFontInstaller.h"
#include "model/IniRegistry.h"
#include "model/ModeFlags.h"
#include "platform/Beep.h"
#include "platform/ExceptionGuard.h"
#include "platform/ModalWait.h"
#include "platform/qt/QtMainLoop.h"
#include "ui/AppObjects.h"
#include "ui/MainFrm.h"
#include "ui/qt/GuardedApplication.h"
#include "ui/qt/MainWindow.h"
#include "ui/qt/QtBeeper.h"
#include "ui/qt/QtModalWait.h"
#include "ui/qt/QtUiServices.h"
#include "ui/qt/SignalPipe.h"

#include <QSessionManager>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace zl {
namespace {

constexpr const char* kApplicationTitle = "Quorix ZL2650";

// Creates the application objects, runs the message loop until the main
// window closes, and frees the objects again.
void Run(TGuardedApplication& app, QtUiServices& ui)
{
    QtFontInstaller fonts;
    FontInstaller = &fonts;
    QtBeeper beeper;
    SetBeeper(&beeper);
    QtMainLoop loop;
    IniRegistry registry;
    std::unique_ptr<TMainWindow> window;
    std::unique_ptr<QtModalWait> wait;

    TAppObjects::Hooks hooks;
    hooks.Loop = &loop;
    hooks.Registry = &registry;
    hooks.Ui = &ui;
    hooks.CreateMainWindow = [&](TMainFrm& frm) {
        window = std::make_unique<TMainWindow>(frm);
        ui.SetParent(window.get());
        frm.AttachView(window.get());
        frm.FormCreate();
        window->show();
    };
    hooks.FreeMainWindow = [&] {
        ui.SetParent(nullptr);
        window.reset();
    };
    hooks.Windows.push_back({"WaitFrm",
                             {[&] {
                                  wait = std::make_unique<QtModalWait>(window.get());
                                  WaitFrm = wait.get();
                              },
                              [&] {
                                  WaitFrm = nullptr;
                                  wait.reset();
                              }}});
    TAppObjects objects(std::move(hooks));

    // SIGTERM, SIGINT, SIGHUP and the session's end shut down in order, once.
    TSignalPipe signalPipe;
    signalPipe.OnSignal = [&](int) {
        if (MainFrm)
            MainFrm->EndSession();
        if (window)
            window->close();
        QCoreApplication::exit(0);
    };
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app, [](QSessionManager&) {
        if (MainFrm)
            RunGuarded([] { MainFrm->EndSession(); });
    });

    objects.Create();
    QApplication::exec();
    objects.Destroy();
    SetBeeper(nullptr);
    FontInstaller = nullptr;
}

} // namespace
} // namespace zl

int main(int argc, char** argv)
{
    using namespace zl;
    SetModeFlags(ParseModeFlags(std::vector<std::string>(argv + 1, argv + argc)));
    TGuardedApplication app(argc, argv);
    QApplication::setApplicationName(kApplicationTitle);
    QtUiServices ui;
    auto showError = [&ui](const std::string& message) {
        std::fprintf(stderr, "zl2650: %s\n", message.c_str());
        ui.Error(message);
    };
    SetExceptionReporter(showError);
    try {
        Run(app, ui);
    } catch (const std::exception& e) {
        showError(e.what());
    } catch (...) {
        showError("");
    }
    SetExceptionReporter({});
    return 0;
}
