#pragma once

#include "automation/AutoReply.h"
#include "automation/AutoValue.h"

#include <functional>
#include <span>
#include <string>

namespace zl {

class IMainWindowChannels;
class TRange;
class TRangeView;

// A node of the tree reached by an object path, with the indices its
// path gave (0-based): the channel, the trace, marker, port or standard,
// and the included element of SENSe:CORRection:EXTension:PORT:INCLude.
struct TNodeRef {
    int Node = -1;
    int ChannelIndex = 0;
    int ItemIndex = 0;
    int SubIndex = 0;
};

// One call of a member: the node's indices, the arguments (a setter's value
// last), and the main window's channels. Every call resolves its channel
// and trace afresh; nothing is kept between calls.
class TCall {
public:
    TCall(const TNodeRef& node, std::span<const TAutoValue> args, IMainWindowChannels* channels, TReplyFn reply)
        : node_(node), args_(args), channels_(channels), reply_(std::move(reply))
    {
    }

    int ChannelIndex() const { return node_.ChannelIndex; }
    int ItemIndex() const { return node_.ItemIndex; }
    int SubIndex() const { return node_.SubIndex; }

    // Argument i; the server has checked their number.
    const TAutoValue& Arg(size_t i) const { return args_[i]; }
    // A setter's value.
    const TAutoValue& Value() const { return args_.back(); }
    size_t ArgCount() const { return args_.size(); }

    // The channels; error 0 while the channel windows do not exist.
    IMainWindowChannels& Channels() const;
    // Channel ChannelIndex and its sweep range.
    TRangeView& View() const;
    TRange& Range() const;

    // For members marked Deferred: takes the reply over. The member returns
    // at once and calls the function once, when its work is done; the
    // arguments live only until it returns.
    TReplyFn Defer();
    bool IsDeferred() const { return deferred_; }
    // For deferred members: how the work is given up when the caller leaves
    // the bus before its answer (the answer then reaches nobody).
    void WhenCallerLeaves(std::function<void()> giveUp) { giveUp_ = std::move(giveUp); }
    std::function<void()> TakeGiveUp() { return std::move(giveUp_); }

private:
    TNodeRef node_;
    std::span<const TAutoValue> args_;
    IMainWindowChannels* channels_;
    TReplyFn reply_;
    bool deferred_ = false;
    std::function<void()> giveUp_;
};

// For members that refuse some of their arguments while a procedure holds
// the sweep: throws SweepInUse, naming the holder, while one does.
void RefuseWhileHeld();

} // namespace zl
