/*
 * Opens instruments through libusb and turns its asynchronous transfers into blocking calls. Open
 * maps a numbered name to a shared Device and hands out a numeric handle; the transfer methods
 * look the Device up with Find and hold a shared_ptr while they work. They build a libusb transfer
 * and pass it to Run, which submits it and sleeps until the event thread has run the completion
 * callback. AbortPipe reaches waiting bulk transfers through the pending sets. The handle maps are
 * guarded by mutex_, each pending set by its device's own mutex.
 */
#include "acquisition/LibUsbBackend.h"

#include "acquisition/UsbAccess.h"

#include <libusb.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <condition_variable>
#include <set>

namespace zl {

struct TLibUsbBackend::Device {
    libusb_device_handle* Handle = nullptr;
    std::string Path;
    int Interface = 0;
    uint8_t Endpoint[2] = {0, 0}; // pipe 0 IN, pipe 1 OUT
    std::mutex Mutex;              // guards Pending
    // Indexed by pipe. Control transfers run with pipe -1 and are not entered here, so AbortPipe
    // cannot cancel them; their timeouts end them.
    std::set<libusb_transfer*> Pending[2];

    ~Device()
    {
        // A non-null Handle here implies a claimed interface, because Open resets it to null when
        // the claim fails.
        if (Handle) {
            libusb_release_interface(Handle, Interface);
            libusb_close(Handle);
        }
    }
};

namespace {

// Lives on the stack of Run, which must not return before the callback has finished with it.
struct Completion {
    std::mutex Mutex;
    std::condition_variable Done;
    bool Finished = false;
};

// Called for every outcome, including cancel and timeout; Run reads the transfer's status
// afterwards to tell them apart.
void LIBUSB_CALL OnTransferDone(libusb_transfer* transfer)
{
    auto* c = static_cast<Completion*>(transfer->user_data);
    // Notified under the lock: the waiter owns `c` and may free it once it runs.
    std::lock_guard lock(c->Mutex);
    c->Finished = true;
    c->Done.notify_all();
}

int LIBUSB_CALL OnHotplugEvent(libusb_context*, libusb_device* device, libusb_hotplug_event, void* user)
{
    libusb_device_descriptor d{};
    if (libusb_get_device_descriptor(device, &d) == 0)
        static_cast<TLibUsbBackend*>(user)->OnHotplug(d.idVendor, d.idProduct);
    // Zero keeps the callback registered; a nonzero return would make libusb remove it.
    return 0;
}

// "bus-port.port..." : the order in which devices are numbered.
std::string PathOf(libusb_device* device)
{
    uint8_t ports[8];
    // On an error or for a root hub n is not positive, and the path is the bus number alone.
    int n = libusb_get_port_numbers(device, ports, 8);
    char text[64];
    // Padding to three digits makes text order equal numeric order: bus 1, ports 2 and 10 give
    // "001-002-010", which sorts before "001-010".
    int len = std::snprintf(text, sizeof text, "%03u", libusb_get_bus_number(device));
    for (int i = 0; i < n && len < 56; ++i)
        len += std::snprintf(text + len, sizeof text - len, "-%03u", ports[i]);
    return text;
}

// Looks only at the first alternate setting of the interface and succeeds only if it has a bulk
// endpoint in both directions.
bool FindBulkEndpoints(libusb_device* device, int interfaceNumber, uint8_t endpoints[2])
{
    libusb_config_descriptor* config = nullptr;
    if (libusb_get_active_config_descriptor(device, &config) != 0)
        return false;
    bool in = false, out = false;
    for (int i = 0; i < config->bNumInterfaces; ++i) {
        const libusb_interface& itf = config->interface[i];
        if (itf.num_altsetting < 1 || itf.altsetting[0].bInterfaceNumber != interfaceNumber)
            continue;
        const libusb_interface_descriptor& alt = itf.altsetting[0];
        for (int e = 0; e < alt.bNumEndpoints; ++e) {
            const libusb_endpoint_descriptor& ep = alt.endpoint[e];
            if ((ep.bmAttributes & 3) != LIBUSB_TRANSFER_TYPE_BULK)
                continue;
            // The top address bit is the direction: 0x81 is an IN endpoint and goes to pipe 0,
            // 0x02 is OUT and goes to pipe 1. Later endpoints of the same direction are ignored.
            if ((ep.bEndpointAddress & LIBUSB_ENDPOINT_IN) && !in) {
                endpoints[kPipeIn] = ep.bEndpointAddress;
                in = true;
            } else if (!(ep.bEndpointAddress & LIBUSB_ENDPOINT_IN) && !out) {
                endpoints[kPipeOut] = ep.bEndpointAddress;
                out = true;
            }
        }
    }
    libusb_free_config_descriptor(config);
    return in && out;
}

} // namespace

TLibUsbBackend::TLibUsbBackend(std::vector<UsbIds> instrumentIds, int interfaceNumber)
    : ids_(std::move(instrumentIds)), interface_(interfaceNumber)
{
    // With a null context no event thread is started, Open refuses, and the destructor has nothing
    // to undo.
    if (libusb_init(&context_) != 0) {
        context_ = nullptr;
        return;
    }
    if (libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG)) {
        libusb_hotplug_callback_handle h = 0;
        // Matches any device because OnHotplug does the filtering by ids. The callback keeps a raw
        // pointer to this object, so it must be deregistered before the object goes.
        int rc = libusb_hotplug_register_callback(
            context_,
            static_cast<libusb_hotplug_event>(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT),
            LIBUSB_HOTPLUG_NO_FLAGS, LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
            OnHotplugEvent, this, &h);
        hotplugRegistered_ = rc == LIBUSB_SUCCESS;
        hotplugHandle_ = h;
    }
    events_ = std::thread([this] {
        while (!stop_) {
            // The 200 ms limit makes the loop look at stop_ regularly even when no USB event
            // arrives.
            timeval tv{0, 200000};
            libusb_handle_events_timeout_completed(context_, &tv, nullptr);
        }
    });
}

