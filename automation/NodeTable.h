#pragma once

#include "automation/AutoValue.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zl {

class TCall;

// How a child keyword takes its index (the digits after the keyword in an
// object path; none means 1), which index of the call it fills, and how it
// is checked on every call.
enum class TSuffixRule : uint8_t {
    None,           // no index
    Channel,        // Ch, 1..shown channels, else 201
    ServiceChannel, // Ch, 1..shown channels, else 114
    AnyChannel,     // Ch, not tested
    Trace,          // Tr, 1..traces of the channel, else 202
    AnyTrace,       // Tr, not tested
    Marker,         // Mk, 1..16 (16 the reference marker), else 203
    Port,           // Pt, 1..2, else 114
    AnyPort,        // Pt, not tested
    Standard,       // Std, 1..4, else 114
    AnyIncluded,    // Il, not tested
};

// The suffix's letters as the tree's documentation names them ("Ch", "Tr"...);
// empty for None.
std::string_view SuffixName(TSuffixRule rule);

enum class TMemberKind : uint8_t { Get, Put, Method };

// What a setter or method does while a procedure (a standard measurement, a
// service procedure, the spur search) holds the sweep. Getters always
// answer. A client waiting for its single sweep holds nothing.
enum class THoldRule : uint8_t {
    // Changes nothing the held sweep measures or stands for: runs as at any
    // other time (display, markers, limits, files, prints, the kits' values
    // and names, the method kept for the next computation of the terms, the
    // forgetting of the measured standards, members that do nothing).
    Runs,
    // Would change the held sweep or what its result stands for (a
    // channel's stimulus and sweep settings, the trigger, the traces a
    // channel measures, the correction, the calibration, the kit in use and
    // the system impedance), or
    // start another sweep or procedure (preset, state recall, a standard):
    // refused with error 200 naming the holder.
    Refused,
    // Refuses by itself, naming the holder, only the arguments that would
    // change the held sweep.
    RefusesSome,
    // Ends the procedure (ABORt).
    EndsProcedure,
};

// An argument a member takes before the value (a property's extra
// arguments, a method's parameters).
struct TArg {
    std::string Name;
    TAutoType Type;
};

// A member's body. It reads its arguments and indices from the call and
// gives the result (monostate for puts and methods). Errors are exceptions.
using TMemberFn = TAutoValue (*)(TCall& call);

// One leaf member of a node, in the interface's order: the getter or the
// setter of a property, or a method.
struct TMemberDef {
    std::string Name;
    TMemberKind Kind = TMemberKind::Method;
    TAutoType Type = TAutoType::Int32; // the property's value; unused for methods
    std::vector<TArg> Args;
    // Null while the member is not built yet: the call is answered with
    // "not supported".
    TMemberFn Fn = nullptr;
    // The member answers later (it waits for a sweep): see TCall::Defer.
    bool Deferred = false;
    // While a procedure holds the sweep.
    THoldRule Hold = THoldRule::Runs;
};

// A child getter: the keyword, its index rule and the child's node.
struct TChildLink {
    std::string Keyword;
    TSuffixRule Suffix = TSuffixRule::None;
    int Node = -1;
};

// One node of the tree: its SCPI path ("SENSe:FREQuency"; "" for the root,
// "SCPI" for the SCPI object), its interface, its child getters and its leaf
// members, each in interface order.
struct TNodeDef {
    std::string Path;
    std::string Interface; // "IZL2650", "ISCPI", "ISCPI_SENSe_FREQuency"
    std::vector<TChildLink> Children;
    std::vector<TMemberDef> Members;
    // Declared for completeness only: no getter hands it out (every
    // interface beside the tree is).
    bool DeclaredOnly = false;
    int Parent = -1;
};

// The bus's view of a node's members.
//  - a getter (with or without its setter) without arguments is a property;
//  - a setter without a getter is a method of its name taking the value;
//  - a getter with arguments is the method get_X(args), its setter
//    put_X(args, value);
//  - a method is a method.
struct TBusProperty {
    std::string Name;
    TAutoType Type;
    const TMemberDef* Getter = nullptr;
    const TMemberDef* Setter = nullptr; // null: read-only
};
struct TBusMethod {
    std::string Name;
    std::vector<TArg> In;
    bool HasResult = false;
    TAutoType Result = TAutoType::Int32;
    const TMemberDef* Member = nullptr;
};
struct TBusInterface {
    std::vector<TBusProperty> Properties;
    std::vector<TBusMethod> Methods;
    // Both in the order of the interface: (true, property) or (false, method).
    std::vector<std::pair<bool, size_t>> Order;
    // Letter case does not matter, as in the names of a dispatch interface.
    const TBusProperty* FindProperty(std::string_view name) const;
    const TBusMethod* FindMethod(std::string_view name) const;
};

