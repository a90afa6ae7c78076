#pragma once

#include "automation/AutoCall.h"
#include "automation/AutoReply.h"
#include "automation/NodeTable.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zl {

class IMainWindowChannels;

// One call that arrived on the bus, as the adapter hands it over.
struct TBusRequest {
    std::string Path;
    std::string Interface; // may be empty
    std::string Member;
    std::vector<TAutoValue> Args;
    // The caller's unique bus name; empty for a call from inside the program.
    std::string Sender{};
};

// The automation server without the bus: resolves object paths to nodes
// (checking every index on every call), runs members under the error
// convention, and answers the standard Properties and Introspectable
// interfaces from the node table. Main thread only.
class TAutomationServer {
public:
    static constexpr std::string_view kBusName = "org.zl2650.Application";
    static constexpr std::string_view kRootPath = "/org/zl2650/Application";

    explicit TAutomationServer(const TNodeTable& table);

    // The main window's channels; null while the channel windows do not
    // exist (members that need them then fail with error 0). Going to null
    // answers every call still waiting for a sweep with an error.
    void SetChannels(IMainWindowChannels* channels);

    // Answers one request. `reply` runs exactly once: before Handle returns,
    // or later for a member that deferred its answer.
    void Handle(const TBusRequest& request, TReplyFn reply);

    // The caller with this unique name left the bus: each of its calls still
    // waiting for an answer is given up as its member says.
    void CallerLeft(const std::string& sender);
    // A call of this caller waits for its answer and would be given up.
    bool HasCallsToGiveUp(const std::string& sender) const;

    // The node of an object path with the indices it gives, or nothing for
    // a path that names no node. Keywords match in any letter case; an index
    // out of its range throws AbortError with that index's number.
    std::optional<TNodeRef> Resolve(std::string_view path) const;

    // The Introspect text of a resolved object: its interface and the names
    // of its children (an indexed child as its keyword and as keyword plus
    // each index now in range).
    std::string Introspect(const TNodeRef& ref) const;

    const TNodeTable& Table() const { return table_; }

private:
    void HandleProperties(const TNodeRef& ref, const TBusRequest& request, const TReplyFn& reply);
    // Runs one member under the error convention.
    void Invoke(const TNodeRef& ref, const TMemberDef& member, const std::vector<TAutoValue>& args,
                TAutoReply::Kind kind, TAutoType type, TReplyFn reply, const std::string& sender);
    void ApplySuffix(TSuffixRule rule, int index, TNodeRef& ref) const;
    // The highest index of a child's suffix that an introspection lists.
    int ListedIndices(TSuffixRule rule, const TNodeRef& ref) const;
    IMainWindowChannels& Channels() const;

    // A deferred call of a caller on the bus that its member can give up.
    struct TWaitingCall {
        std::string Sender;
        std::shared_ptr<bool> Answered;
        std::function<void()> GiveUp;
    };

    const TNodeTable& table_;
    int root_;
    IMainWindowChannels* channels_ = nullptr;
    std::vector<TWaitingCall> waiting_;
};

} // namespace zl