// The order matters: no more hotplug callbacks, then the device handles closed, then the event
// thread joined, and only then the context released.
TLibUsbBackend::~TLibUsbBackend()
{
    if (!context_)
        return;
    if (hotplugRegistered_)
        libusb_hotplug_deregister_callback(context_, hotplugHandle_);
    {
        std::lock_guard lock(mutex_);
        handles_.clear(); // the link closes its handles first; this only catches leftovers
        byPath_.clear();
    }
    // Set before the interrupt, so that the woken loop sees it and ends.
    stop_ = true;
    libusb_interrupt_event_handler(context_);
    events_.join();
    libusb_exit(context_);
}

// Runs on the event thread. A listener that waited for a transfer in here would block the thread
// that has to complete it.
void TLibUsbBackend::OnHotplug(uint16_t vendor, uint16_t product)
{
    bool ours = std::any_of(ids_.begin(), ids_.end(),
                            [&](const UsbIds& id) { return id.Vendor == vendor && id.Product == product; });
    if (ours)
        listeners_.NotifyAll();
}

bool TLibUsbBackend::Open(const std::string& deviceName, UsbHandle& handle)
{
    std::optional<int> n = ParseDeviceNumber(deviceName);
    if (!context_ || !n)
        return false;

    libusb_device** list = nullptr;
    ssize_t count = libusb_get_device_list(context_, &list);
    if (count < 0)
        return false;
    std::vector<std::pair<std::string, libusb_device*>> matching;
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device_descriptor d{};
        if (libusb_get_device_descriptor(list[i], &d) != 0)
            continue;
        UsbIds found{d.idVendor, d.idProduct, d.bcdDevice};
        if (std::find(ids_.begin(), ids_.end(), found) != ids_.end())
            matching.emplace_back(PathOf(list[i]), list[i]);
    }
    // libusb promises no useful order, so sorting by path gives device numbers that stay the same
    // while the set of attached devices does. Numbers start at 0: with two matches, 0 and 1 are
    // valid.
    std::sort(matching.begin(), matching.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });

    bool ok = false;
    if (*n < static_cast<int>(matching.size())) {
        const auto& [path, usbDevice] = matching[*n];
        // Held through opening and claiming, so two threads opening the same device end up sharing
        // one Device instead of competing for the claim.
        std::lock_guard lock(mutex_);
        // The weak pointer yields null for a path never opened or whose Device has closed; either
        // way a new one is opened below.
        std::shared_ptr<Device> device = byPath_[path].lock();
        if (!device) {
            auto fresh = std::make_shared<Device>();
            fresh->Path = path;
            fresh->Interface = interface_;
            if (FindBulkEndpoints(usbDevice, interface_, fresh->Endpoint)
                && libusb_open(usbDevice, &fresh->Handle) == 0) {
                // Has to come before the claim, which then detaches a kernel driver where the
                // platform supports it. The result is ignored, as the claim decides.
                libusb_set_auto_detach_kernel_driver(fresh->Handle, 1);
                if (libusb_claim_interface(fresh->Handle, interface_) == 0) {
                    device = fresh;
                    byPath_[path] = device;
                } else {
                    libusb_close(fresh->Handle);
                    // Keeps the destructor from releasing an unclaimed interface and closing the
                    // handle twice.
                    fresh->Handle = nullptr;
                }
            }
        }
        if (device) {
            // Each Open gets its own number, even on a shared Device, so each needs its own Close.
            handle = UsbHandle{nextHandle_++};
            handles_[handle.Id] = device;
            ok = true;
        }
    }
    // Drops the list's device references, so the pointers in `matching` are dead from here on; an
    // open handle holds its own reference.
    libusb_free_device_list(list, 1);
    return ok;
}

