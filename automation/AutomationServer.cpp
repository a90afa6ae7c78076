/*
 * Answers bus requests against a table of nodes and members. Handle resolves the object path to a
 * node with its indices, then serves introspection, passes property requests to HandleProperties,
 * or finds a method; methods and property accessors both end in Invoke, which checks the
 * arguments, runs the member and answers. A deferred member answers later, and Invoke may record
 * it in waiting_ so that CallerLeft can give it up. SetChannels supplies the channels that suffix
 * checks and members use, and they may be absent.
 */
#include "automation/AutomationServer.h"

#include "automation/AutoErrors.h"
#include "automation/Introspection.h"
#include "automation/MainWindowChannels.h"
#include "automation/NameMatch.h"
#include "automation/SweepWaits.h"
#include "calibration/SweepHold.h"
#include "platform/NumberText.h"
#include "traces/MeasureList.h"
#include "traces/RangeView.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace zl {

namespace {

constexpr std::string_view kPropertiesInterface = "org.freedesktop.DBus.Properties";
constexpr std::string_view kIntrospectableInterface = "org.freedesktop.DBus.Introspectable";

constexpr int kMarkerSuffixes = 16; // 15 markers and the reference marker
constexpr int kPortSuffixes = 2;
constexpr int kStandardSuffixes = 4;
// Listed for untested suffixes: the channel slots, the traces of a channel.
constexpr int kChannelSlots = 4;
constexpr int kTraceSlots = 8;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The index after a keyword in a path element: 1 when the element is the
// keyword, the digits after it otherwise (saturating), nothing when the
// element does not name this child.
std::optional<int> MatchKeyword(std::string_view element, const TChildLink& link)
{
    if (element.size() < link.Keyword.size() || !SameName(element.substr(0, link.Keyword.size()), link.Keyword))
        return std::nullopt;
    const std::string_view digits = element.substr(link.Keyword.size());
    if (digits.empty())
        return 1;
    // A child without a suffix rule has to match its keyword exactly, so a digit after it means
    // another, unknown name.
    if (link.Suffix == TSuffixRule::None)
        return std::nullopt;
    int64_t index = 0;
    for (char c : digits) {
        if (!IsDigit(c))
            return std::nullopt;
        // Clamping at each digit keeps the product well inside 64 bits however many digits follow.
        // A huge suffix thus stays huge and fails a range check instead of wrapping round to a
        // valid index.
        index = std::min<int64_t>(index * 10 + (c - '0'), std::numeric_limits<int>::max());
    }
    return static_cast<int>(index);
}

// Bounds are 1-based and inclusive, as on the path; a suffix of 0 is refused too.
void CheckRange(int index, int last, int error)
{
    if (index < 1 || index > last)
        throw ScpiError(error);
}

TAutoReply UnknownMember(const char* name, std::string_view member, const TNodeDef& node)
{
    return TAutoReply::Error(name, "No member " + std::string(member) + " in " + BusInterfaceName(node));
}

} // namespace

TAutomationServer::TAutomationServer(const TNodeTable& table) : table_(table), root_(table.Find("")) {}

IMainWindowChannels& TAutomationServer::Channels() const { return RequireChannels(channels_); }

// Turns the 1-based suffix of the path into the 0-based index in ref. Path elements must be
// applied from left to right, because a trace is checked against the channel that an earlier
// element stored.
void TAutomationServer::ApplySuffix(TSuffixRule rule, int index, TNodeRef& ref) const
{
    switch (rule) {
    case TSuffixRule::None: return;
    case TSuffixRule::Channel:
        CheckRange(index, Channels().ChannelCount(), kErrChannelIndex);
        ref.ChannelIndex = index - 1;
        return;
    case TSuffixRule::ServiceChannel:
        // Same bound as for Channel, but a bad suffix is reported as 114 instead of 201.
        CheckRange(index, Channels().ChannelCount(), kErrHeaderSuffix);
        ref.ChannelIndex = index - 1;
        return;
    // Stored without a check: suffix 0 gives -1 and a saturated one 2147483646, so code that uses
    // this index must not assume that it is in range.
    case TSuffixRule::AnyChannel: ref.ChannelIndex = index - 1; return;
    case TSuffixRule::Trace:
        // ChannelIndex is still 0 here if no earlier element of the path carried a channel suffix.
        CheckRange(index, Channels().GetView(ref.ChannelIndex).Measurements().MeasurementCount(), kErrTraceIndex);
        ref.ItemIndex = index - 1;
        return;
    case TSuffixRule::Marker:
        CheckRange(index, kMarkerSuffixes, kErrMarkerIndex);
        ref.ItemIndex = index - 1;
        return;
    case TSuffixRule::Port:
        CheckRange(index, kPortSuffixes, kErrHeaderSuffix);
        ref.ItemIndex = index - 1;
        return;
    case TSuffixRule::Standard:
        CheckRange(index, kStandardSuffixes, kErrHeaderSuffix);
        ref.ItemIndex = index - 1;
        return;
    case TSuffixRule::AnyTrace:
    case TSuffixRule::AnyPort: ref.ItemIndex = index - 1; return;
    // Kept apart from ItemIndex, so an index stored there by an earlier element survives.
    case TSuffixRule::AnyIncluded: ref.SubIndex = index - 1; return;
    }
}

