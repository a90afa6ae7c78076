#pragma once

#include "acquisition/UsbBackend.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct libusb_context;
struct libusb_device_handle;
struct libusb_transfer;

namespace zl {

// The instrument on libusb-1.0. Device n is the n-th attached device whose
// ids are among the instrument ids (loader or application stage), ordered by
// bus and port path. Every handle of one device shares one libusb handle and
// one claimed interface; the claim is exclusive, so a device another process
// holds does not open. Pipe 0 and pipe 1 are the interface's first bulk IN
// and OUT endpoints. Bulk transfers run asynchronously on an event thread
// and wait for completion, so a pipe abort cancels them at once.
class TLibUsbBackend final : public IUsbBackend {
public:
    explicit TLibUsbBackend(std::vector<UsbIds> instrumentIds, int interfaceNumber = 0);
    ~TLibUsbBackend() override;
    TLibUsbBackend(const TLibUsbBackend&) = delete;
    TLibUsbBackend& operator=(const TLibUsbBackend&) = delete;

    // libusb could be initialised; without it nothing ever opens.
    bool Ready() const { return context_ != nullptr; }

    bool Open(const std::string& deviceName, UsbHandle& handle) override;
    void Close(UsbHandle handle) override;
    bool DriverVersion(UsbHandle handle, UsbDriverVersion& version) override;
    bool FrameNumber(UsbHandle handle, uint32_t& frame) override;
    bool DeviceDescriptor(UsbHandle handle, std::array<uint8_t, 18>& descriptor) override;
    bool BulkWrite(UsbHandle handle, std::span<const uint8_t> data) override;
    bool BulkRead(UsbHandle handle, std::span<uint8_t> buffer, size_t& bytesRead) override;
    bool VendorRequest(UsbHandle handle, const UsbVendorRequestBlock& block, std::span<uint8_t> data,
                       size_t& transferred) override;
    void AbortPipe(UsbHandle handle, int pipe) override;
    bool HasHotplug() const override { return hotplugRegistered_; }
    int AddDeviceChangeListener(std::function<void()> notice) override { return listeners_.Add(std::move(notice)); }
    void RemoveDeviceChangeListener(int id) override { listeners_.Remove(id); }

    // Called by libusb's hotplug machinery on the event thread.
    void OnHotplug(uint16_t vendor, uint16_t product);

private:
    struct Device;
    std::shared_ptr<Device> Find(UsbHandle handle);
    bool Run(Device& device, int pipe, libusb_transfer* transfer);
    bool Bulk(UsbHandle handle, int pipe, uint8_t* data, int length, size_t& done);

    const std::vector<UsbIds> ids_;
    const int interface_;
    libusb_context* context_ = nullptr;
    int hotplugHandle_ = 0;
    bool hotplugRegistered_ = false;
    std::atomic<bool> stop_{false};
    std::thread events_;
    UsbListeners listeners_;

    std::mutex mutex_; // guards the two maps
    std::map<int32_t, std::shared_ptr<Device>> handles_;
    std::map<std::string, std::weak_ptr<Device>> byPath_;
    int32_t nextHandle_ = 1;
};

} // namespace zl