class TNodeTable;

// Adds members to one node; each call returns the builder again.
class TNodeBuilder {
public:
    TNodeBuilder(std::vector<TNodeDef>& nodes, int node) : nodes_(nodes), node_(node) {}

    TNodeBuilder& Child(std::string keyword, TSuffixRule suffix = TSuffixRule::None);
    TNodeBuilder& Get(std::string name, TAutoType type, TMemberFn fn = nullptr, std::vector<TArg> args = {});
    TNodeBuilder& Put(std::string name, TAutoType type, TMemberFn fn = nullptr, std::vector<TArg> args = {});
    // Get, then Put, both with the same arguments.
    TNodeBuilder& Property(std::string name, TAutoType type, TMemberFn get = nullptr, TMemberFn put = nullptr);
    TNodeBuilder& Property(std::string name, TAutoType type, std::vector<TArg> args, TMemberFn get = nullptr,
                           TMemberFn put = nullptr);
    TNodeBuilder& Method(std::string name, TMemberFn fn = nullptr, std::vector<TArg> args = {});
    // The member added last answers with a delayed reply.
    TNodeBuilder& Deferred();
    // The rule of the setter or method added last while a procedure holds
    // the sweep (see THoldRule; Runs unless said).
    TNodeBuilder& RefusedWhileHeld() { return Hold(THoldRule::Refused); }
    TNodeBuilder& RefusesSomeWhileHeld() { return Hold(THoldRule::RefusesSome); }
    TNodeBuilder& EndsProcedure() { return Hold(THoldRule::EndsProcedure); }

private:
    TNodeDef& Def();
    TNodeBuilder& Add(TMemberDef member);
    TNodeBuilder& Hold(THoldRule rule);

    std::vector<TNodeDef>& nodes_;
    int node_;
};

// Every node of the tree. Built once by the branch files, then linked: each
// child link finds its node, each node gets its bus view. Link throws
// std::logic_error on a table that contradicts itself (a child without a
// node, a node reached twice or never, two bus members of one name).
class TNodeTable {
public:
    TNodeTable() = default;
    // The bus views point into the nodes: a table is moved, never copied.
    TNodeTable(const TNodeTable&) = delete;
    TNodeTable& operator=(const TNodeTable&) = delete;
    TNodeTable(TNodeTable&&) = default;
    TNodeTable& operator=(TNodeTable&&) = default;

    // The node of `path` ("" root, "SCPI", then "CALCulate", "SENSe:FREQuency"...).
    TNodeBuilder Node(std::string path);
    TNodeBuilder DeclaredNode(std::string path);
    // An interface declared beside the tree, without a path ("IStateObserver"):
    // members only, no children, handed out by nothing.
    TNodeBuilder DeclaredInterface(std::string interface);
    void Link();

    std::span<const TNodeDef> Nodes() const { return nodes_; }
    const TNodeDef& At(int node) const { return nodes_.at(static_cast<size_t>(node)); }
    const TBusInterface& Bus(int node) const { return bus_.at(static_cast<size_t>(node)); }
    std::span<const TNodeDef> BesideTree() const { return beside_; }
    const TBusInterface& BesideBus(size_t i) const { return besideBus_.at(i); }
    // The node of a path, or -1.
    int Find(std::string_view path) const;
    // The path a child keyword gives below a node's path.
    static std::string ChildPath(std::string_view parentPath, std::string_view keyword);
    // The interface of a path: "IZL2650", "ISCPI", "ISCPI_" + path with '_' for ':'.
    static std::string InterfaceOf(std::string_view path);

private:
    friend class TNodeBuilder;
    TNodeBuilder Add(std::string path, bool declaredOnly);
    TBusInterface MakeBusView(const TNodeDef& node) const;

    std::vector<TNodeDef> nodes_;
    std::vector<TBusInterface> bus_;
    std::vector<TNodeDef> beside_;
    std::vector<TBusInterface> besideBus_;
};

} // namespace zl