// Fails in two ways: a path that names no node gives nothing, while a known keyword with a bad
// suffix throws the SCPI error of its rule. Handle answers the two differently.
std::optional<TNodeRef> TAutomationServer::Resolve(std::string_view path) const
{
    if (!path.starts_with(kRootPath))
        return std::nullopt;
    std::string_view rest = path.substr(kRootPath.size());
    TNodeRef ref{root_};
    while (!rest.empty()) {
        // The prefix test alone would also accept a longer first element that merely begins like
        // the root path; requiring a slash here rules that out.
        if (rest[0] != '/')
            return std::nullopt;
        rest.remove_prefix(1);
        const size_t end = rest.find('/');
        const std::string_view element = rest.substr(0, end);
        // The remainder keeps its leading slash for the next round. After a trailing slash the
        // next element is empty, which matches no non-empty keyword.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
        const TChildLink* found = nullptr;
        int index = 1;
        // The first match wins. A keyword that is only the beginning of a longer name does not
        // match, because MatchKeyword accepts nothing but digits after it, so it cannot hide a
        // sibling.
        for (const TChildLink& link : table_.At(ref.Node).Children)
            if (std::optional<int> matched = MatchKeyword(element, link)) {
                found = &link;
                index = *matched;
                break;
            }
        if (!found)
            return std::nullopt;
        ApplySuffix(found->Suffix, index, ref);
        ref.Node = found->Node;
    }
    return ref;
}

// Counts the suffixes to list for a child. Unlike ApplySuffix it gives 0 when there are no
// channels instead of throwing, which matters because Handle calls Introspect outside its try
// block.
int TAutomationServer::ListedIndices(TSuffixRule rule, const TNodeRef& ref) const
{
    switch (rule) {
    case TSuffixRule::None: return 0;
    case TSuffixRule::Channel:
    case TSuffixRule::ServiceChannel: return channels_ ? channels_->ChannelCount() : 0;
    case TSuffixRule::AnyChannel: return kChannelSlots;
    case TSuffixRule::Trace:
        return channels_ ? channels_->GetView(ref.ChannelIndex).Measurements().MeasurementCount() : 0;
    case TSuffixRule::AnyTrace: return kTraceSlots;
    case TSuffixRule::Marker: return kMarkerSuffixes;
    case TSuffixRule::Port:
    case TSuffixRule::AnyPort: return kPortSuffixes;
    case TSuffixRule::Standard: return kStandardSuffixes;
    case TSuffixRule::AnyIncluded: return 1;
    }
    return 0;
}

void TAutomationServer::SetChannels(IMainWindowChannels* channels)
{
    // Cleared before the waits are abandoned, so anything that runs as a result already finds no
    // channels.
    channels_ = channels;
    if (!channels)
        AbandonSweepWaits();
}

std::string TAutomationServer::Introspect(const TNodeRef& ref) const
{
    std::vector<std::string> children;
    for (const TChildLink& link : table_.At(ref.Node).Children) {
        if (link.Suffix == TSuffixRule::None) {
            children.push_back(link.Keyword);
            continue;
        }
        // The bare keyword means suffix 1 and is listed beside the numbered names: a marker child
        // gives 17 entries, the keyword and 1 to 16. With a count of 0 the child is left out
        // altogether.
        const int last = ListedIndices(link.Suffix, ref);
        if (last > 0)
            children.push_back(link.Keyword);
        for (int i = 1; i <= last; ++i)
            children.push_back(link.Keyword + FormatInt(i));
    }
    return ObjectXml(table_, ref.Node, children);
}

