#pragma once

#include "acquisition/UsbBackend.h"
#include "platform/MainLoop.h"
#include "platform/Sleeper.h"

#include <memory>

namespace zl {

class TDevice;

// The USB ids of model i of the device's table in its two stages.
UsbIds ModelLoaderIds(const TDevice& device, int i);
UsbIds ModelAppIds(const TDevice& device, int i);

// The backend the program runs on: the demo emulation in demo mode (with the
// ids of the current model), else libusb for the ids of every model in both
// stages. Start-up keeps it and sets UsbBackend to it.
std::unique_ptr<IUsbBackend> CreateUsbBackend(const TDevice& device, MainLoop& loop,
                                              ISleeper& sleeper = RealSleeper::Instance());

} // namespace zl