void TLibUsbBackend::Close(UsbHandle handle)
{
    // Declared outside the locked block so that a final libusb_close runs after mutex_ is
    // released.
    std::shared_ptr<Device> last;
    {
        std::lock_guard lock(mutex_);
        auto it = handles_.find(handle.Id);
        if (it == handles_.end())
            return;
        last = std::move(it->second);
        handles_.erase(it);
    }
    // The device closes when its last handle goes (here or in a transfer still holding it).
}

// The returned copy keeps the Device open even if another thread closes the handle meanwhile.
std::shared_ptr<TLibUsbBackend::Device> TLibUsbBackend::Find(UsbHandle handle)
{
    std::lock_guard lock(mutex_);
    auto it = handles_.find(handle.Id);
    return it == handles_.end() ? nullptr : it->second;
}

bool TLibUsbBackend::DriverVersion(UsbHandle handle, UsbDriverVersion& version)
{
    if (!Find(handle))
        return false;
    // This is the version of the libusb library, not of a kernel driver; the handle only has to be
    // known.
    const libusb_version* v = libusb_get_version();
    version = {v->major, v->minor, v->micro};
    return true;
}

bool TLibUsbBackend::FrameNumber(UsbHandle handle, uint32_t& frame)
{
    // libusb has no frame counter; a device that answers GET_STATUS is running.
    std::shared_ptr<Device> device = Find(handle);
    if (!device)
        return false;
    // Room for the setup packet followed by the two status bytes that GET_STATUS returns.
    uint8_t buffer[LIBUSB_CONTROL_SETUP_SIZE + 2] = {};
    libusb_fill_control_setup(buffer, int{LIBUSB_ENDPOINT_IN} | int{LIBUSB_REQUEST_TYPE_STANDARD} | int{LIBUSB_RECIPIENT_DEVICE},
                              LIBUSB_REQUEST_GET_STATUS, 0, 0, 2);
    libusb_transfer* t = libusb_alloc_transfer(0);
    if (!t)
        return false;
    libusb_fill_control_transfer(t, device->Handle, buffer, nullptr, nullptr, 1000);
    bool ok = Run(*device, -1, t);
    libusb_free_transfer(t);
    // Only a sign of life: repeated successful calls all give 1, so callers must not expect the
    // number to advance.
    frame = ok ? 1 : 0;
    return ok;
}

bool TLibUsbBackend::DeviceDescriptor(UsbHandle handle, std::array<uint8_t, 18>& descriptor)
{
    std::shared_ptr<Device> device = Find(handle);
    if (!device)
        return false;
    libusb_device_descriptor d{};
    if (libusb_get_device_descriptor(libusb_get_device(device->Handle), &d) != 0)
        return false;
    // libusb delivers the 16-bit fields in host order; this restores the wire layout, low byte
    // first. A vendor id of 0x1234 becomes 0x34, 0x12 at offsets 8 and 9.
    descriptor = {d.bLength, d.bDescriptorType,
                  static_cast<uint8_t>(d.bcdUSB), static_cast<uint8_t>(d.bcdUSB >> 8),
                  d.bDeviceClass, d.bDeviceSubClass, d.bDeviceProtocol, d.bMaxPacketSize0,
                  static_cast<uint8_t>(d.idVendor), static_cast<uint8_t>(d.idVendor >> 8),
                  static_cast<uint8_t>(d.idProduct), static_cast<uint8_t>(d.idProduct >> 8),
                  static_cast<uint8_t>(d.bcdDevice), static_cast<uint8_t>(d.bcdDevice >> 8),
                  d.iManufacturer, d.iProduct, d.iSerialNumber, d.bNumConfigurations};
    return true;
}

