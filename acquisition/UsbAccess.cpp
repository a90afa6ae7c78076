/*
 * Forwards instrument operations to the global UsbBackend and turns a missing backend into an
 * ordinary failure, so callers need no null check. UsbOpen fills the handle that the transfer
 * calls take, and UsbClose resets it. UsbReadIds fetches the descriptor and decodes it with
 * IdsFromDescriptor, whose byte order MakeDeviceDescriptor mirrors. UsbListeners stands apart from
 * the pointer and guards its own callbacks with a mutex.
 */
#include "acquisition/UsbAccess.h"

#include <algorithm>

namespace zl {

IUsbBackend* UsbBackend = nullptr;

int UsbListeners::Add(std::function<void()> notice)
{
    std::lock_guard lock(mutex_);
    // Ids count up from 1 and Remove does not give them back, so an old id cannot remove a newer
    // listener.
    int id = nextId_++;
    entries_.emplace_back(id, std::move(notice));
    return id;
}

void UsbListeners::Remove(int id)
{
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [id](const auto& e) { return e.first == id; });
}

void UsbListeners::NotifyAll() const
{
    // Called outside the lock, so a listener may add or remove listeners.
    std::vector<std::function<void()>> notices;
    {
        std::lock_guard lock(mutex_);
        for (const auto& e : entries_)
            notices.push_back(e.second);
    }
    // These are copies, so a listener removed after the copying above can still be called once in
    // this round.
    for (const auto& notice : notices)
        notice();
}

std::optional<int> ParseDeviceNumber(const std::string& name)
{
    // Just one character may follow the prefix: "Ezusb-3" gives 3, while "Ezusb-" and "Ezusb-12"
    // give nothing.
    if (name.rfind(kDeviceNamePrefix, 0) != 0 || name.size() != kDeviceNamePrefix.size() + 1)
        return std::nullopt;
    char c = name.back();
    if (c < '0' || c > '9')
        return std::nullopt;
    return c - '0';
}

bool UsbOpen(UsbHandle& handle, const std::string& deviceName)
{
    handle = {};
    return UsbBackend && UsbBackend->Open(deviceName, handle);
}

void UsbClose(UsbHandle& handle)
{
    if (UsbBackend && handle.Valid())
        UsbBackend->Close(handle);
    // The default Id is -1, so closing the same handle object again skips the backend.
    handle = {};
}

bool IsDriverVersionPresent(const UsbDriverVersion& version)
{
    return version.Major != 0 || version.Minor != 0;
}

bool UsbIsAlive(UsbHandle handle)
{
    if (!UsbBackend)
        return false;
    UsbDriverVersion version;
    if (!UsbBackend->DriverVersion(handle, version) || !IsDriverVersionPresent(version))
        return false;
    uint32_t frame = 0;
    return UsbBackend->FrameNumber(handle, frame) && frame != 0;
}

bool UsbGetDeviceDescriptor(UsbHandle handle, std::array<uint8_t, 18>& descriptor)
{
    descriptor.fill(0);
    return UsbBackend && UsbBackend->DeviceDescriptor(handle, descriptor);
}

UsbIds IdsFromDescriptor(const std::array<uint8_t, 18>& d)
{
    // The low byte comes first: 0x34, 0x12 at offset 8 give Vendor 0x1234.
    auto word = [&d](size_t at) { return static_cast<uint16_t>(d[at] | d[at + 1] << 8); };
    return {word(8), word(10), word(12)};
}

std::array<uint8_t, 18> MakeDeviceDescriptor(const UsbIds& ids)
{
    // The eight leading bytes put the ids at offsets 8 to 13, where IdsFromDescriptor reads them.
    return {18, 1, 0x00, 0x02, 0xFF, 0xFF, 0xFF, 64,
            static_cast<uint8_t>(ids.Vendor), static_cast<uint8_t>(ids.Vendor >> 8),
            static_cast<uint8_t>(ids.Product), static_cast<uint8_t>(ids.Product >> 8),
            static_cast<uint8_t>(ids.Release), static_cast<uint8_t>(ids.Release >> 8), 0, 0, 0, 1};
}

bool UsbReadIds(UsbHandle handle, UsbIds& ids)
{
    std::array<uint8_t, 18> descriptor{};
    if (!UsbGetDeviceDescriptor(handle, descriptor))
        return false;
    ids = IdsFromDescriptor(descriptor);
    return true;
}

bool UsbBulkWrite(UsbHandle handle, std::span<const uint8_t> data)
{
    return UsbBackend && UsbBackend->BulkWrite(handle, data);
}

bool UsbBulkRead(UsbHandle handle, std::span<uint8_t> buffer, size_t& bytesRead)
{
    bytesRead = 0;
    return UsbBackend && UsbBackend->BulkRead(handle, buffer, bytesRead);
}

bool UsbVendorRequest(UsbHandle handle, uint8_t request, uint16_t value, size_t* transferred,
                      std::span<uint8_t> data, UsbDirection direction, uint16_t index)
{
    size_t done = 0;
    bool ok = UsbBackend && UsbBackend->VendorRequest(handle, {direction, request, value, index}, data, done);
    // A failed request reports 0 bytes, even if the backend had already counted some.
    if (transferred)
        *transferred = ok ? done : 0;
    return ok;
}

void UsbAbortPipe(UsbHandle handle, int pipe)
{
    if (UsbBackend)
        UsbBackend->AbortPipe(handle, pipe);
}

} // namespace zl
