#pragma once

#include "acquisition/FakeUsbBackend.h"
#include "acquisition/UsbAccess.h"

#include <gtest/gtest.h>

namespace zl::test {

inline constexpr UsbIds kLoaderIds{0x1209, 0x2650, 0x0100};
inline constexpr UsbIds kAppIds{0x1209, 0x2650, 0x0101};

// The scripted instrument as the backend in use.
class FakeUsbTest : public ::testing::Test {
protected:
    FakeUsbTest() : saved_(UsbBackend) { UsbBackend = &fake; }
    ~FakeUsbTest() override { UsbBackend = saved_; }

    // Opens instrument n of the fake.
    UsbHandle OpenDevice(int n = 0)
    {
        UsbHandle h;
        EXPECT_TRUE(UsbOpen(h, "Ezusb-" + std::to_string(n)));
        return h;
    }

    TFakeUsbBackend fake;

private:
    IUsbBackend* saved_;
};

} // namespace zl::test