// Blocks the caller until the transfer ends, so it must not be called on the event thread. The
// caller keeps ownership of the transfer and its buffer.
bool TLibUsbBackend::Run(Device& device, int pipe, libusb_transfer* transfer)
{
    Completion completion;
    transfer->user_data = &completion;
    transfer->callback = OnTransferDone;
    {
        // Submitting and registering under one lock leaves no gap in which AbortPipe could miss a
        // transfer already under way.
        std::lock_guard lock(device.Mutex);
        if (libusb_submit_transfer(transfer) != 0)
            return false;
        if (pipe >= 0)
            device.Pending[pipe].insert(transfer);
    }
    {
        std::unique_lock lock(completion.Mutex);
        // The predicate covers a transfer that completes before the wait begins.
        completion.Done.wait(lock, [&] { return completion.Finished; });
    }
    if (pipe >= 0) {
        // Removed before the caller frees the transfer, so AbortPipe cannot meet a dead pointer.
        std::lock_guard lock(device.Mutex);
        device.Pending[pipe].erase(transfer);
    }
    return transfer->status == LIBUSB_TRANSFER_COMPLETED;
}

bool TLibUsbBackend::Bulk(UsbHandle handle, int pipe, uint8_t* data, int length, size_t& done)
{
    done = 0;
    std::shared_ptr<Device> device = Find(handle);
    if (!device)
        return false;
    libusb_transfer* t = libusb_alloc_transfer(0);
    if (!t)
        return false;
    // Timeout 0 means no limit: the call ends only by completion, an error or AbortPipe.
    libusb_fill_bulk_transfer(t, device->Handle, device->Endpoint[pipe], data, length, nullptr, nullptr, 0);
    bool ok = Run(*device, pipe, t);
    // Set on failure too, since a cancelled transfer may have moved part of the data.
    done = static_cast<size_t>(std::max(0, t->actual_length));
    libusb_free_transfer(t);
    return ok;
}

bool TLibUsbBackend::BulkWrite(UsbHandle handle, std::span<const uint8_t> data)
{
    // libusb does not write through the buffer of an OUT transfer.
    size_t done = 0;
    // A short write counts as failure even when libusb reports completion.
    return Bulk(handle, kPipeOut, const_cast<uint8_t*>(data.data()), static_cast<int>(data.size()), done)
        && done == data.size();
}

bool TLibUsbBackend::BulkRead(UsbHandle handle, std::span<uint8_t> buffer, size_t& bytesRead)
{
    // A short read is a success: 64 bytes into a larger buffer return true with bytesRead = 64.
    return Bulk(handle, kPipeIn, buffer.data(), static_cast<int>(buffer.size()), bytesRead);
}

bool TLibUsbBackend::VendorRequest(UsbHandle handle, const UsbVendorRequestBlock& block, std::span<uint8_t> data,
                                   size_t& transferred)
{
    transferred = 0;
    std::shared_ptr<Device> device = Find(handle);
    // The length field of a setup packet has 16 bits, so 65535 bytes is the most one request can
    // carry.
    if (!device || data.size() > 0xFFFF)
        return false;
    const bool in = block.Direction == UsbDirection::DeviceToHost;
    // A control transfer needs the setup packet and the data in one contiguous buffer, hence the
    // copies in and out.
    std::vector<uint8_t> buffer(LIBUSB_CONTROL_SETUP_SIZE + data.size());
    libusb_fill_control_setup(buffer.data(),
                              static_cast<uint8_t>((in ? int{LIBUSB_ENDPOINT_IN} : int{LIBUSB_ENDPOINT_OUT})
                                                  | int{LIBUSB_REQUEST_TYPE_VENDOR} | int{LIBUSB_RECIPIENT_DEVICE}),
                              block.Request, block.Value, block.Index, static_cast<uint16_t>(data.size()));
    if (!in)
        std::copy(data.begin(), data.end(), buffer.begin() + LIBUSB_CONTROL_SETUP_SIZE);
    libusb_transfer* t = libusb_alloc_transfer(0);
    if (!t)
        return false;
    libusb_fill_control_transfer(t, device->Handle, buffer.data(), nullptr, nullptr, 5000);
    bool ok = Run(*device, -1, t);
    // For control transfers this counts data bytes only, without the setup packet.
    size_t actual = static_cast<size_t>(std::max(0, t->actual_length));
    libusb_free_transfer(t);
    if (ok && in)
        std::copy_n(buffer.begin() + LIBUSB_CONTROL_SETUP_SIZE, std::min(actual, data.size()), data.begin());
    transferred = ok ? actual : 0;
    return ok;
}

void TLibUsbBackend::AbortPipe(UsbHandle handle, int pipe)
{
    std::shared_ptr<Device> device = Find(handle);
    if (!device || pipe < 0 || pipe > 1)
        return;
    std::lock_guard lock(device->Mutex);
    // Cancelling only asks; each waiter wakes later in Run and returns false. The set cannot
    // change during the loop, because Run erases its entry under this same lock.
    for (libusb_transfer* t : device->Pending[pipe])
        libusb_cancel_transfer(t);
}

} // namespace zl
