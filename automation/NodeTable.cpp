/*
 * Builds the table of automation nodes in two stages. Builders append child links and members to
 * node definitions in call order; Link then resolves each link to a node index, checks the tree
 * and derives the properties and methods the bus shows. Those views keep pointers into the
 * members, so Link has to come after the last addition and run again if more is added.
 * Contradictions surface as std::logic_error, from the builder calls as well as from Link, and a
 * Link that throws leaves its work half done.
 */
#include "automation/NodeTable.h"

#include "automation/NameMatch.h"

#include <algorithm>
#include <stdexcept>

namespace zl {

// Rules that differ only in range or error share their letters: Channel, ServiceChannel and
// AnyChannel all give "Ch", so the text cannot be turned back into a rule.
std::string_view SuffixName(TSuffixRule rule)
{
    switch (rule) {
    case TSuffixRule::None: return "";
    case TSuffixRule::Channel:
    case TSuffixRule::ServiceChannel:
    case TSuffixRule::AnyChannel: return "Ch";
    case TSuffixRule::Trace:
    case TSuffixRule::AnyTrace: return "Tr";
    case TSuffixRule::Marker: return "Mk";
    case TSuffixRule::Port:
    case TSuffixRule::AnyPort: return "Pt";
    case TSuffixRule::Standard: return "Std";
    case TSuffixRule::AnyIncluded: return "Il";
    }
    return "";
}

const TBusProperty* TBusInterface::FindProperty(std::string_view name) const
{
    for (const TBusProperty& property : Properties)
        if (SameName(property.Name, name))
            return &property;
    return nullptr;
}

// Takes the bus's name, not the member's: a getter X with arguments is found as get_X. At most one
// entry matches in a view from MakeBusView, which refuses names differing only in case.
const TBusMethod* TBusInterface::FindMethod(std::string_view name) const
{
    for (const TBusMethod& method : Methods)
        if (SameName(method.Name, name))
            return &method;
    return nullptr;
}

namespace {

// Letters, digits and '_', not starting with a digit: a valid member or
// path element name on the bus.
bool IsBusName(std::string_view name)
{
    if (name.empty() || (name[0] >= '0' && name[0] <= '9'))
        return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

} // namespace

// ---- Builder -----------------------------------------------------------------

TNodeDef& TNodeBuilder::Def() { return nodes_.at(static_cast<size_t>(node_)); }

TNodeBuilder& TNodeBuilder::Child(std::string keyword, TSuffixRule suffix)
{
    // The node index stays -1 until Link fills it in, so the child's node may be added to the
    // table later.
    Def().Children.push_back({std::move(keyword), suffix, -1});
    return *this;
}

TNodeBuilder& TNodeBuilder::Add(TMemberDef member)
{
    Def().Members.push_back(std::move(member));
    return *this;
}

TNodeBuilder& TNodeBuilder::Get(std::string name, TAutoType type, TMemberFn fn, std::vector<TArg> args)
{
    return Add({std::move(name), TMemberKind::Get, type, std::move(args), fn});
}

TNodeBuilder& TNodeBuilder::Put(std::string name, TAutoType type, TMemberFn fn, std::vector<TArg> args)
{
    return Add({std::move(name), TMemberKind::Put, type, std::move(args), fn});
}

TNodeBuilder& TNodeBuilder::Property(std::string name, TAutoType type, TMemberFn get, TMemberFn put)
{
    return Property(std::move(name), type, std::vector<TArg>{}, get, put);
}

TNodeBuilder& TNodeBuilder::Property(std::string name, TAutoType type, std::vector<TArg> args, TMemberFn get,
                                     TMemberFn put)
{
    // The getter gets copies because the name and arguments are needed again for the setter. The
    // setter ends up last, so Deferred or a hold rule after Property applies to it alone; a null
    // function still adds the member.
    Get(name, type, get, args);
    return Put(std::move(name), type, put, std::move(args));
}

TNodeBuilder& TNodeBuilder::Method(std::string name, TMemberFn fn, std::vector<TArg> args)
{
    return Add({std::move(name), TMemberKind::Method, TAutoType::Int32, std::move(args), fn});
}

TNodeBuilder& TNodeBuilder::Deferred()
{
    if (Def().Members.empty())
        throw std::logic_error("Deferred without a member in " + Def().Interface);
    Def().Members.back().Deferred = true;
    return *this;
}

TNodeBuilder& TNodeBuilder::Hold(THoldRule rule)
{
    // A read always answers: the rule is a setter's or a method's.
    if (Def().Members.empty() || Def().Members.back().Kind == TMemberKind::Get)
        throw std::logic_error("A hold rule without a setter or method in " + Def().Interface);
    Def().Members.back().Hold = rule;
    return *this;
}

// ---- Table -------------------------------------------------------------------

std::string TNodeTable::ChildPath(std::string_view parentPath, std::string_view keyword)
{
    // The root's child is SCPI, whose children start the SCPI paths.
    if (parentPath.empty() || parentPath == "SCPI")
        return std::string(keyword);
    return std::string(parentPath) + ":" + std::string(keyword);
}

std::string TNodeTable::InterfaceOf(std::string_view path)
{
    if (path.empty())
        return "IZL2650";
    if (path == "SCPI")
        return "ISCPI";
    std::string name = "ISCPI_" + std::string(path);
    std::replace(name.begin(), name.end(), ':', '_');
    return name;
}

// The builder returned addresses its node by index into the vector, so it keeps working when later
// additions reallocate the storage.
TNodeBuilder TNodeTable::Add(std::string path, bool declaredOnly)
{
    if (Find(path) >= 0)
        throw std::logic_error("Node listed twice: " + path);
    TNodeDef node;
    node.Interface = InterfaceOf(path);
    node.Path = std::move(path);
    node.DeclaredOnly = declaredOnly;
    nodes_.push_back(std::move(node));
    return TNodeBuilder(nodes_, static_cast<int>(nodes_.size() - 1));
}

TNodeBuilder TNodeTable::Node(std::string path) { return Add(std::move(path), false); }
TNodeBuilder TNodeTable::DeclaredNode(std::string path) { return Add(std::move(path), true); }

TNodeBuilder TNodeTable::DeclaredInterface(std::string interface)
{
    // Without a path this node would look like the root to Find; a vector of its own keeps the two
    // apart.
    TNodeDef node;
    node.Interface = std::move(interface);
    node.DeclaredOnly = true;
    beside_.push_back(std::move(node));
    return TNodeBuilder(beside_, static_cast<int>(beside_.size() - 1));
}

// Compares exactly, case included, unlike SameName: a keyword and its node's path must be spelled
// alike for Link to join them.
int TNodeTable::Find(std::string_view path) const
{
    for (size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].Path == path)
            return static_cast<int>(i);
    return -1;
}

TBusInterface TNodeTable::MakeBusView(const TNodeDef& node) const
{
    TBusInterface bus;
    // Getter and setter pair only when spelled exactly alike. Without arguments, a getter Foo and
    // a setter foo give a property and a method, which the duplicate check below refuses.
    auto sameMember = [&](const TMemberDef& m, TMemberKind kind) {
        return std::find_if(node.Members.begin(), node.Members.end(), [&](const TMemberDef& other) {
            return other.Kind == kind && other.Name == m.Name;
        });
    };
    for (const TMemberDef& m : node.Members) {
        switch (m.Kind) {
        case TMemberKind::Get:
            if (m.Args.empty()) {
                auto setter = sameMember(m, TMemberKind::Put);
                const TMemberDef* put = setter != node.Members.end() && setter->Args.empty() ? &*setter : nullptr;
                // The index is taken before the push, when the size equals the new entry's
                // position: with two properties present, the next is number 2.
                bus.Order.emplace_back(true, bus.Properties.size());
                bus.Properties.push_back({m.Name, m.Type, &m, put});
            } else {
                bus.Order.emplace_back(false, bus.Methods.size());
                bus.Methods.push_back({"get_" + m.Name, m.Args, true, m.Type, &m});
            }
            break;
        case TMemberKind::Put: {
            const bool hasGetter = sameMember(m, TMemberKind::Get) != node.Members.end();
            if (hasGetter && m.Args.empty())
                break; // the setter of a property
            // The value goes after the member's own arguments: a setter X(Index) with a getter
            // becomes put_X(Index, value).
            std::vector<TArg> in = m.Args;
            in.push_back({"value", m.Type});
            bus.Order.emplace_back(false, bus.Methods.size());
            bus.Methods.push_back({hasGetter ? "put_" + m.Name : m.Name, std::move(in), false, m.Type, &m});
            break;
        }
        case TMemberKind::Method:
            bus.Order.emplace_back(false, bus.Methods.size());
            bus.Methods.push_back({m.Name, m.Args, false, TAutoType::Int32, &m});
            break;
        }
    }
    // Views into the strings of bus, which must not change while they are in use. Properties go in
    // first, then methods, then arguments: the resize below relies on that order.
    std::vector<std::string_view> names;
    for (const TBusProperty& p : bus.Properties)
        names.push_back(p.Name);
    for (const TBusMethod& m : bus.Methods)
        names.push_back(m.Name);
    for (const TBusMethod& m : bus.Methods)
        for (const TArg& arg : m.In)
            names.push_back(arg.Name);
    for (std::string_view name : names)
        if (!IsBusName(name))
            throw std::logic_error("Not a bus name in " + node.Interface + ": " + std::string(name));
    // Cuts off the argument names, which may repeat from one method to the next. With 2 properties
    // and 3 methods the first 5 names remain, and each pair is compared once.
    names.resize(bus.Properties.size() + bus.Methods.size());
    for (size_t i = 0; i < names.size(); ++i)
        for (size_t j = i + 1; j < names.size(); ++j)
            if (SameName(names[i], names[j]))
                throw std::logic_error("Two bus members named " + std::string(names[i]) + " in " + node.Interface);
    return bus;
}

void TNodeTable::Link()
{
    // Clears the parents of an earlier run; otherwise a second Link would report linked children
    // as reached twice.
    for (TNodeDef& node : nodes_)
        node.Parent = -1;
    for (size_t i = 0; i < nodes_.size(); ++i) {
        TNodeDef& parent = nodes_[i];
        for (size_t c = 0; c < parent.Children.size(); ++c) {
            TChildLink& link = parent.Children[c];
            if (!IsBusName(link.Keyword))
                throw std::logic_error("Not a bus name in " + parent.Interface + ": " + link.Keyword);
            for (size_t d = 0; d < c; ++d)
                if (SameName(parent.Children[d].Keyword, link.Keyword))
                    throw std::logic_error("Child named twice in " + parent.Interface + ": " + link.Keyword);
            link.Node = Find(ChildPath(parent.Path, link.Keyword));
            if (link.Node < 0)
                throw std::logic_error("No node for " + parent.Interface + " child " + link.Keyword);
            TNodeDef& child = nodes_[static_cast<size_t>(link.Node)];
            if (child.Parent >= 0)
                throw std::logic_error("Node reached twice: " + child.Interface);
            if (parent.DeclaredOnly && !child.DeclaredOnly)
                throw std::logic_error("A declared node hands out " + child.Interface);
            child.Parent = static_cast<int>(i);
        }
    }
    // The root has no parent by nature, and declared nodes may stay unreached.
    for (const TNodeDef& node : nodes_)
        if (!node.DeclaredOnly && node.Parent < 0 && !node.Path.empty())
            throw std::logic_error("Node never reached: " + node.Interface);
    // One view per node, in the same order, so that a node index also serves as the index into
    // bus_.
    bus_.clear();
    for (const TNodeDef& node : nodes_)
        bus_.push_back(MakeBusView(node));
    besideBus_.clear();
    for (const TNodeDef& node : beside_) {
        if (!IsBusName(node.Interface))
            throw std::logic_error("Not a bus name: " + node.Interface);
        if (!node.Children.empty())
            throw std::logic_error("An interface beside the tree hands out " + node.Children.front().Keyword);
        const auto same = [&node](const TNodeDef& other) { return other.Interface == node.Interface; };
        // The node counts itself once in beside_, so a total of 1 means unique and 2 a clash with
        // a tree node or another interface.
        if (std::count_if(nodes_.begin(), nodes_.end(), same) + std::count_if(beside_.begin(), beside_.end(), same) > 1)
            throw std::logic_error("Interface listed twice: " + node.Interface);
        besideBus_.push_back(MakeBusView(node));
    }
}

} // namespace zl
