#include "automation/ServerRegistration.h"
#include "automation/qt/AutomationService.h"
#include "calibration/qt/NeedleSearchWindow.h"
#include "display/FontInstaller.h"
#include "display/qt/QtFontInstaller.h"
#include "display/qt/QtTranslations.h"
#include "model/IniRegistry.h"
#include "model/ModeFlags.h"
#include "platform/Beep.h"
#include "platform/BusyCursor.h"
#include "platform/ExceptionGuard.h"
#include "platform/Folders.h"
#include "platform/ModalWait.h"
#include "platform/qt/QtDateTimeForms.h"
#include "platform/qt/QtMainLoop.h"
#include "ui/AppObjects.h"
#include "ui/MainFrm.h"
#include "ui/NeedleSearchHost.h"
#include "ui/qt/SynthesizerDialog.h"
#include "acquisition/SynthesizerZL2650.h"
#include "ui/qt/GuardedApplication.h"
#include "ui/qt/Intro.h"
#include "ui/qt/MainWindow.h"
#include "ui/qt/PageSetupForm.h"
#include "ui/qt/PrintPreview.h"
#include "ui/qt/Printer.h"
#include "ui/qt/QtPrintOutlets.h"
#include "ui/qt/QtBeeper.h"
#include "ui/qt/QtBusyCursor.h"
#include "ui/qt/QtModalWait.h"
#include "ui/qt/QtUiServices.h"
#include "ui/qt/SignalPipe.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSessionManager>

#include <memory>
#include <string>
#include <vector>

