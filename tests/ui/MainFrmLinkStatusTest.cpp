#include "tests/ui/MainFrmFixture.h"

#include "acquisition/Device.h"
#include "acquisition/ScannerModule.h"
#include "platform/FakeUiServices.h"
#include "platform/Sleeper.h"
#include "tests/acquisition/UsbFixture.h"

#include <gtest/gtest.h>

namespace zl {
namespace {

using test::kAppIds;
using test::kLoaderIds;

// The main window over the real sequencer and link threads on the scripted
// instrument, which refuses the stand-in boot image as a real one does.
class MainFrmOnScriptedUsb : public test::MainFrmHarness {
public:
    explicit MainFrmOnScriptedUsb(bool english)
        : MainFrmHarness({}, english), device(false),
          module(CreateOwned<TScannerModule>(loop, sleeper, [this] { return CreateThreadsLink(loop, sleeper); }))
    {
        usb.SetAcceptsPlaceholder(false);
        UsbBackend = &usb;
        Device = &device;
        module->DataModuleCreate();
        ScannerModule = module.get();
        frm.Ui = &ui;
    }
    ~MainFrmOnScriptedUsb()
    {
        frm.FormDestroy();
        ScannerModule = nullptr;
        module.reset();
        Device = nullptr;
        UsbBackend = savedBackend_;
    }

    const test::FakeMainFrmView::Cell& Ready() const { return view.At(TStatusCell::Ready); }
    bool Connected() const { return module->Scanner->Connected(); }
    // A device change, and the loading report's time after it.
    void DeviceChange()
    {
        usb.NotifyDeviceChange();
        loop.PumpFor(TMainFrm::kLoadingMs);
    }
    std::vector<std::string> ErrorsShown() const
    {
        std::vector<std::string> texts;
        for (const auto& shown : ui.shown)
            if (shown.kind == "error")
                texts.push_back(shown.text);
        return texts;
    }

    TFakeUsbBackend usb;
    RecordingSleeper sleeper;
    FakeUiServices ui;
    TDevice device;
    FOwned<TScannerModule> module;

private:
    IUsbBackend* savedBackend_ = UsbBackend;
};

TEST(MainFrmLinkStatus, ARefusedBootImageIsToldInTheReadyCellUntilTheInstrumentComesUp)
{
    struct Case {
        bool english;
        const char* loading;
        const char* refused;
        const char* ready;
        const char* notReady;
    };
    const Case cases[] = {{true, "Loading", "Error loading DSP", "Ready", "Not Ready"},
                          {false, "Загрузка", "Ошибка загрузки DSP", "Готов", "Не готов"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ready);
        MainFrmOnScriptedUsb app(c.english);
        app.usb.AddDevice(kLoaderIds, kAppIds);
        app.Start();
        EXPECT_EQ(app.Ready().text, c.loading);
        EXPECT_TRUE(app.usb.VendorCalls().empty()); // nothing went to the instrument

        // The loading time ends on the reason, in the cell and in one message.
        app.loop.PumpFor(TMainFrm::kLoadingMs);
        EXPECT_FALSE(app.Connected());
        EXPECT_EQ(app.Ready().text, c.refused);
        EXPECT_TRUE(app.Ready().warning);
        EXPECT_NE(app.Ready().hint.find("\"blackfin.ldr\""), std::string::npos);
        ASSERT_EQ(app.ErrorsShown(), std::vector<std::string>{app.Ready().hint});

        // Each later device change meets the same refusal; it is told once.
        app.DeviceChange();
        EXPECT_EQ(app.Ready().text, c.refused);
        EXPECT_EQ(app.ErrorsShown().size(), 1u);

        // The instrument comes back running: ready, and no reason left.
        app.usb.Unplug(0);
        app.usb.AddDevice(kAppIds);
        app.DeviceChange();
        ASSERT_TRUE(app.Connected());
        EXPECT_EQ(app.Ready().text, c.ready);
        EXPECT_FALSE(app.Ready().warning);
        EXPECT_EQ(app.Ready().hint, "");
        EXPECT_EQ(app.module->Scanner->LinkStatusText(), "");

        // Lost, then found in its loader stage again: refused and told anew.
        app.usb.Unplug(1);
        ASSERT_TRUE(app.loop.PumpUntil([&] { return !app.Connected(); }));
        EXPECT_EQ(app.Ready().text, c.notReady);
        app.usb.AddDevice(kLoaderIds, kAppIds);
        app.DeviceChange();
        EXPECT_EQ(app.Ready().text, c.refused);
        EXPECT_EQ(app.ErrorsShown().size(), 2u);
    }
}

} // namespace
} // namespace zl
