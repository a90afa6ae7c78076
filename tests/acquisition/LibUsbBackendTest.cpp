/*
 * Checks that the libusb backend opens no instrument and ignores unknown handles when its ids
 * match nothing attached, and that the device's demo flag decides between the emulation and the
 * libusb backend.
 */
#include "acquisition/LibUsbBackend.h"

#include "acquisition/Device.h"
#include "acquisition/EmulationBackend.h"
#include "acquisition/UsbAccess.h"
#include "acquisition/UsbStartup.h"
#include "platform/ManualLoop.h"

#include <gtest/gtest.h>

namespace zl {
namespace {

// Ids no attached device carries.
const std::vector<UsbIds> kNowhere{{0x1209, 0x26FF, 0x0100}, {0x1209, 0x26FF, 0x0101}};

TEST(LibUsbBackendTest, WithoutTheInstrumentNothingOpens)
{
    TLibUsbBackend backend(kNowhere);
    IUsbBackend* saved = UsbBackend;
    UsbBackend = &backend;
    for (int n = 0; n < 8; ++n) {
        UsbHandle h;
        EXPECT_FALSE(UsbOpen(h, "Ezusb-" + std::to_string(n))) << n;
        EXPECT_FALSE(h.Valid());
    }
    UsbHandle bad;
    EXPECT_FALSE(UsbOpen(bad, "Ezusb-x"));
    EXPECT_FALSE(UsbIsAlive(UsbHandle{5}));
    UsbAbortPipe(UsbHandle{5}, kPipeIn); // an unknown handle is ignored
    // The global must stop pointing at the local backend before that one dies with the test. A
    // failed EXPECT does not leave the test, so this line is still reached.
    UsbBackend = saved;
}

TEST(UsbStartupTest, DemoModeRunsOnTheEmulation)
{
    ManualClock clock;
    ManualLoop loop(clock);
    auto demo = CreateUsbBackend(TDevice(true), loop);
    EXPECT_NE(dynamic_cast<TEmulationBackend*>(demo.get()), nullptr);
    auto real = CreateUsbBackend(TDevice(false), loop);
    EXPECT_NE(dynamic_cast<TLibUsbBackend*>(real.get()), nullptr);
    // The ids the udev rule in dist/ grants access to.
    EXPECT_EQ(ModelLoaderIds(TDevice(false), 0), (UsbIds{0x1209, 0x2650, 0x0100}));
    EXPECT_EQ(ModelAppIds(TDevice(false), 0), (UsbIds{0x1209, 0x2650, 0x0101}));
}

} // namespace
} // namespace zl
