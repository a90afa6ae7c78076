/*
 * Keeps a stack of living objects: Create makes each one through Add, which pushes its name and
 * destroy function, and Destroy pops them from the top. Members own the application's objects
 * while the globals only point at them, so an entry sets its global after construction and clears
 * it before freeing. The order carries the dependencies: the trace parts precede the main window,
 * and the synthesizer and its planner precede the calibrator. The main window's Shutdown comes
 * ahead of the first pop.
 */
#include "ui/AppObjects.h"

#include "acquisition/Device.h"
#include "acquisition/PowerMeter.h"
#include "acquisition/ScannerModule.h"
#include "acquisition/SynthPointPlanner.h"
#include "acquisition/SynthesizerBase.h"
#include "acquisition/SynthesizerZL2650.h"
#include "acquisition/UsbStartup.h"
#include "calibration/CalKitsModule.h"
#include "calibration/CalibratorModule.h"
#include "display/LangModule.h"
#include "display/ViewProperties.h"
#include "model/ModeFlags.h"
#include "model/PointPlanner.h"
#include "platform/ExceptionGuard.h"
#include "platform/Folders.h"
#include "platform/TemporaryFiles.h"
#include "traces/MainWindowServices.h"
#include "traces/TracePartsFactory.h"
#include "ui/AppModelEnvironment.h"
#include "ui/MainFrm.h"

#include <stdexcept>

