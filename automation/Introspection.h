#pragma once

#include "automation/NodeTable.h"

#include <string>
#include <string_view>
#include <vector>

namespace zl {

// The bus interface of a node: "org.zl2650." followed by its interface.
std::string BusInterfaceName(const TNodeDef& node);

// The <interface> element of a node, indented by `indent` blanks.
std::string InterfaceXml(const TNodeTable& table, int node, int indent);

// What a client reads from Introspect on one object: the node's interface,
// the standard interfaces, and the given child object names.
std::string ObjectXml(const TNodeTable& table, int node, const std::vector<std::string>& children);

// The whole tree below the root object, every node nested in its parent
// with its interface, a comment naming the index an indexed child takes;
// after it, in the root's element, the interfaces that no object has (the
// nodes no getter hands out, the interfaces beside the tree), each marked
// with the annotation org.zl2650.DeclaredOnly. The program carries this
// text as the resource "AutomationInterfaces" and installs it.
std::string TreeXml(const TNodeTable& table, std::string_view rootPath);

} // namespace zl
