#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace zl {

// A handle of an opened instrument; each link thread opens its own, all of
// them reaching one device.
struct UsbHandle {
    int32_t Id = -1;
    bool Valid() const { return Id >= 0; }
    bool operator==(const UsbHandle&) const = default;
};

struct UsbIds {
    uint16_t Vendor = 0;
    uint16_t Product = 0;
    uint16_t Release = 0;
    bool operator==(const UsbIds&) const = default;
};

struct UsbDriverVersion {
    uint16_t Major = 0;
    uint16_t Minor = 0;
    uint16_t Build = 0;
};

// Pipes of the instrument: replies come in on 0, commands go out on 1.
inline constexpr int kPipeIn = 0;
inline constexpr int kPipeOut = 1;

enum class UsbDirection : uint8_t { HostToDevice = 0, DeviceToHost = 1 };

struct UsbVendorRequestBlock {
    UsbDirection Direction = UsbDirection::HostToDevice;
    uint8_t Request = 0;
    uint16_t Value = 0;
    uint16_t Index = 0;
};

// The driver behind the instrument functions: libusb for a real instrument,
// the demo emulation, or a scripted fake in tests. Every call may come from
// any thread; a blocking transfer returns false at once when its pipe is
// aborted.
class IUsbBackend {
public:
    virtual ~IUsbBackend() = default;

    // "Ezusb-<n>": the n-th attached instrument.
    virtual bool Open(const std::string& deviceName, UsbHandle& handle) = 0;
    virtual void Close(UsbHandle handle) = 0;

    virtual bool DriverVersion(UsbHandle handle, UsbDriverVersion& version) = 0;
    // A running device's bus frame counter (non-zero); false when the device
    // does not answer.
    virtual bool FrameNumber(UsbHandle handle, uint32_t& frame) = 0;
    virtual bool DeviceDescriptor(UsbHandle handle, std::array<uint8_t, 18>& descriptor) = 0;

    virtual bool BulkWrite(UsbHandle handle, std::span<const uint8_t> data) = 0;
    virtual bool BulkRead(UsbHandle handle, std::span<uint8_t> buffer, size_t& bytesRead) = 0;
    // `data` is the data stage (written or filled); `transferred` gets its length.
    virtual bool VendorRequest(UsbHandle handle, const UsbVendorRequestBlock& block, std::span<uint8_t> data,
                               size_t& transferred) = 0;
    virtual void AbortPipe(UsbHandle handle, int pipe) = 0;

    // The loader-stage upload of a boot image: chunks of vendor request 8,
    // then request 10 when `start` is set. Backends that only imitate a
    // device replace it.
    virtual bool UploadBootImage(UsbHandle handle, std::span<const uint8_t> image, bool start);
    // Whether the stand-in boot image may go to this device (never to a real one).
    virtual bool AcceptsPlaceholderImage() const { return false; }

    // Device arrivals and removals: `notice` is called from any thread.
    // Without hotplug support the caller rescans by itself.
    virtual bool HasHotplug() const { return true; }
    virtual int AddDeviceChangeListener(std::function<void()> notice) = 0;
    virtual void RemoveDeviceChangeListener(int id) = 0;
};

// The backend in use: set by start-up (libusb or the demo emulation) or by a test.
extern IUsbBackend* UsbBackend;

// The device-change listeners of a backend; notices may come from any thread.
class UsbListeners {
public:
    int Add(std::function<void()> notice);
    void Remove(int id);
    void NotifyAll() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<int, std::function<void()>>> entries_;
    int nextId_ = 1;
};

} // namespace zl
