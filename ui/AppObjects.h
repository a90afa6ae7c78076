#pragma once

#include "acquisition/ScannerLink.h"
#include "model/FObject.h"
#include "platform/MainLoop.h"
#include "platform/Sleeper.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zl {

class IModelEnvironment;
class IRegistry;
class ITracePartsFactory;
class IUsbBackend;
class TCalibratorModule;
class TCalKitsModule;
class TDevice;
class TLangModule;
class TMainFrm;
class TPowerMeter;
class TScannerModule;
class TSynthesizerBase;
class TSynthesizerZL2650;
class TSynthPointPlanner;
class TViewProperties;
class UiServices;

// The application objects, created in their fixed order and freed in the
// reverse one, each reachable through its global pointer (LangModule,
// Device, SynthesizerBase, ..., MainFrm, ...) while it lives. Windows come
// from the hooks, so the order and the main window's logic run without Qt.
class TAppObjects {
public:
    struct Hooks {
        MainLoop* Loop = nullptr;
        IRegistry* Registry = nullptr;
        UiServices* Ui = nullptr;
        ISleeper* Sleeper = &RealSleeper::Instance();
        // The device connection; by default the link threads on the USB backend.
        TScannerLinkFactory ScannerLink;
        // Told the interface language as soon as it is decided, before any
        // other object exists (the windowing side's own texts follow it).
        std::function<void(bool english)> LanguageChosen;
        // Makes the main window on screen for the logic, attaches it and
        // runs FormCreate; frees it again.
        std::function<void(TMainFrm&)> CreateMainWindow;
        std::function<void()> FreeMainWindow;
        // The windows created after the main window, each by its name
        // ("WaitFrm", ...): made and freed in the same order as the rest.
        struct Window {
            std::string name;
            std::function<void()> create;
            std::function<void()> destroy;
        };
        std::vector<Window> Windows;
    };

    explicit TAppObjects(Hooks hooks);
    // Frees what is still alive.
    ~TAppObjects();
    TAppObjects(const TAppObjects&) = delete;
    TAppObjects& operator=(const TAppObjects&) = delete;

    // Creates every object in order. An object that fails to be created
    // leaves the ones before it alive (Destroy frees them) and rethrows.
    void Create();
    // Runs the main window's shutdown (once) while every object still
    // exists, then frees them, last created first.
    void Destroy();

    // Names of the living objects in creation order.
    std::vector<std::string> Alive() const;
    // Called with "create <name>" and "destroy <name>" as it happens.
    std::function<void(const std::string&)> OnTrace;

private:
    struct Entry {
        std::string name;
        std::function<void()> destroy;
    };
    void Add(const std::string& name, const std::function<void()>& create, std::function<void()> destroy);

    Hooks hooks_;
    std::vector<Entry> alive_;
    // What the model reads of the program; installed for the objects' lifetime.
    std::unique_ptr<IModelEnvironment> modelEnvironment_;
    std::unique_ptr<TLangModule> lang_;
    std::unique_ptr<TDevice> device_;
    std::unique_ptr<IUsbBackend> usb_;
    std::unique_ptr<TSynthesizerBase> synthesizerBase_;
    FOwned<TScannerModule> scannerModule_;
    FOwned<TPowerMeter> powerMeter_;
    FOwned<TViewProperties> viewProperties_;
    std::unique_ptr<ITracePartsFactory> traceParts_;
    std::unique_ptr<TMainFrm> mainFrm_;
    FOwned<TSynthesizerZL2650> synthesizer_;
    std::unique_ptr<TSynthPointPlanner> pointPlanner_;
    FOwned<TCalKitsModule> calKits_;
    FOwned<TCalibratorModule> calibrator_;
};

} // namespace zl
