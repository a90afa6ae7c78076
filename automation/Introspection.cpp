/*
 * Builds D-Bus introspection XML from the node table by appending text to strings. ObjectXml
 * describes one object and TreeXml the whole tree; both write interfaces through InterfaceText, so
 * a node's interface reads the same in either. The indent is handed down as a number of blanks,
 * two more for each level of nesting. The table is only read, and nothing is kept between calls.
 */
#include "automation/Introspection.h"

namespace zl {

namespace {

constexpr const char* kDocType = "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\n"
                                 " \"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n";

// Indented by two blanks to line up with the interface that ObjectXml writes just before it.
// TreeXml leaves this block out and mentions these interfaces in its opening comment instead.
constexpr const char* kStandardInterfaces =
    "  <interface name=\"org.freedesktop.DBus.Properties\">\n"
    "    <method name=\"Get\">\n"
    "      <arg name=\"interface_name\" type=\"s\" direction=\"in\"/>\n"
    "      <arg name=\"property_name\" type=\"s\" direction=\"in\"/>\n"
    "      <arg name=\"value\" type=\"v\" direction=\"out\"/>\n"
    "    </method>\n"
    "    <method name=\"Set\">\n"
    "      <arg name=\"interface_name\" type=\"s\" direction=\"in\"/>\n"
    "      <arg name=\"property_name\" type=\"s\" direction=\"in\"/>\n"
    "      <arg name=\"value\" type=\"v\" direction=\"in\"/>\n"
    "    </method>\n"
    "    <method name=\"GetAll\">\n"
    "      <arg name=\"interface_name\" type=\"s\" direction=\"in\"/>\n"
    "      <arg name=\"values\" type=\"a{sv}\" direction=\"out\"/>\n"
    "    </method>\n"
    "  </interface>\n"
    "  <interface name=\"org.freedesktop.DBus.Introspectable\">\n"
    "    <method name=\"Introspect\">\n"
    "      <arg name=\"xml_data\" type=\"s\" direction=\"out\"/>\n"
    "    </method>\n"
    "  </interface>\n"
    "  <interface name=\"org.freedesktop.DBus.Peer\">\n"
    "    <method name=\"Ping\"/>\n"
    "    <method name=\"GetMachineId\">\n"
    "      <arg name=\"machine_uuid\" type=\"s\" direction=\"out\"/>\n"
    "    </method>\n"
    "  </interface>\n";

// A negative n would become a huge size in the cast, so callers must pass zero or more.
std::string Pad(int n) { return std::string(static_cast<size_t>(n), ' '); }

// The leading blank lets calls be chained straight after a tag name. The value goes in as it
// stands, so it must not hold characters that XML reserves, such as a quote or an ampersand.
std::string Attr(std::string_view name, std::string_view value)
{
    return " " + std::string(name) + "=\"" + std::string(value) + "\"";
}

void AppendArg(std::string& xml, int indent, std::string_view name, TAutoType type, std::string_view direction)
{
    xml += Pad(indent) + "<arg" + Attr("name", name) + Attr("type", Signature(type)) + Attr("direction", direction) +
           "/>\n";
}

// Arguments come first, then the result, then the annotation. The result is a single out argument
// with the fixed name "value".
void AppendMethod(std::string& xml, const TBusMethod& method, int indent)
{
    const std::string open = Pad(indent) + "<method" + Attr("name", method.Name);
    // With nothing to put inside, the element closes itself. A deferred method needs the long form
    // even without arguments, because its annotation is a child element.
    if (method.In.empty() && !method.HasResult && !method.Member->Deferred) {
        xml += open + "/>\n";
        return;
    }
    xml += open + ">\n";
    for (const TArg& arg : method.In)
        AppendArg(xml, indent + 2, arg.Name, arg.Type, "in");
    if (method.HasResult)
        AppendArg(xml, indent + 2, "value", method.Result, "out");
    if (method.Member->Deferred)
        xml += Pad(indent + 2) + "<annotation name=\"org.zl2650.DelayedReply\" value=\"true\"/>\n";
    xml += Pad(indent) + "</method>\n";
}

// What an indexed child's comment says about its index.
std::string SuffixComment(const TChildLink& link)
{
    const std::string name = link.Keyword + "<" + std::string(SuffixName(link.Suffix)) + ">";
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // out a new suffix rule here. The limits are only text: changing a check elsewhere does not
    // change them.
    switch (link.Suffix) {
    case TSuffixRule::None: return "";
    case TSuffixRule::Channel: return name + ": 1 to the number of shown channels, else error 201";
    case TSuffixRule::ServiceChannel: return name + ": 1 to the number of shown channels, else error 114";
    case TSuffixRule::Trace: return name + ": 1 to the number of traces of the channel, else error 202";
    case TSuffixRule::Marker: return name + ": 1 to 16 (16 the reference marker), else error 203";
    case TSuffixRule::Port: return name + ": 1 or 2, else error 114";
    case TSuffixRule::Standard: return name + ": 1 to 4, else error 114";
    case TSuffixRule::AnyChannel:
    case TSuffixRule::AnyTrace:
    case TSuffixRule::AnyPort:
    case TSuffixRule::AnyIncluded: return name + ": any index, not checked";
    }
    return "";
}

// A node's interface. One that no object has says so, and lists its child
// getters as the read-only object properties they would be, each naming the
// interface it would give.
std::string InterfaceText(const TNodeTable& table, const TNodeDef& def, const TBusInterface& bus, int indent)
{
    const std::string open = Pad(indent) + "<interface" + Attr("name", BusInterfaceName(def));
    // A declared-only interface stays open even without members, since its annotation must go
    // inside.
    if (bus.Order.empty() && !def.DeclaredOnly)
        return open + "/>\n";
    std::string xml = open + ">\n";
    const std::string inner = Pad(indent + 2);
    if (def.DeclaredOnly) {
        xml += inner + "<annotation" + Attr("name", "org.zl2650.DeclaredOnly") + Attr("value", "true") + "/>\n";
        // Each property has the object path type and is read-only; its annotation takes the
        // interface name from the child's own node, found through link.Node.
        for (const TChildLink& link : def.Children)
            xml += inner + "<property" + Attr("name", link.Keyword) + Attr("type", Signature(TAutoType::ObjectPath)) +
                   Attr("access", "read") + ">\n" + Pad(indent + 4) + "<annotation" +
                   Attr("name", "org.zl2650.Interface") + Attr("value", BusInterfaceName(table.At(link.Node))) +
                   "/>\n" + inner + "</property>\n";
    }
    // Order interleaves two lists: the flag picks Properties or Methods, and the index counts
    // within that list. Walking it keeps the members in their recorded order instead of grouping
    // them by kind.
    for (const auto& [isProperty, index] : bus.Order) {
        if (isProperty) {
            const TBusProperty& p = bus.Properties[index];
            xml += inner + "<property" + Attr("name", p.Name) + Attr("type", Signature(p.Type)) +
                   Attr("access", p.Setter ? "readwrite" : "read") + "/>\n";
        } else {
            AppendMethod(xml, bus.Methods[index], indent + 2);
        }
    }
    return xml + Pad(indent) + "</interface>\n";
}

// Goes depth first: the node's own interface, then each child with its whole subtree inside the
// child's element. It ends only because the links form a tree; a link back to an ancestor would
// recurse without end.
void AppendNode(std::string& xml, const TNodeTable& table, int node, int indent)
{
    xml += InterfaceXml(table, node, indent);
    for (const TChildLink& link : table.At(node).Children) {
        if (link.Suffix != TSuffixRule::None)
            xml += Pad(indent) + "<!-- " + SuffixComment(link) + " -->\n";
        // The name is the bare keyword even for an indexed child; the comment written above it
        // carries the index range.
        xml += Pad(indent) + "<node" + Attr("name", link.Keyword) + ">\n";
        AppendNode(xml, table, link.Node, indent + 2);
        xml += Pad(indent) + "</node>\n";
    }
}

} // namespace

std::string BusInterfaceName(const TNodeDef& node) { return "org.zl2650." + node.Interface; }

std::string InterfaceXml(const TNodeTable& table, int node, int indent)
{
    // At and Bus must get the same node number, as the definition and the bus members describe one
    // interface.
    return InterfaceText(table, table.At(node), table.Bus(node), indent);
}

std::string ObjectXml(const TNodeTable& table, int node, const std::vector<std::string>& children)
{
    std::string xml = kDocType;
    // The root element has no name here, which D-Bus allows for the object being asked.
    xml += "<node>\n";
    xml += InterfaceXml(table, node, 2);
    xml += kStandardInterfaces;
    // Children appear by name only, without their interfaces; a client introspects each one for
    // its details.
    for (const std::string& child : children)
        xml += "  <node" + Attr("name", child) + "/>\n";
    return xml + "</node>\n";
}

std::string TreeXml(const TNodeTable& table, std::string_view rootPath)
{
    std::string xml = kDocType;
    xml += "<!-- The automation objects of the ZL2650 program on the session bus\n"
           "     (service org.zl2650.Application), generated from its node table.\n"
           "     An indexed node's object path holds its keyword followed by the\n"
           "     index, e.g. SENSe2; the keyword alone means index 1. Every\n"
           "     object also has the standard Properties, Introspectable and Peer\n"
           "     interfaces. -->\n";
    xml += "<node" + Attr("name", rootPath) + ">\n";
    // The empty path finds the root node, whose interface goes directly into the root element.
    AppendNode(xml, table, table.Find(""), 2);
    // Collected apart from the tree so that the heading is written only if there is something
    // below it.
    std::string declared;
    for (size_t i = 0; i < table.Nodes().size(); ++i)
        if (table.Nodes()[i].DeclaredOnly)
            declared += InterfaceXml(table, static_cast<int>(i), 2);
    // Interfaces beside the tree have no node number, so InterfaceXml cannot serve them. The same
    // i must index both BesideTree and BesideBus to pair a definition with its members.
    for (size_t i = 0; i < table.BesideTree().size(); ++i)
        declared += InterfaceText(table, table.BesideTree()[i], table.BesideBus(i), 2);
    if (!declared.empty())
        xml += "  <!-- Declared only, marked org.zl2650.DeclaredOnly: no object has\n"
               "       these interfaces and no path hands them out. -->\n" +
               declared;
    return xml + "</node>\n";
}

} // namespace zl