namespace zl {
namespace {

constexpr const char* kApplicationTitle = "Quorix ZL2650";

// Creates the application objects, runs the message loop until the main
// window closes, and frees the objects again.
void Run(TGuardedApplication& app, QtUiServices& ui, const TAutomationSwitches& switches)
{
    QtFontInstaller fonts;
    FontInstaller = &fonts;
    QtTranslations qtTranslations;
    // File headers and settings stores give dates in the user's forms.
    QtDateTimeForms dateTimeForms;
    SetDateTimeForms(&dateTimeForms);
    QtBeeper beeper;
    SetBeeper(&beeper);
    QtBusyCursor busyCursor;
    SetBusyCursor(&busyCursor);
    QtMainLoop loop;
    IniRegistry registry;
    std::unique_ptr<TMainWindow> window;
    std::unique_ptr<QtModalWait> wait;
    TQtPrinter printer;
    std::unique_ptr<TPageSetupFrm> pageSetup;
    std::unique_ptr<TPreviewer> previewer;
    std::unique_ptr<TQtPrintOutlets> printOutlets;
    std::unique_ptr<TNeedleSearchHost> needleHost;
    std::unique_ptr<TNeedleSearchWindow> needleSearch;

    // Other programs reach the channels while they exist; a program the bus
    // started for a client closes as the user would once its clients left.
    TAutomationService automation(loop, switches.Automation, [&] {
        if (window)
            window->close();
    });

    TAppObjects::Hooks hooks;
    hooks.Loop = &loop;
    hooks.Registry = &registry;
    hooks.Ui = &ui;
    hooks.LanguageChosen = [&qtTranslations](bool english) { qtTranslations.Install(english); };
    hooks.CreateMainWindow = [&](TMainFrm& frm) {
        window = std::make_unique<TMainWindow>(frm);
        ui.SetParent(window.get());
        frm.AttachView(window.get());
        automation.Attach(frm);
        frm.ServiceTargets.ShowSynthesizerDialog = [&] {
            if (!SynthesizerZL2650)
                return;
            TSynthesizerDialog dialog(*SynthesizerZL2650, &ui, window.get());
            dialog.exec();
        };
        frm.FormCreate();
        window->show();
        ui.SetMainWindow(window.get());
    };
    hooks.FreeMainWindow = [&] {
        ui.SetParent(nullptr);
        window.reset();
    };
    hooks.Windows.push_back({"PageSetupFrm",
                             [&] {
                                 pageSetup = std::make_unique<TPageSetupFrm>(printer, window.get());
                                 PageSetupFrm = pageSetup.get();
                             },
                             [&] {
                                 PageSetupFrm = nullptr;
                                 pageSetup.reset();
                             }});
    hooks.Windows.push_back({"Previewer",
                             [&] {
                                 previewer = std::make_unique<TPreviewer>(printer, *pageSetup, &ui, window.get());
                                 Previewer = previewer.get();
                                 printOutlets = std::make_unique<TQtPrintOutlets>(*previewer);
                                 if (MainFrm)
                                     MainFrm->PrintOutlets = printOutlets.get();
                             },
                             [&] {
                                 if (MainFrm)
                                     MainFrm->PrintOutlets = nullptr;
                                 printOutlets.reset();
                                 Previewer = nullptr;
                                 previewer.reset();
                             }});
    hooks.Windows.push_back({"NeedleSearchFrm",
                             [&] {
                                 needleHost = std::make_unique<TNeedleSearchHost>(*MainFrm);
                                 needleSearch = std::make_unique<TNeedleSearchWindow>(*needleHost, window.get());
                                 NeedleSearchFrm = needleSearch.get();
                             },
                             [&] {
                                 NeedleSearchFrm = nullptr;
                                 needleSearch.reset();
                                 needleHost.reset();
                             }});
    hooks.Windows.push_back({"WaitFrm",
                             [&] {
                                 wait = std::make_unique<QtModalWait>(window.get());
                                 WaitFrm = wait.get();
                             },
                             [&] {
                                 WaitFrm = nullptr;
                                 wait.reset();
                             }});
    // The splash comes last and frees itself once it has closed.
    QPointer<TIntro> intro;
    hooks.Windows.push_back({"Intro",
                             [&] {
                                 intro = new TIntro(*MainFrm, ExecutableFolder());
                                 intro->show();
                             },
                             [&] { delete intro.data(); }});
    TAppObjects objects(std::move(hooks));

    // SIGTERM, SIGINT, SIGHUP and the session's end shut down in order, once.
    // A signal that comes while the objects are created is read when the
    // splash shows itself, before the loop runs, which exit() cannot end.
    TSignalPipe signalPipe;
    bool signalled = false;
    signalPipe.OnSignal = [&](int) {
        signalled = true;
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
    if (!signalled)
        QApplication::exec();
    objects.Destroy();
    SetBeeper(nullptr);
    SetBusyCursor(nullptr);
    SetDateTimeForms(nullptr);
    FontInstaller = nullptr;
}

} // namespace
} // namespace zl

int main(int argc, char** argv)
{
    using namespace zl;
    const std::vector<std::string> args(argv + 1, argv + argc);
    const TAutomationSwitches switches = ParseAutomationSwitches(args);
    if (switches.RegServer || switches.UnregServer) {
        // No window: the bus is told, and the program ends.
        QCoreApplication core(argc, argv);
        RunRegistration(switches, ExecutablePath());
        return 0;
    }
    SetModeFlags(ParseModeFlags(args));
    TGuardedApplication app(argc, argv);
    RunRegistration(switches, ExecutablePath());
    QApplication::setApplicationName(kApplicationTitle);
    QtUiServices ui;
    // What went wrong goes to standard error, and into a box too while
    // someone can press it: once the main window has gone (a kit file the
    // shutdown may not write), the program ends.
    auto showError = [&ui](const std::string& message) {
        WriteToStandardError(message);
        if (!ui.MainWindowGone())
            ui.Error(message);
    };
    SetExceptionReporter(showError);
    try {
        Run(app, ui, switches);
    } catch (const std::exception& e) {
        showError(e.what());
    } catch (...) {
        showError("");
    }
    SetExceptionReporter({});
    return 0;
}
