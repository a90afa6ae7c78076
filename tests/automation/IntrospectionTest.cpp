/*
 * Checks the D-Bus introspection XML that the automation node table produces, from two sides. The
 * first tests call the generators TreeXml and InterfaceXml directly and compare their text with
 * the embedded AutomationInterfaces resource and with literal blocks. The AutomationTest ones send
 * Introspect requests to objects and search the replies. DeclaredOnlyInterfaces links the sides:
 * its list must be found in the resource through InterfaceBlock, and must not turn up when the
 * object tree is walked from its root. The expected texts are compared as plain strings, so member
 * order and spelling count as much as content.
 */
#include "automation/Introspection.h"
#include "platform/ResourceTable.h"
#include "tests/automation/AutomationFixture.h"

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace zl::test {
namespace {

// The published interfaces: any change of the tree shows here and in the
// review of the regenerated file.
TEST(Introspection, TheCarriedTreeIsTheTableOfTheProgram)
{
    // The comparison is byte for byte, so a change in order or white space alone fails it too.
    // Because it sits inside EXPECT_TRUE, a mismatch prints the short hint below and not the two
    // complete XML texts.
    const std::string xml = TreeXml(AutomationTable(), TAutomationServer::kRootPath);
    EXPECT_TRUE(xml == FindResource("AutomationInterfaces"))
        << "resources/dbus/org.zl2650.Application.xml is out of date: build update_automation_interfaces";
}

TEST(Introspection, InterfacesMapMembersOntoPropertiesAndMethods)
{
    const TNodeTable& table = AutomationTable();
    // The type letters are D-Bus signatures: d is a double, i a 32-bit integer, s a string, b a
    // boolean, o an object path, and a leading a makes an array, as in ai or ad.
    EXPECT_EQ(InterfaceXml(table, table.Find("SENSe:SWEep:POINt"), 0),
              "<interface name=\"org.zl2650.ISCPI_SENSe_SWEep_POINt\">\n"
              "  <property name=\"TIME\" type=\"d\" access=\"readwrite\"/>\n"
              "</interface>\n");
    // An interface without members is written as one self-closing tag with no closing line.
    // InterfaceBlock below has to treat this form separately.
    EXPECT_EQ(InterfaceXml(table, table.Find("SENSe:SWEep:TIME"), 0),
              "<interface name=\"org.zl2650.ISCPI_SENSe_SWEep_TIME\"/>\n");
    // These members are actions that take a value, so they become methods with one input argument.
    // THRU differs from its neighbours in taking an array of integers, ai, where OPEN and SHORt
    // take a single i.
    EXPECT_EQ(InterfaceXml(table, table.Find("SENSe:CORRection:COLLect:METHod:RESPonse"), 0),
              "<interface name=\"org.zl2650.ISCPI_SENSe_CORRection_COLLect_METHod_RESPonse\">\n"
              "  <method name=\"OPEN\">\n"
              "    <arg name=\"value\" type=\"i\" direction=\"in\"/>\n"
              "  </method>\n"
              "  <method name=\"SHORt\">\n"
              "    <arg name=\"value\" type=\"i\" direction=\"in\"/>\n"
              "  </method>\n"
              "  <method name=\"THRU\">\n"
              "    <arg name=\"value\" type=\"ai\" direction=\"in\"/>\n"
              "  </method>\n"
              "</interface>\n");
    // A D-Bus property cannot take a parameter, so a member with an index, such as LOSS with Ls,
    // becomes a pair of methods. The index comes first as an input in both; value is an output of
    // get_LOSS and a second input of put_LOSS. TIME and LDC have no index and stay properties.
    EXPECT_EQ(InterfaceXml(table, table.Find("SENSe:CORRection:EXTension:PORT"), 0),
              "<interface name=\"org.zl2650.ISCPI_SENSe_CORRection_EXTension_PORT\">\n"
              "  <property name=\"TIME\" type=\"d\" access=\"readwrite\"/>\n"
              "  <property name=\"LDC\" type=\"d\" access=\"readwrite\"/>\n"
              "  <method name=\"get_LOSS\">\n"
              "    <arg name=\"Ls\" type=\"i\" direction=\"in\"/>\n"
              "    <arg name=\"value\" type=\"d\" direction=\"out\"/>\n"
              "  </method>\n"
              "  <method name=\"put_LOSS\">\n"
              "    <arg name=\"Ls\" type=\"i\" direction=\"in\"/>\n"
              "    <arg name=\"value\" type=\"d\" direction=\"in\"/>\n"
              "  </method>\n"
              "  <method name=\"get_FREQuency\">\n"
              "    <arg name=\"Fq\" type=\"i\" direction=\"in\"/>\n"
              "    <arg name=\"value\" type=\"d\" direction=\"out\"/>\n"
              "  </method>\n"
              "  <method name=\"put_FREQuency\">\n"
              "    <arg name=\"Fq\" type=\"i\" direction=\"in\"/>\n"
              "    <arg name=\"value\" type=\"d\" direction=\"in\"/>\n"
              "  </method>\n"
              "</interface>\n");
    // Only the SINGle method is looked for, with its annotation directly inside it, so other
    // members of this interface may change without touching this test. The complete text is
    // printed when the search fails.
    const std::string trigger = InterfaceXml(table, table.Find("TRIGger:SEQuence"), 0);
    EXPECT_NE(trigger.find("  <method name=\"SINGle\">\n"
                           "    <annotation name=\"org.zl2650.DelayedReply\" value=\"true\"/>\n"
                           "  </method>\n"),
              std::string::npos)
        << trigger;
}

// The interface's block in an introspection text, each line without its
// indentation; empty when the text has no such interface.
std::string InterfaceBlock(const std::string& xml, const std::string& name)
{
    // The closing quote belongs to the search text: without it, IStateObserver would also match
    // the start of IStateObserverEvents, and ISCPI_SYSTem_COMMunicate that of its ECAL child.
    const std::string open = "<interface name=\"org.zl2650." + name + "\"";
    const size_t start = xml.find(open);
    if (start == std::string::npos)
        return "";
    // Up to the line that closes it (its opening line, for one without members).
    const size_t firstLineEnd = xml.find('\n', start) + 1;
    // firstLineEnd is one past the line break, so the two characters from firstLineEnd - 3 are the
    // last ones of the opening line: "/>" for an interface without members. Otherwise the block
    // stops at the start of the line holding the closing tag, which is therefore left out of the
    // result.
    const size_t end = xml.compare(firstLineEnd - 3, 2, "/>") == 0
                           ? firstLineEnd
                           : xml.rfind('\n', xml.find("</interface>", start)) + 1;
    std::string block;
    std::istringstream lines(xml.substr(start, end - start));
    // For a line of blanks only, find_first_not_of gives npos, and substr would throw on that. The
    // min turns it into the line's size, which yields an empty string.
    for (std::string line; std::getline(lines, line);)
        block += line.substr(std::min(line.find_first_not_of(' '), line.size())) + "\n";
    return block;
}

// The interfaces the library declares without any object having them, each
// with its members in interface order as the file lists them: marked as
// declared only, a child getter as a read-only object property naming the
// interface it would give.
std::vector<std::pair<const char*, std::string>> DeclaredOnlyInterfaces()
{
    constexpr const char* kDeclared = "<annotation name=\"org.zl2650.DeclaredOnly\" value=\"true\"/>\n";
    // Returns a std::string, so kDeclared + gives(...) compiles. Entries that go on with a literal
    // must wrap kDeclared in std::string first, since two character pointers cannot be added.
    auto gives = [](const char* name, const char* interface) {
        return std::string("<property name=\"") + name + "\" type=\"o\" access=\"read\">\n"
               "<annotation name=\"org.zl2650.Interface\" value=\"org.zl2650." + interface + "\"/>\n"
               "</property>\n";
    };
    // The names lack the org.zl2650. prefix, which both users of the list rely on: InterfaceBlock
    // adds it, and the walk strips it from what it meets. The members carry no indentation and no
    // closing interface tag, to match what InterfaceBlock returns.
    return {
        {"ISCPI_CALCulate_TRACe", kDeclared + gives("DATA", "ISCPI_CALCulate_TRACe_DATA")},
        {"ISCPI_CALCulate_TRACe_DATA", std::string(kDeclared) +
                                           "<property name=\"FDATa\" type=\"ad\" access=\"read\"/>\n"
                                           "<property name=\"FMEMory\" type=\"ad\" access=\"read\"/>\n"
                                           "<property name=\"SDATa\" type=\"ad\" access=\"read\"/>\n"
                                           "<property name=\"SMEMory\" type=\"ad\" access=\"read\"/>\n"},
        {"ISCPI_SYSTem_TEMPerature", std::string(kDeclared) +
                                         "<method name=\"get_SENSor\">\n"
                                         "<arg name=\"Idx\" type=\"i\" direction=\"in\"/>\n"
                                         "<arg name=\"value\" type=\"d\" direction=\"out\"/>\n"
                                         "</method>\n"},
        {"ISCPI_SYSTem_COMMunicate", kDeclared + gives("ECAL", "ISCPI_SYSTem_COMMunicate_ECAL")},
        {"ISCPI_SYSTem_COMMunicate_ECAL", kDeclared + gives("TEMPerature", "ISCPI_SYSTem_COMMunicate_ECAL_TEMPerature") +
                                              "<method name=\"get_IMPedance\">\n"
                                              "<arg name=\"ePt\" type=\"i\" direction=\"in\"/>\n"
                                              "<arg name=\"value\" type=\"s\" direction=\"out\"/>\n"
                                              "</method>\n"
                                              "<method name=\"put_IMPedance\">\n"
                                              "<arg name=\"ePt\" type=\"i\" direction=\"in\"/>\n"
                                              "<arg name=\"value\" type=\"s\" direction=\"in\"/>\n"
                                              "</method>\n"
                                              "<method name=\"THRU\">\n"
                                              "<arg name=\"ePt1\" type=\"i\" direction=\"in\"/>\n"
                                              "<arg name=\"ePt2\" type=\"i\" direction=\"in\"/>\n"
                                              "</method>\n"},
        {"ISCPI_SYSTem_COMMunicate_ECAL_TEMPerature",
         std::string(kDeclared) + "<property name=\"SENSor\" type=\"d\" access=\"read\"/>\n"},
        {"ISCPI_SENSe_CORRection_COLLect_ECAL",
         kDeclared + gives("ORIentation", "ISCPI_SENSe_CORRection_COLLect_ECAL_ORIentation") +
             gives("UTHRu", "ISCPI_SENSe_CORRection_COLLect_ECAL_UTHRu") +
             "<property name=\"INFormation\" type=\"s\" access=\"read\"/>\n"
             "<method name=\"get_PATH\">\n"
             "<arg name=\"Cpt\" type=\"i\" direction=\"in\"/>\n"
             "<arg name=\"value\" type=\"i\" direction=\"out\"/>\n"
             "</method>\n"
             "<method name=\"put_PATH\">\n"
             "<arg name=\"Cpt\" type=\"i\" direction=\"in\"/>\n"
             "<arg name=\"value\" type=\"i\" direction=\"in\"/>\n"
             "</method>\n"
             "<method name=\"SOLT1\">\n"
             "<arg name=\"value\" type=\"i\" direction=\"in\"/>\n"
             "</method>\n"
             "<method name=\"SOLT2\">\n"
             "<arg name=\"value\" type=\"ad\" direction=\"in\"/>\n"
             "</method>\n"
             "<property name=\"UCHar\" type=\"s\" access=\"readwrite\"/>\n"},
        {"ISCPI_SENSe_CORRection_COLLect_ECAL_ORIentation",
         std::string(kDeclared) + "<property name=\"STATe\" type=\"b\" access=\"readwrite\"/>\n"},
        {"ISCPI_SENSe_CORRection_COLLect_ECAL_UTHRu",
         std::string(kDeclared) + "<property name=\"STATe\" type=\"b\" access=\"readwrite\"/>\n"},
        {"IStateObserver", std::string(kDeclared) +
                               "<method name=\"Advise\">\n"
                               "<arg name=\"Sink\" type=\"o\" direction=\"in\"/>\n"
                               "</method>\n"
                               "<method name=\"Unadvise\"/>\n"},
        {"IStateObserverEvents", std::string(kDeclared) +
                                     "<method name=\"OnStateChange\">\n"
                                     "<arg name=\"State\" type=\"i\" direction=\"in\"/>\n"
                                     "</method>\n"},
    };
}

TEST(Introspection, TheFileListsTheInterfacesNoPathHandsOut)
{
    const std::string file(FindResource("AutomationInterfaces"));
    for (const auto& [name, members] : DeclaredOnlyInterfaces()) {
        SCOPED_TRACE(name);
        // The complete block is compared, so a member that is added, dropped or moved fails here.
        // An interface absent from the file gives an empty block, which cannot equal the expected
        // text either.
        EXPECT_EQ(InterfaceBlock(file, name), "<interface name=\"org.zl2650." + std::string(name) + "\">\n" + members);
    }
}

using ObjectIntrospection = AutomationTest;

TEST_F(ObjectIntrospection, ListsTheChildrenWithTheIndicesInRange)
{
    // The channel count sets the upper end of the index range, so with 2 the children CALCulate1
    // and CALCulate2 are listed and CALCulate3 is not. The bare keyword CALCulate is listed beside
    // them.
    channels->channelCount = 2;
    TAutoReply r = Request("SCPI", "org.freedesktop.DBus.Introspectable", "Introspect");
    ASSERT_TRUE(r.Ok());
    // This is a reference into r, not a copy, so the checks on xml have to come before r is
    // assigned the next reply.
    const std::string& xml = std::get<std::string>(r.value.Value);
    EXPECT_NE(xml.find("<interface name=\"org.zl2650.ISCPI\">"), std::string::npos);
    EXPECT_NE(xml.find("<interface name=\"org.freedesktop.DBus.Properties\">"), std::string::npos);
    for (const char* child : {"CALCulate", "CALCulate1", "CALCulate2", "SENSe2", "DISPlay", "IEEE4882", "SERVice"})
        EXPECT_NE(xml.find("<node name=\"" + std::string(child) + "\"/>"), std::string::npos) << child;
    EXPECT_EQ(xml.find("<node name=\"CALCulate3\"/>"), std::string::npos);

    r = Request("SCPI/CALCulate1/SELected", "org.freedesktop.DBus.Introspectable", "Introspect");
    ASSERT_TRUE(r.Ok());
    const std::string& selected = std::get<std::string>(r.value.Value);
    // Markers end at index 16 whatever the channel count, so the last valid index and the first
    // invalid one are both checked. The closing quote in the search text keeps a shorter name from
    // matching a longer one.
    EXPECT_NE(selected.find("<node name=\"MARKer16\"/>"), std::string::npos);
    EXPECT_EQ(selected.find("<node name=\"MARKer17\"/>"), std::string::npos);

    // An index out of range: the object does not exist for the call.
    ExpectError(Request("SCPI/CALCulate3", "org.freedesktop.DBus.Introspectable", "Introspect"),
                "org.zl2650.Error.SCPI201", "Channel index out of range");
}

// What a client reaches: from the root, every child an introspection lists
// (an indexed one as its keyword and with each index in range), again from
// each. The walk meets every interface of the tree and none that is only
// declared.
TEST_F(ObjectIntrospection, AWalkFromTheRootMeetsEveryNodeAndNoDeclaredInterface)
{
    channels->channelCount = 2;
    const std::string ours = "<interface name=\"org.zl2650.";
    const std::string child = "<node name=\"";
    std::set<std::string> met;
    // The empty path stands for the root. The list works as a stack, and no visited set is needed,
    // because each path pushed is one element longer than its parent's and the walk ends where
    // nodes list no children.
    std::vector<std::string> pending{""};
    int objects = 0;
    while (!pending.empty()) {
        // This must be a copy: pop_back destroys the element, while below is still needed for the
        // request, the messages and the child paths.
        const std::string below = pending.back();
        pending.pop_back();
        TAutoReply r = Request(below, "org.freedesktop.DBus.Introspectable", "Introspect");
        ASSERT_TRUE(r.Ok()) << below << ": " << r.errorName << " " << r.errorText;
        ++objects;
        const std::string& xml = std::get<std::string>(r.value.Value);
        // Just the first interface with our prefix is recorded for an object; the standard
        // org.freedesktop ones do not match. An object without one of ours stops the test, as the
        // name could not be cut out.
        const size_t at = xml.find(ours);
        ASSERT_NE(at, std::string::npos) << below;
        const size_t name = at + ours.size();
        met.insert(xml.substr(name, xml.find('"', name) - name));
        for (size_t p = xml.find(child); p != std::string::npos; p = xml.find(child, p + 1)) {
            const size_t start = p + child.size();
            const std::string element = xml.substr(start, xml.find('"', start) - start);
            // The root adds no separator, so its child SCPI is pending as "SCPI", and a child
            // CALCulate1 of that as "SCPI/CALCulate1".
            pending.push_back(below.empty() ? element : below + "/" + element);
        }
    }
    for (const auto& [declared, members] : DeclaredOnlyInterfaces())
        EXPECT_EQ(met.count(declared), 0u) << declared;
    // Set equality works in both directions: it fails for a node's interface that no path reached
    // and for one met that the table does not have. Objects sharing an interface, such as
    // CALCulate1 and CALCulate2, count once.
    std::set<std::string> tree;
    for (const TNodeDef& node : AutomationTable().Nodes())
        if (!node.DeclaredOnly)
            tree.insert(node.Interface);
    EXPECT_EQ(met, tree);
    // Each of the two channels, the plain keywords and every index below.
    EXPECT_GT(objects, static_cast<int>(tree.size()));
}

} // namespace
} // namespace zl::test
