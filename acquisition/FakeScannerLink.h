#pragma once

#include "acquisition/ScannerLink.h"

#include <cstdint>

#include <string>
#include <vector>

namespace zl {

class TEmulatedMemory;

// A scripted device connection for tests of the sequencer: no threads, no
// device. It records what is sent (a resync appears as a resync marker in
// `sent`), holds the replies a test pushes until Deliver hands them over,
// and brings the link up or loses it when told.
class TFakeScannerLink final : public IScannerLink {
public:
    // Found by ConnectDevice: the loading and connect handlers run at once.
    bool present = true;
    // Memory read by vendor request 3 and written by request 5 (address
    // from value and index); a write past its end makes it longer.
    std::vector<uint8_t> memory;
    // When set, the memory requests go to this simulated memory instead.
    TEmulatedMemory* simulated = nullptr;
    // Vendor requests fail (and close the link, as on the instrument).
    bool failVendorRequests = false;

    std::vector<TCmdRequest> sent;
    int connectCalls = 0;
    int resyncs = 0;
    std::vector<std::string> vendorLog; // "out <request> <value> <index> <length>", "in ..."

    // Freeing a running link closes it, as the link threads do.
    ~TFakeScannerLink() override { CloseLink(); }

    void ConnectDevice() override;
    bool Connected() const override { return connected_; }
    void SendCommands(std::span<const TCmdRequest> commands) override;
    void Resync() override;
    bool VendorRequestOut(uint8_t request, uint16_t value, std::span<const uint8_t> data, uint16_t index) override;
    bool VendorRequestIn(uint8_t request, uint16_t value, size_t& transferred, std::span<uint8_t> buffer,
                         uint16_t index) override;
    bool TakeReplies(std::vector<TCmdReply>& batch) override;
    void CloseLink() override;

    void SetOnData(TLinkHandler handler) override { onData_ = std::move(handler); }
    void SetOnError(TLinkHandler handler) override { onError_ = std::move(handler); }
    void SetOnConnect(TLinkHandler handler) override { onConnect_ = std::move(handler); }
    void SetOnLoading(TLinkHandler handler) override { onLoading_ = std::move(handler); }
    void SetOnLinkLost(TLinkHandler handler) override { onLinkLost_ = std::move(handler); }

    bool HasDataHandler() const { return static_cast<bool>(onData_); }
    bool HasLinkLostHandler() const { return static_cast<bool>(onLinkLost_); }

    // Queues replies as the reader thread would; a resync drops them.
    void Push(const TCmdReply& reply) { replies_.push_back(reply); }
    // The reader's data notice: the data handler runs when replies wait.
    void Deliver();
    // Push, then Deliver.
    void Reply(const std::vector<TCmdReply>& replies);
    // A link error: the error handler, then the link closes.
    void Fail();
    // The records sent since the last call.
    std::vector<TCmdRequest> TakeSent();

private:
    static void Run(const TLinkHandler& handler);
    // Logs a vendor request; false when it fails (not connected, or failing on purpose).
    bool LogVendorRequest(const char* direction, uint8_t request, uint16_t value, uint16_t index, size_t length);

    bool connected_ = false;
    uint16_t sequence_ = 0;
    std::vector<TCmdReply> replies_;
    TLinkHandler onData_, onError_, onConnect_, onLoading_, onLinkLost_;
};

} // namespace zl
