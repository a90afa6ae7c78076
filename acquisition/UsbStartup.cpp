/*
 * Picks the USB backend from the device's settings and hands its ownership to the caller. In demo
 * mode the emulation gets the two id sets of the current model; otherwise the libusb backend gets
 * both sets of each model in one flat list, so three models give six entries.
 */
#include "acquisition/UsbStartup.h"

#include "acquisition/Device.h"
#include "acquisition/EmulationBackend.h"
#include "acquisition/LibUsbBackend.h"

namespace zl {

UsbIds ModelLoaderIds(const TDevice& d, int i)
{
    return {d.GetLoaderVendorId(i), d.GetLoaderProductId(i), d.GetLoaderRelease(i)};
}

UsbIds ModelAppIds(const TDevice& d, int i)
{
    return {d.GetAppVendorId(i), d.GetAppProductId(i), d.GetAppRelease(i)};
}

std::unique_ptr<IUsbBackend> CreateUsbBackend(const TDevice& device, MainLoop& loop, ISleeper& sleeper)
{
    if (device.DemoMode)
        return std::make_unique<TEmulationBackend>(loop, sleeper, ModelLoaderIds(device, device.ModelIndex),
                                                   ModelAppIds(device, device.ModelIndex));
    std::vector<UsbIds> ids;
    for (int i = 0; i < device.ModelCount(); ++i) {
        ids.push_back(ModelLoaderIds(device, i));
        ids.push_back(ModelAppIds(device, i));
    }
    return std::make_unique<TLibUsbBackend>(std::move(ids));
}

} // namespace zl