// Runs one member and sends its answer through reply. The checks go from cheap to specific: is the
// member implemented, does a held sweep forbid it, do the arguments fit. Only then does the member
// run, and whatever it throws becomes an error reply.
void TAutomationServer::Invoke(const TNodeRef& ref, const TMemberDef& member, const std::vector<TAutoValue>& args,
                               TAutoReply::Kind kind, TAutoType type, TReplyFn reply, const std::string& sender)
{
    if (!member.Fn) {
        reply(TAutoReply::Error(bus_error::kNotSupported,
                                BusInterfaceName(table_.At(ref.Node)) + "." + member.Name + " is not available yet"));
        return;
    }
    // A procedure that holds the sweep measures with it: what would restart
    // or reconfigure that sweep, or start another, is refused meanwhile,
    // naming the holder; everything else runs (see THoldRule).
    if (member.Hold == THoldRule::Refused && TSweepHold::Held()) {
        reply(TAutoReply::FromException(std::make_exception_ptr(SweepInUse(*TSweepHold::Holder()))));
        return;
    }
    // A member that deferred and then failed must not be answered twice.
    auto answered = std::make_shared<bool>(false);
    TReplyFn once = [answered, reply = std::move(reply)](TAutoReply answer) {
        // The flag is set before reply runs, so an answer that arrives from within reply is
        // dropped as well. It is shared because a deferred member may keep its copy of this
        // function long after Invoke has returned.
        if (!*answered) {
            *answered = true;
            reply(std::move(answer));
        }
    };
    try {
        // A setter's value comes after the arguments it declares.
        for (size_t i = 0; i < args.size(); ++i)
            RequireDeclaredType(args[i], i < member.Args.size() ? member.Args[i].Type : member.Type);
        // A separate pass after the types, so a text in place of a number is reported as invalid
        // arguments even if an earlier argument is NaN.
        for (const TAutoValue& arg : args)
            RefuseNonFinite(arg);
        // Takes a copy of once, as the code below still has to answer for members that do not
        // defer or that throw. Both copies share the flag.
        TCall call(ref, args, channels_, once);
        TAutoValue result = member.Fn(call);
        if (call.IsDeferred()) {
            // Nothing removes an entry at the moment its call is answered, so finished ones are
            // swept out whenever another call defers. The new call is kept only if it gave a way
            // to stop, has a sender and is still unanswered.
            std::erase_if(waiting_, [](const TWaitingCall& w) { return *w.Answered; });
            // A call from inside the program has no caller to leave.
            if (std::function<void()> giveUp = call.TakeGiveUp(); giveUp && !sender.empty() && !*answered)
                waiting_.push_back({sender, answered, std::move(giveUp)});
            return;
        }
        // The type sent is the one the table declares, whichever alternative the member's value
        // holds.
        once(kind == TAutoReply::Kind::Empty ? TAutoReply::Empty() : TAutoReply::Of(type, std::move(result), kind));
    } catch (...) {
        once(TAutoReply::FromException(std::current_exception()));
    }
}

void TAutomationServer::HandleProperties(const TNodeRef& ref, const TBusRequest& request, const TReplyFn& reply)
{
    const TNodeDef& node = table_.At(ref.Node);
    const TBusInterface& bus = table_.Bus(ref.Node);
    const std::vector<TAutoValue>& args = request.Args;
    // The argument count doubles as the test for a known member: Get takes an interface and a
    // name, Set also a value, GetAll only an interface, and 0 marks anything else.
    const size_t wanted = request.Member == "Get" ? 2 : request.Member == "Set" ? 3 : request.Member == "GetAll" ? 1 : 0;
    if (wanted == 0) {
        reply(UnknownMember(bus_error::kUnknownMethod, request.Member, node));
        return;
    }
    // The count is tested first, because the following tests read args[0] and args[1].
    if (args.size() != wanted || !std::holds_alternative<std::string>(args[0]) ||
        (wanted > 1 && !std::holds_alternative<std::string>(args[1]))) {
        reply(TAutoReply::Error(bus_error::kInvalidArgs, "Wrong arguments for " + request.Member));
        return;
    }
    const std::string& interface = std::get<std::string>(args[0]);
    if (!interface.empty() && !SameName(interface, BusInterfaceName(node))) {
        reply(TAutoReply::Error(bus_error::kUnknownInterface, "No interface " + interface + " here"));
        return;
    }

    if (request.Member == "GetAll") {
        // Each readable property whose getter answers at once without error.
        TAutoReply all = TAutoReply::Empty();
        all.kind = TAutoReply::Kind::Properties;
        // Deferred getters have to be skipped: the callback refers to the local result, which
        // would be gone by the time they answered.
        for (const TBusProperty& property : bus.Properties)
            if (!property.Getter->Deferred)
                Invoke(
                    ref, *property.Getter, {}, TAutoReply::Kind::Value, property.Type,
                    [&](TAutoReply answer) {
                        // A getter that fails, or is refused while the sweep is held, is simply
                        // missing from the map and does not spoil the rest.
                        if (answer.kind == TAutoReply::Kind::Value)
                            all.properties.emplace_back(property.Name, std::move(answer.value));
                    },
                    request.Sender);
        reply(std::move(all));
        return;
    }

    const std::string& name = std::get<std::string>(args[1]);
    const TBusProperty* property = bus.FindProperty(name);
    if (!property) {
        reply(UnknownMember(bus_error::kUnknownProperty, name, node));
        return;
    }
    if (request.Member == "Get") {
        // Get wraps its result in a variant, while GetAll above asks for plain values, the kind
        // its callback looks for.
        Invoke(ref, *property->Getter, {}, TAutoReply::Kind::Variant, property->Type, reply, request.Sender);
        return;
    }
    // A property may lack a setter, but its getter is used without a test and must exist.
    if (!property->Setter) {
        reply(TAutoReply::Error(bus_error::kPropertyReadOnly, "Property " + property->Name + " is read-only"));
        return;
    }
    Invoke(ref, *property->Setter, {args[2]}, TAutoReply::Kind::Empty, property->Type, reply, request.Sender);
}

