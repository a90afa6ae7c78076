#pragma once

#include "acquisition/FakeScannerLink.h"
#include "calibration/CalibratorModule.h"
#include "model/IniRegistry.h"
#include "model/Range.h"
#include "platform/ManualLoop.h"
#include "platform/Sleeper.h"
#include "tests/ui/FakeMainFrmView.h"
#include "ui/AppObjects.h"
#include "ui/MainFrm.h"

#include <functional>
#include <memory>
#include <utility>

namespace zl::test {

// Every application object on a manual loop, a scripted instrument link
// that connects at once and a recording window: the program without a
// screen or an instrument.
class AppHarness {
public:
    explicit AppHarness(UiServices* ui = nullptr) : ui_(ui) {}
    ~AppHarness() { Stop(); }
    AppHarness(const AppHarness&) = delete;
    AppHarness& operator=(const AppHarness&) = delete;

    // Creates every object and runs the delayed start-up with the connection.
    void Start()
    {
        TAppObjects::Hooks hooks;
        hooks.Loop = &loop;
        hooks.Registry = &registry;
        hooks.Ui = ui_;
        hooks.Sleeper = &sleeper;
        hooks.ScannerLink = [] { return std::make_unique<TFakeScannerLink>(); };
        hooks.CreateMainWindow = [this](TMainFrm& frm) {
            frm.AttachView(&view);
            frm.FormCreate();
            if (onMainWindow)
                onMainWindow(frm);
        };
        objects_ = std::make_unique<TAppObjects>(hooks);
        objects_->Create();
        loop.PumpFor(TMainFrm::kDelayCreateViewMs);
    }
    // The shutdown, then every object freed.
    void Stop()
    {
        if (objects_)
            objects_->Destroy();
        objects_.reset();
    }

    // A one-port user calibration over `sweep` from three distinct standards.
    static void CalibrateUserSet(const TRange& sweep)
    {
        TCalibr& set = CalibratorModule->GetUserCalibration();
        const std::pair<int, TComplex> readings[] = {{CalStdType::Short, TComplex(-0.9, 0.05)},
                                                     {CalStdType::Open, TComplex(0.85, 0.1)},
                                                     {CalStdType::Load, TComplex(0.03, -0.01)}};
        for (const auto& [type, reading] : readings) {
            FOwned<TRange> measured = CreateOwned<TRange>(nullptr, sweep);
            for (int i = 0; i < measured->PointCount(); ++i)
                measured->SetPointSParam(0, i, reading * std::polar(1.0, -0.001 * i));
            set.StoreStandard(type, 0, 45000.0, *measured);
            set.SetStandardMeasured(type, 0, true);
        }
        set.ComputeErrorTerms(0, -1, CalMethod::Solt1, false);
    }

    // Runs once the main window is created, before its delayed start-up.
    std::function<void(TMainFrm&)> onMainWindow;
    ManualClock clock;
    ManualLoop loop{clock};
    RecordingSleeper sleeper;
    IniRegistry registry;
    FakeMainFrmView view;

private:
    UiServices* ui_;
    std::unique_ptr<TAppObjects> objects_;
};

} // namespace zl::test
