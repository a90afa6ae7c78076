#include "automation/Introspection.h"
#include "platform/ResourceTable.h"
#include "tests/automation/AutomationFixture.h"

namespace zl::test {
namespace {

// The published interfaces: any change of the tree shows here and in the
// review of the regenerated file.
TEST(Introspection, TheCarriedTreeIsTheTableOfTheProgram)
{
    const std::string xml = TreeXml(AutomationTable(), TAutomationServer::kRootPath);
    EXPECT_TRUE(xml == FindResource("AutomationInterfaces"))
        << "resources/dbus/org.zl2650.Application.xml is out of date: build update_automation_interfaces";
}

TEST(Introspection, InterfacesMapMembersOntoPropertiesAndMethods)
{
    const TNodeTable& table = AutomationTable();
    EXPECT_EQ(InterfaceXml(table, table.Find("SENSe:SWEep:POINt"), 0),
              "<interface name=\"org.zl2650.ISCPI_SENSe_SWEep_POINt\">\n"
              "  <property name=\"TIME\" type=\"d\" access=\"readwrite\"/>\n"
              "</interface>\n");
    EXPECT_EQ(InterfaceXml(table, table.Find("SENSe:SWEep:TIME"), 0),
              "<interface name=\"org.zl2650.ISCPI_SENSe_SWEep_TIME\"/>\n");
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
    const std::string trigger = InterfaceXml(table, table.Find("TRIGger:SEQuence"), 0);
    EXPECT_NE(trigger.find("  <method name=\"SINGle\">\n"
                           "    <annotation name=\"org.zl2650.DelayedReply\" value=\"true\"/>\n"
                           "  </method>\n"),
              std::string::npos)
        << trigger;
}

using ObjectIntrospection = AutomationTest;

TEST_F(ObjectIntrospection, ListsTheChildrenWithTheIndicesInRange)
{
    channels->channelCount = 2;
    TAutoReply r = Request("SCPI", "org.freedesktop.DBus.Introspectable", "Introspect");
    ASSERT_TRUE(r.Ok());
    const std::string& xml = std::get<std::string>(r.value.Value);
    EXPECT_NE(xml.find("<interface name=\"org.zl2650.ISCPI\">"), std::string::npos);
    EXPECT_NE(xml.find("<interface name=\"org.freedesktop.DBus.Properties\">"), std::string::npos);
    for (const char* child : {"CALCulate", "CALCulate1", "CALCulate2", "SENSe2", "DISPlay", "IEEE4882", "SERVice"})
        EXPECT_NE(xml.find("<node name=\"" + std::string(child) + "\"/>"), std::string::npos) << child;
    EXPECT_EQ(xml.find("<node name=\"CALCulate3\"/>"), std::string::npos);

    r = Request("SCPI/CALCulate1/SELected", "org.freedesktop.DBus.Introspectable", "Introspect");
    ASSERT_TRUE(r.Ok());
    const std::string& selected = std::get<std::string>(r.value.Value);
    EXPECT_NE(selected.find("<node name=\"MARKer16\"/>"), std::string::npos);
    EXPECT_EQ(selected.find("<node name=\"MARKer17\"/>"), std::string::npos);

    // An index out of range: the object does not exist for the call.
    ExpectError(Request("SCPI/CALCulate3", "org.freedesktop.DBus.Introspectable", "Introspect"),
                "org.zl2650.Error.SCPI201", "Channel index out of range");
}

} // namespace
} // namespace zl::test
