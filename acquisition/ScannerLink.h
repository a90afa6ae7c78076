#pragma once

#include "acquisition/CmdRecords.h"
#include "platform/MainLoop.h"
#include "platform/Sleeper.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace zl {

using TLinkHandler = std::function<void()>;

// The device connection as the sweep sequencer uses it: the link threads on
// the instrument or the emulation (CreateThreadsLink), or a scripted link in
// tests. Main thread only. The handlers are called on the main thread; the
// data handler only while connected.
class IScannerLink {
public:
    virtual ~IScannerLink() = default;

    // Device search and bring-up; the connect handler runs when the link is up
    // (possibly later, after the device re-enumerated).
    virtual void ConnectDevice() = 0;
    virtual bool Connected() const = 0;
    // Queues records for the instrument; nothing while not connected.
    virtual void SendCommands(std::span<const TCmdRequest> commands) = 0;
    // Drops queued commands and the replies still in flight.
    virtual void Resync() = 0;
    // Vendor requests; a failed one closes the link.
    virtual bool VendorRequestOut(uint8_t request, uint16_t value, std::span<const uint8_t> data, uint16_t index) = 0;
    virtual bool VendorRequestIn(uint8_t request, uint16_t value, size_t& transferred, std::span<uint8_t> buffer,
                                 uint16_t index) = 0;
    // Moves the queued replies to the end of `batch` (no lock is held once it
    // returns); false when none waited or not connected.
    virtual bool TakeReplies(std::vector<TCmdReply>& batch) = 0;
    // Closes a running link; the link-lost handler runs first.
    virtual void CloseLink() = 0;
    // Why the last instrument found could not be brought up; "" when none
    // was refused or a link has come up since.
    virtual std::string StatusText() const { return {}; }

    virtual void SetOnData(TLinkHandler handler) = 0;
    virtual void SetOnError(TLinkHandler handler) = 0;
    virtual void SetOnConnect(TLinkHandler handler) = 0;
    virtual void SetOnLoading(TLinkHandler handler) = 0;
    virtual void SetOnLinkLost(TLinkHandler handler) = 0;
};

using TScannerLinkFactory = std::function<std::unique_ptr<IScannerLink>()>;

// The link threads (TScannerThreads) on the USB backend in use.
std::unique_ptr<IScannerLink> CreateThreadsLink(MainLoop& loop, ISleeper& sleeper);

} // namespace zl
