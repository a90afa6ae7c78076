/*
 * Plays both ends of a device connection on the caller's own thread: each handler runs inside the
 * call that causes it. Outgoing records pile up in `sent`, replies wait in `replies_` until
 * TakeReplies empties it, and `connected_` gates both. Vendor requests pass through
 * LogVendorRequest first, then go to the simulated memory or to the plain byte vector. Failures
 * end in Fail, which reports the error and then closes the link.
 */
#include "acquisition/FakeScannerLink.h"

#include "acquisition/EmulatedMemory.h"

#include <algorithm>

namespace zl {

namespace {

constexpr uint8_t kMemoryWriteRequest = 5;

} // namespace

void TFakeScannerLink::Run(const TLinkHandler& handler)
{
    // A copy: the handler may free this link.
    TLinkHandler run = handler;
    if (run)
        run();
}

bool TFakeScannerLink::LogVendorRequest(const char* direction, uint8_t request, uint16_t value, uint16_t index,
                                        size_t length)
{
    // A request on a closed link leaves no log entry; one failed on purpose is logged before Fail
    // closes the link.
    if (!connected_)
        return false;
    vendorLog.push_back(std::string(direction) + " " + std::to_string(request) + " " + std::to_string(value) + " " +
                        std::to_string(index) + " " + std::to_string(length));
    if (failVendorRequests) {
        Fail();
        return false;
    }
    return true;
}

void TFakeScannerLink::ConnectDevice()
{
    ++connectCalls;
    if (connected_ || !present)
        return;
    // The loading handler still sees Connected() false; the connect handler sees true, so commands
    // it sends are kept.
    Run(onLoading_);
    connected_ = true;
    Run(onConnect_);
}

void TFakeScannerLink::SendCommands(std::span<const TCmdRequest> commands)
{
    if (connected_)
        sent.insert(sent.end(), commands.begin(), commands.end());
}

void TFakeScannerLink::Resync()
{
    if (!connected_)
        return;
    ++resyncs;
    replies_.clear();
    // The counter steps first, so the first marker carries 1; after 65535 it wraps to 0.
    sent.push_back(MakeResyncMarker(++sequence_));
}

bool TFakeScannerLink::VendorRequestOut(uint8_t request, uint16_t value, std::span<const uint8_t> data,
                                        uint16_t index)
{
    if (!LogVendorRequest("out", request, value, index, data.size()))
        return false;
    if (simulated) {
        std::vector<uint8_t> copy(data.begin(), data.end());
        size_t transferred = 0;
        bool ok = true;
        simulated->Serve(request, static_cast<uint32_t>(index) << 16 | value, copy, ok, transferred);
        if (!ok)
            Fail();
        return ok;
    }
    if (request == kMemoryWriteRequest) {
        // The index holds the upper 16 bits: index 1 with value 0x0020 gives address 0x10020. A
        // gap before it fills with 0xFF.
        const size_t address = static_cast<size_t>(index) << 16 | value;
        if (memory.size() < address + data.size())
            memory.resize(address + data.size(), 0xFF);
        std::copy(data.begin(), data.end(), memory.begin() + static_cast<std::ptrdiff_t>(address));
    }
    return true;
}

bool TFakeScannerLink::VendorRequestIn(uint8_t request, uint16_t value, size_t& transferred,
                                       std::span<uint8_t> buffer, uint16_t index)
{
    transferred = 0;
    if (!LogVendorRequest("in", request, value, index, buffer.size()))
        return false;
    if (simulated) {
        bool ok = true;
        simulated->Serve(request, static_cast<uint32_t>(index) << 16 | value, buffer, ok, transferred);
        if (!ok)
            Fail();
        return ok;
    }
    const size_t address = static_cast<size_t>(index) << 16 | value;
    // With 10 bytes of memory, a 4-byte read at address 8 transfers 2; past the end it transfers 0
    // and still succeeds.
    if (address < memory.size()) {
        transferred = std::min(buffer.size(), memory.size() - address);
        std::copy_n(memory.begin() + static_cast<std::ptrdiff_t>(address), transferred, buffer.begin());
    }
    return true;
}

bool TFakeScannerLink::TakeReplies(std::vector<TCmdReply>& batch)
{
    if (!connected_ || replies_.empty())
        return false;
    batch.insert(batch.end(), replies_.begin(), replies_.end());
    replies_.clear();
    return true;
}

void TFakeScannerLink::CloseLink()
{
    if (!connected_)
        return;
    // The handler runs while the link still counts as connected, so it can take the waiting
    // replies before they are dropped.
    Run(onLinkLost_);
    connected_ = false;
    replies_.clear();
}

void TFakeScannerLink::Deliver()
{
    if (connected_ && !replies_.empty())
        Run(onData_);
}

void TFakeScannerLink::Reply(const std::vector<TCmdReply>& replies)
{
    for (const TCmdReply& r : replies)
        Push(r);
    Deliver();
}

void TFakeScannerLink::Fail()
{
    Run(onError_);
    CloseLink();
}

std::vector<TCmdRequest> TFakeScannerLink::TakeSent()
{
    std::vector<TCmdRequest> out;
    out.swap(sent);
    return out;
}

} // namespace zl
