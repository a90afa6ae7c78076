#include "automation/AutomationTable.h"

namespace zl {

namespace {

// The eight members of a status register node in the order of
// STATus:OPERation.
void AddOperationRegisters(TNodeBuilder node)
{
    using enum TAutoType;
    node.Get("CONDition", Int32)
        .Property("ENABle", Int32)
        .Get("EVENt", Int32)
        .Property("NTRansition", Int32)
        .Property("PTRansition", Int32);
}

// The same eight in the order of the limit nodes, EVENt last.
void AddLimitRegisters(TNodeBuilder node)
{
    using enum TAutoType;
    node.Get("CONDition", Int32)
        .Property("ENABle", Int32)
        .Property("NTRansition", Int32)
        .Property("PTRansition", Int32)
        .Get("EVENt", Int32);
}

} // namespace

// System, status and service nodes. Their members are declared with their
// types; the bodies come with the system commands.
void AddSystemNodes(TNodeTable& t)
{
    using enum TAutoType;
    using enum TSuffixRule;

    t.Node("SYSTem")
        .Method("PRESet")
        .Method("LOCal")
        .Method("REMote")
        .Method("RWLock")
        .Child("BEEPer")
        .Child("CORRection")
        .Property("DATE", Numbers)
        .Property("TIME", Numbers);
    t.Node("SYSTem:BEEPer").Child("COMPlete").Child("WARNing");
    t.Node("SYSTem:BEEPer:COMPlete").Method("IMMediate").Property("STATe", Bool);
    t.Node("SYSTem:BEEPer:WARNing").Method("IMMediate").Property("STATe", Bool);
    t.Node("SYSTem:CORRection").Property("STATe", Bool);

    t.Node("STATus").Method("PRESet").Child("OPERation").Child("QUEStionable");
    AddOperationRegisters(t.Node("STATus:OPERation"));
    TNodeBuilder questionable = t.Node("STATus:QUEStionable");
    AddOperationRegisters(questionable);
    questionable.Child("LIMit").Child("RLIMit");
    for (const char* line : {"STATus:QUEStionable:LIMit", "STATus:QUEStionable:RLIMit"}) {
        TNodeBuilder node = t.Node(line);
        AddLimitRegisters(node);
        node.Child("CHANnel", AnyChannel);
        AddOperationRegisters(t.Node(std::string(line) + ":CHANnel"));
    }

    t.Node("SERVice").Child("CHANnel", ServiceChannel).Child("PORT").Child("SWEep");
    t.Node("SERVice:CHANnel").Child("TRACe").Get("ACTive", Int32).Get("COUNt", Int32);
    t.Node("SERVice:CHANnel:TRACe").Get("ACTive", Int32).Get("COUNt", Int32);
    t.Node("SERVice:PORT").Get("COUNt", Int32);
    t.Node("SERVice:SWEep").Child("FREQuency").Get("POINts", Int32);
    t.Node("SERVice:SWEep:FREQuency").Get("MAXimum", Double).Get("MINimum", Double);

    // Declared only: no getter hands them out.
    t.DeclaredNode("SYSTem:TEMPerature").Get("SENSor", Double, nullptr, {{"Idx", Int32}});
    t.DeclaredNode("SYSTem:COMMunicate").Child("ECAL");
    t.DeclaredNode("SYSTem:COMMunicate:ECAL")
        .Child("TEMPerature")
        .Property("IMPedance", Text, {{"ePt", Int32}})
        .Method("THRU", nullptr, {{"ePt1", Int32}, {"ePt2", Int32}});
    t.DeclaredNode("SYSTem:COMMunicate:ECAL:TEMPerature").Get("SENSor", Double);
}

} // namespace zl
