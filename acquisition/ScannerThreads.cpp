/*
 * Finds an instrument on the USB backend, brings it to its application stage and keeps a reader
 * and a writer thread running on it. A device change or the rescan timer leads to ConnectDevice,
 * which either uploads the boot image and waits for the next change, or starts the threads and
 * raises OnConnect. Notices from the threads are posted to the main loop and carry the number of
 * their link, so that late ones are ignored. A failed vendor request or a thread error ends in
 * CloseLink, after which the search can begin again.
 */
#include "acquisition/ScannerThreads.h"

#include "acquisition/BootImage.h"
#include "acquisition/Device.h"
#include "acquisition/UsbAccess.h"
#include "acquisition/UsbStartup.h"
#include "model/Events.h"

#include <thread>

namespace zl {

namespace {

constexpr uint8_t kRequestResync = 6;
constexpr int kDeviceNumbers = 8;

void Yield()
{
    std::this_thread::yield();
}

} // namespace

TScannerThreads::TScannerThreads(MainLoop& loop, ISleeper& sleeper)
    : loop_(loop), sleeper_(sleeper), backend_(UsbBackend),
      dataPosted_(std::make_shared<std::atomic<bool>>(false))
{
    if (!backend_)
        return;
    // The listener only posts to the loop and leaves the search to the main thread; the token lets
    // the loop drop that work once this object is gone.
    auto token = lifetime_.Token();
    MainLoop* target = &loop_;
    listener_ = backend_->AddDeviceChangeListener([this, token, target] {
        target->Post(token, [this] { DeviceChanged(kDevNodesChanged); });
    });
    // A backend that reports no device changes is polled instead; DeviceChanged ignores the ticks
    // while a link is up.
    if (!backend_->HasHotplug())
        rescan_ = loop_.StartTimer(1000, true, token, [this] { DeviceChanged(kDevNodesChanged); });
}

TScannerThreads::~TScannerThreads()
{
    // The sources of new device changes go first, so that nothing starts a search while the link
    // is closed. CloseDevice is called again for the case in which CloseLink had no link to close.
    if (backend_)
        backend_->RemoveDeviceChangeListener(listener_);
    if (rescan_)
        loop_.StopTimer(rescan_);
    CloseLink();
    CloseDevice();
}

bool TScannerThreads::MatchDeviceIds()
{
    UsbIds ids;
    if (!Device || !UsbIsAlive(handle_) || !UsbReadIds(handle_, ids))
        return false;
    for (int i = 0; i < Device->ModelCount(); ++i)
        if (ids == ModelLoaderIds(*Device, i) || ids == ModelAppIds(*Device, i))
            return true;
    return false;
}

// Tries the numbers 0 to 7 and keeps the first device whose ids belong to a known model, in either
// stage. The lock is moved into lock_ only on success; for a rejected device it ends with the loop
// pass.
bool TScannerThreads::OpenDevice()
{
    for (int n = 0; n < kDeviceNumbers; ++n) {
        // Another instance holds this number: leave its device alone.
        std::optional<DeviceLock> lock = DeviceLock::TryAcquire(n);
        if (!lock)
            continue;
        // The name outlasts this search: StartThreads hands it to both threads.
        deviceName_ = std::string(kDeviceNamePrefix) + std::to_string(n);
        if (UsbOpen(handle_, deviceName_)) {
            if (MatchDeviceIds()) {
                lock_ = std::move(lock);
                return true;
            }
            UsbClose(handle_);
        }
    }
    return false;
}

void TScannerThreads::CloseDevice()
{
    UsbClose(handle_);
    lock_.reset();
}

void TScannerThreads::ConnectDevice()
{
    // From here on the device is open and its number locked, so each way out except a started link
    // has to go through CloseDevice.
    if (connected_ || !OpenDevice())
        return;
    UsbIds ids;
    if (!UsbIsAlive(handle_) || !UsbReadIds(handle_, ids)) {
        CloseDevice();
        return;
    }
    for (int i = 0; Device && i < Device->ModelCount(); ++i) {
        if (ids == ModelLoaderIds(*Device, i)) {
            Raise(OnLoading, this);
            Device->SetModel(static_cast<int8_t>(i));
            if (Device->RestartRequired) {
                CloseDevice();
                return;
            }
            // The device re-enumerates with its application-stage ids; that
            // device change brings the link up.
            loading_ = LoadBootImage(handle_, Device->DspResource, &status_);
            CloseDevice();
            return;
        }
        if (ids == ModelAppIds(*Device, i)) {
            loading_ = false;
            Raise(OnLoading, this);
            Device->SetModel(static_cast<int8_t>(i));
            if (Device->RestartRequired) {
                CloseDevice();
                return;
            }
            LoadDspFirmware(handle_, Device->DspResource);
            if (StartThreads()) {
                // Set before OnConnect is raised, because SendCommands and the vendor requests do
                // nothing while it is false.
                connected_ = true;
                status_.clear();
                Raise(OnConnect, this);
                return;
            }
        }
    }
    CloseDevice();
}

TLinkNotices TScannerThreads::Notices()
{
    auto token = lifetime_.Token();
    MainLoop* target = &loop_;
    // The number is copied here, not read later: a notice made for link 3 no longer matches once
    // link_ is 4.
    const uint64_t link = link_;
    std::shared_ptr<std::atomic<bool>> posted = dataPosted_;
    TLinkNotices notices;
    // One data notice waits in the loop at a time; the handler takes every reply.
    notices.Data = [this, token, target, link, posted] {
        if (posted->exchange(true))
            return;
        target->Post(token, [this, link, posted] {
            // Cleared before the handler runs, so that replies queued during OnData post a notice
            // of their own instead of being overlooked.
            posted->store(false);
            if (link == link_ && connected_)
                Raise(OnData, this);
        });
    };
    // A notice from the threads of an earlier link must not close this one.
    notices.Error = [this, token, target, link](int) {
        target->Post(token, [this, link] {
            if (link == link_ && connected_)
                LinkError();
        });
    };
    return notices;
}

// Both threads must run or neither is kept. The link number is raised first, since Notices copies
// it for the new threads.
bool TScannerThreads::StartThreads()
{
    ++link_;
    dataPosted_->store(false);
    if (!reader_) {
        auto reader = std::make_unique<TInThread>(deviceName_, Notices(), sleeper_);
        if (reader->Running())
            reader_ = std::move(reader);
    }
    if (!writer_) {
        auto writer = std::make_unique<TOutThread>(deviceName_, Notices(), sleeper_);
        if (writer->Running())
            writer_ = std::move(writer);
    }
    if (!reader_ || !writer_) {
        StopThreads();
        return false;
    }
    return true;
}

void TScannerThreads::StopThreads()
{
    // A pipe abort that lands before a transfer starts cannot end it, so the
    // abort is repeated until the thread has finished.
    auto stop = [this](TCustomThread& thread, int pipe, TOutThread* writer) {
        Yield();
        if (!thread.Finished()) {
            thread.Terminate();
            Yield();
            if (writer)
                writer->Signal();
            Yield();
            while (!thread.Finished()) {
                UsbAbortPipe(handle_, pipe);
                thread.WaitFinished(50);
            }
        }
        thread.Join();
    };
    // Each thread is checked by itself, because StartThreads also comes here when only one of the
    // two could be started.
    if (writer_) {
        stop(*writer_, kPipeOut, writer_.get());
        writer_.reset();
    }
    if (reader_) {
        stop(*reader_, kPipeIn, nullptr);
        reader_.reset();
    }
}

void TScannerThreads::SendCommands(std::span<const TCmdRequest> commands)
{
    if (!connected_)
        return;
    writer_->Queue(commands);
    writer_->Signal();
    Yield();
}

void TScannerThreads::Resync()
{
    if (!connected_)
        return;
    // The device and the writer's marker must carry the same new number, so it is taken from the
    // reader once. A failed request returns at once: LinkError has then already released the
    // writer.
    uint16_t sequence = reader_->NextSequence();
    if (!UsbVendorRequest(handle_, kRequestResync, sequence, nullptr, {}, UsbDirection::HostToDevice, 0)) {
        LinkError();
        return;
    }
    writer_->ResetTo(MakeResyncMarker(sequence));
    writer_->Signal();
    Yield();
}

bool TScannerThreads::VendorRequestOut(uint8_t request, uint16_t value, std::span<const uint8_t> data,
                                       uint16_t index)
{
    if (!connected_)
        return false;
    // The request function gets a writable buffer in both directions, so the caller's constant
    // bytes are copied.
    std::vector<uint8_t> copy(data.begin(), data.end());
    if (!UsbVendorRequest(handle_, request, value, nullptr, copy, UsbDirection::HostToDevice, index)) {
        LinkError();
        return false;
    }
    return true;
}

bool TScannerThreads::VendorRequestIn(uint8_t request, uint16_t value, size_t& transferred,
                                      std::span<uint8_t> buffer, uint16_t index)
{
    transferred = 0;
    if (!connected_)
        return false;
    if (!UsbVendorRequest(handle_, request, value, &transferred, buffer, UsbDirection::DeviceToHost, index)) {
        LinkError();
        return false;
    }
    return true;
}

bool TScannerThreads::TakeReplies(std::vector<TCmdReply>& batch)
{
    // The flag is tested first because without a link there is no reader to ask.
    return connected_ && reader_->TakeReplies(batch);
}

void TScannerThreads::CloseLink()
{
    if (!connected_)
        return;
    // Handlers still find the link connected and the threads running. The device is closed last,
    // since StopThreads aborts transfers through its handle.
    Raise(OnLinkLost, this);
    StopThreads();
    connected_ = false;
    CloseDevice();
}

void TScannerThreads::LinkError()
{
    Raise(OnError, this);
    CloseLink();
}

void TScannerThreads::DeviceChanged(int code)
{
    // A running link is not disturbed by device changes; its loss shows as a thread error or a
    // failed vendor request.
    if (code == kDevNodesChanged && !connected_)
        ConnectDevice();
}

} // namespace zl