namespace zl {

// Both pointers are checked here because Create dereferences the loop and the registry; Ui is only
// handed on as a pointer.
TAppObjects::TAppObjects(Hooks hooks) : hooks_(std::move(hooks))
{
    if (!hooks_.Loop || !hooks_.Registry)
        throw std::logic_error("TAppObjects: a main loop and a registry are needed");
}

// The members alone would free the objects, but without the main window's shutdown and with the
// globals left dangling.
TAppObjects::~TAppObjects() { Destroy(); }

// Records an object only once create has returned, so alive_ holds nothing half made. Since
// destroy also runs after a create that threw partway, each destroy function must cope with
// pointers that were never set.
void TAppObjects::Add(const std::string& name, const std::function<void()>& create, std::function<void()> destroy)
{
    try {
        create();
    } catch (...) {
        // Undo what the object got done of itself.
        RunGuarded(destroy);
        throw;
    }
    alive_.push_back({name, std::move(destroy)});
    if (OnTrace)
        OnTrace("create " + name);
}

void TAppObjects::Create()
{
    // The create functions may refer to this local because Add runs them before it returns. The
    // destroy functions are kept until Destroy, so they capture only this.
    const ModeFlags flags = GetModeFlags();
    // A copy of the program killed while it saved a file left the save's
    // temporary file beside it; no later save of that very file may come.
    RemoveLeftTemporaries(ProgramWrittenFolders());
    // It reads the objects as they come and go, so it can stand from the first.
    if (!modelEnvironment_) {
        modelEnvironment_ = std::make_unique<TAppModelEnvironment>();
        ModelEnvironment = modelEnvironment_.get();
    }
    // The language comes first: every other object reads its flag.
    Add(
        "LangModule",
        [&] {
            lang_ = std::make_unique<TLangModule>();
            LangModule = lang_.get();
            lang_->DataModuleCreate(*hooks_.Registry, flags.english);
            // The hook gets the flag the module ends up with, not flags.english, which is just an
            // input to DataModuleCreate.
            if (hooks_.LanguageChosen)
                hooks_.LanguageChosen(lang_->UseEnglish);
        },
        [this] {
            LangModule = nullptr;
            lang_.reset();
        });
    Add(
        "Device",
        [&] {
            device_ = std::make_unique<TDevice>(flags.demo, hooks_.Registry, hooks_.Ui);
            Device = device_.get();
            usb_ = CreateUsbBackend(*device_, *hooks_.Loop);
            UsbBackend = usb_.get();
        },
        [this] {
            // The backend was made with a reference to the device, so it is freed while the device
            // still exists.
            UsbBackend = nullptr;
            usb_.reset();
            Device = nullptr;
            device_.reset();
        });
    Add(
        "SynthesizerBase",
        [this] {
            synthesizerBase_ = std::make_unique<TSynthesizerBase>();
            SynthesizerBase = synthesizerBase_.get();
        },
        [this] {
            SynthesizerBase = nullptr;
            synthesizerBase_.reset();
        });
    Add(
        "ScannerModule",
        [this] {
            scannerModule_ = CreateOwned<TScannerModule>(*hooks_.Loop, *hooks_.Sleeper, hooks_.ScannerLink);
            // The global is set before DataModuleCreate, so code run from there can already reach
            // the module through it. The kits and the calibrator follow the same order.
            ScannerModule = scannerModule_.get();
            scannerModule_->DataModuleCreate();
        },
        [this] {
            // The pointer is null here when the construction itself threw; then there is nothing
            // to shut down.
            if (scannerModule_)
                scannerModule_->DataModuleDestroy();
            ScannerModule = nullptr;
            scannerModule_.reset();
        });
    Add(
        "PowerMeter",
        [this] {
            powerMeter_ = CreateOwned<TPowerMeter>(*hooks_.Loop, hooks_.Registry);
            PowerMeter = powerMeter_.get();
            // A second global gives the same object through another name; the destroy function
            // must clear both before the object goes.
            PowerMeterService = powerMeter_.get();
        },
        [this] {
            PowerMeterService = nullptr;
            PowerMeter = nullptr;
            powerMeter_.reset();
        });
    Add(
        "ViewProperties",
        [this] {
            viewProperties_ = CreateOwned<TViewProperties>(nullptr);
            ViewProperties = viewProperties_.get();
        },
        [this] {
            ViewProperties = nullptr;
            viewProperties_.reset();
        });
    // The traces of the channels take their markers, limit lines and memories
    // from here, so it must be in place before the main window makes them.
    Add(
        "TraceParts",
        [this] {
            traceParts_ = std::make_unique<ITracePartsFactory>();
            TraceParts = traceParts_.get();
        },
        [this] {
            TraceParts = nullptr;
            traceParts_.reset();
        });
    Add(
        "MainFrm",
        [this] {
            mainFrm_ = std::make_unique<TMainFrm>(*hooks_.Loop);
            // Ui and both globals are in place before the hook runs, because it builds the window
            // and runs FormCreate on this logic.
            mainFrm_->Ui = hooks_.Ui;
            MainFrm = mainFrm_.get();
            MainWindowServices = mainFrm_.get();
            if (hooks_.CreateMainWindow)
                hooks_.CreateMainWindow(*mainFrm_);
        },
        [this] {
            // The window goes first, while the logic it is attached to and the globals still
            // stand. This hook also runs when the create function failed, so it must accept that
            // no window was made.
            if (hooks_.FreeMainWindow)
                hooks_.FreeMainWindow();
            MainWindowServices = nullptr;
            MainFrm = nullptr;
            mainFrm_.reset();
        });
    Add(
        "SynthesizerZL2650",
        [this] {
            synthesizer_ = CreateOwned<TSynthesizerZL2650>(nullptr);
            SynthesizerZL2650 = synthesizer_.get();
            // The planner is built on a reference to the synthesizer, which is why the destroy
            // function frees the planner first.
            pointPlanner_ = std::make_unique<TSynthPointPlanner>(*synthesizer_);
            PointPlanner = pointPlanner_.get();
            // The calibrator rebuilds the factory calibration's sweep as it
            // is created: its points must be plannable by then.
            if (device_->ModelIndex == 0)
                PrepareFrequencyPlan();
        },
        [this] {
            PointPlanner = nullptr;
            pointPlanner_.reset();
            SynthesizerZL2650 = nullptr;
            synthesizer_.reset();
        });
    // The kits load the user's kit files and the calibrator the factory
    // calibration as they are created.
    Add(
        "CalKitsModule",
        [this] {
            calKits_ = CreateOwned<TCalKitsModule>();
            CalKitsModule = calKits_.get();
            calKits_->DataModuleCreate();
        },
        [this] {
            if (calKits_)
                calKits_->DataModuleDestroy();
            CalKitsModule = nullptr;
            calKits_.reset();
        });
    Add(
        "CalibratorModule",
        [this] {
            calibrator_ = CreateOwned<TCalibratorModule>(hooks_.Registry);
            CalibratorModule = calibrator_.get();
            calibrator_->DataModuleCreate();
            // These three are published only after DataModuleCreate, so while it runs the
            // calibrator is reachable through CalibratorModule alone. Destroying mirrors this:
            // they are cleared before DataModuleDestroy, CalibratorModule after it.
            ScannerCalibrator = calibrator_.get();
            PowerCorrection = calibrator_.get();
            CalibratorServices = calibrator_.get();
        },
        [this] {
            CalibratorServices = nullptr;
            PowerCorrection = nullptr;
            ScannerCalibrator = nullptr;
            if (calibrator_)
                calibrator_->DataModuleDestroy();
            CalibratorModule = nullptr;
            calibrator_.reset();
        });
    // These windows come last and so are freed first, before the main window. If one throws, the
    // ones after it are not made, and those already made stay in alive_ for Destroy.
    for (const Hooks::Window& window : hooks_.Windows)
        Add(window.name, window.create, window.destroy);
}

void TAppObjects::Destroy()
{
    // Shutdown needs this object's own main window. Once its entry has been freed the global is
    // null, so a second Destroy, such as the one from the destructor, skips this step.
    if (MainFrm && MainFrm == mainFrm_.get())
        RunGuarded([this] { mainFrm_->Shutdown(); });
    while (!alive_.empty()) {
        // The entry leaves the list before its destroy function runs, so Alive no longer names it
        // meanwhile and it cannot be run a second time.
        Entry entry = std::move(alive_.back());
        alive_.pop_back();
        RunGuarded(entry.destroy);
        if (OnTrace)
            OnTrace("destroy " + entry.name);
    }
    // The environment outlasts every entry, so the model can still ask it while the objects are
    // being freed. The global is cleared only if it still points here, which leaves a replacement
    // installed by others in place.
    if (modelEnvironment_ && ModelEnvironment == modelEnvironment_.get())
        ModelEnvironment = nullptr;
    modelEnvironment_.reset();
}

std::vector<std::string> TAppObjects::Alive() const
{
    std::vector<std::string> names;
    for (const Entry& entry : alive_)
        names.push_back(entry.name);
    return names;
}

} // namespace zl