void TAutomationServer::Handle(const TBusRequest& request, TReplyFn reply)
{
    std::optional<TNodeRef> ref;
    try {
        // Resolving can throw: marker suffix 17 raises error 203, which is answered like an error
        // of a member.
        ref = Resolve(request.Path);
    } catch (...) {
        reply(TAutoReply::FromException(std::current_exception()));
        return;
    }
    if (!ref) {
        reply(TAutoReply::Error(bus_error::kUnknownObject, "No object at " + request.Path));
        return;
    }
    const TNodeDef& node = table_.At(ref->Node);
    if (request.Interface == kIntrospectableInterface) {
        if (request.Member != "Introspect")
            reply(UnknownMember(bus_error::kUnknownMethod, request.Member, node));
        else
            reply(TAutoReply::Of(TAutoType::Text, Introspect(*ref)));
        return;
    }
    if (request.Interface == kPropertiesInterface) {
        HandleProperties(*ref, request, reply);
        return;
    }
    // An empty interface name is accepted, and the member is then looked up among the node's
    // methods.
    if (!request.Interface.empty() && !SameName(request.Interface, BusInterfaceName(node))) {
        reply(TAutoReply::Error(bus_error::kUnknownInterface, "No interface " + request.Interface + " here"));
        return;
    }
    const TBusMethod* method = table_.Bus(ref->Node).FindMethod(request.Member);
    if (!method) {
        reply(UnknownMember(bus_error::kUnknownMethod, request.Member, node));
        return;
    }
    // Members rely on this count when they read arguments by position; the types are checked later
    // in Invoke.
    if (request.Args.size() != method->In.size()) {
        reply(TAutoReply::Error(bus_error::kInvalidArgs, method->Name + " takes " + FormatInt(method->In.size()) +
                                                             " arguments"));
        return;
    }
    Invoke(*ref, *method->Member, request.Args, method->HasResult ? TAutoReply::Kind::Value : TAutoReply::Kind::Empty,
           method->Result, std::move(reply), request.Sender);
}

// Gives up the unanswered deferred calls of a sender that has left the bus. Calls of other senders
// stay in place.
void TAutomationServer::CallerLeft(const std::string& sender)
{
    std::vector<std::function<void()>> giveUps;
    for (TWaitingCall& w : waiting_)
        if (w.Sender == sender && !*w.Answered)
            giveUps.push_back(std::move(w.GiveUp));
    // Also drops the entries whose function was just moved out, since they all belong to this
    // sender.
    std::erase_if(waiting_, [&sender](const TWaitingCall& w) { return *w.Answered || w.Sender == sender; });
    // Taken out first: giving up may answer, and what runs then may call.
    for (const std::function<void()>& giveUp : giveUps)
        try {
            // An exception is swallowed so that one failing call does not keep the remaining ones
            // from being given up.
            giveUp();
        } catch (...) {
        }
}

bool TAutomationServer::HasCallsToGiveUp(const std::string& sender) const
{
    // Uses the same condition as CallerLeft. Answered calls can linger in the list until the next
    // sweep, so a matching sender alone is not enough.
    return std::any_of(waiting_.begin(), waiting_.end(),
                       [&sender](const TWaitingCall& w) { return w.Sender == sender && !*w.Answered; });
}

} // namespace zl
