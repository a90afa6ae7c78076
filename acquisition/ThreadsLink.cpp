/*
 * Presents TScannerThreads through the IScannerLink interface. Calls pass straight down to the
 * threads object, and its events come back up through handlers stored in the link. The events are
 * wired once, at construction, to the places where the handlers are stored, so handlers can be set
 * or replaced at any later time.
 */
#include "acquisition/ScannerLink.h"

#include "acquisition/ScannerThreads.h"

namespace zl {

namespace {

// Handlers are copied before they run: a handler may free the link (the
// sequencer disconnects while it pumps messages), and with it the stored one.
TLinkEvent Forward(const TLinkHandler& handler)
{
    // Captures the stored handler by reference, so it must outlive the event. Once the copy is
    // made, the lambda touches nothing of the link.
    return [&handler](TScannerThreads*) {
        TLinkHandler run = handler;
        if (run)
            run();
    };
}

class TThreadsLink final : public IScannerLink {
public:
    TThreadsLink(MainLoop& loop, ISleeper& sleeper) : threads_(std::make_unique<TScannerThreads>(loop, sleeper))
    {
        // The handlers are still empty here; an event that arrives before one is set is dropped by
        // the check in Forward.
        threads_->OnData = Forward(onData_);
        threads_->OnError = Forward(onError_);
        threads_->OnConnect = Forward(onConnect_);
        threads_->OnLoading = Forward(onLoading_);
        threads_->OnLinkLost = Forward(onLinkLost_);
    }
    // The link closes while the handlers still exist.
    ~TThreadsLink() override { threads_.reset(); }

    void ConnectDevice() override { threads_->ConnectDevice(); }
    bool Connected() const override { return threads_->Connected(); }
    void SendCommands(std::span<const TCmdRequest> commands) override { threads_->SendCommands(commands); }
    void Resync() override { threads_->Resync(); }
    bool VendorRequestOut(uint8_t request, uint16_t value, std::span<const uint8_t> data, uint16_t index) override
    {
        return threads_->VendorRequestOut(request, value, data, index);
    }
    bool VendorRequestIn(uint8_t request, uint16_t value, size_t& transferred, std::span<uint8_t> buffer,
                         uint16_t index) override
    {
        return threads_->VendorRequestIn(request, value, transferred, buffer, index);
    }
    bool TakeReplies(std::vector<TCmdReply>& batch) override { return threads_->TakeReplies(batch); }
    void CloseLink() override { threads_->CloseLink(); }
    std::string StatusText() const override { return threads_->StatusText(); }

    // Takes effect from the next event. A handler that replaces itself while running finishes on
    // its copy.
    void SetOnData(TLinkHandler handler) override { onData_ = std::move(handler); }
    void SetOnError(TLinkHandler handler) override { onError_ = std::move(handler); }
    void SetOnConnect(TLinkHandler handler) override { onConnect_ = std::move(handler); }
    void SetOnLoading(TLinkHandler handler) override { onLoading_ = std::move(handler); }
    void SetOnLinkLost(TLinkHandler handler) override { onLinkLost_ = std::move(handler); }

private:
    // Declared ahead of threads_, so they are constructed before it and destroyed after it, as the
    // captured references require.
    TLinkHandler onData_, onError_, onConnect_, onLoading_, onLinkLost_;
    std::unique_ptr<TScannerThreads> threads_;
};

} // namespace

// The class is local to this file, so callers know the link only by its interface. They own the
// result, but the loop and sleeper stay theirs.
std::unique_ptr<IScannerLink> CreateThreadsLink(MainLoop& loop, ISleeper& sleeper)
{
    return std::make_unique<TThreadsLink>(loop, sleeper);
}

} // namespace zl
