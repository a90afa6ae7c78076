#include "automation/AutomationTable.h"

namespace zl {

// The display, colour and channel-window nodes. Their members are declared
// with their types; the bodies come with the display commands.
void AddDisplayNodes(TNodeTable& t)
{
    using enum TAutoType;
    using enum TSuffixRule;

    t.Node("DISPlay")
        .Property("SPLit", Int32)
        .Child("WINDow", Channel)
        .Property("ENABle", Bool)
        .Child("UPDate")
        .Property("FSIGn", Bool)
        .Child("COLor")
        .Property("IMAGe", Text);
    t.Node("DISPlay:COLor")
        .Property("BACK", Numbers)
        .Property("GRATicule", Numbers)
        .Method("RESet")
        .Child("TRACe", AnyTrace);
    t.Node("DISPlay:COLor:TRACe").Property("DATA", Numbers).Property("MEMory", Numbers);
    t.Node("DISPlay:UPDate").Method("IMMediate");

    t.Node("DISPlay:WINDow")
        .Method("ACTivate")
        .Property("SPLit", Int32)
        .Child("TRACe", Trace)
        .Child("Y")
        .Child("TITLe")
        .Child("X")
        .Child("ANNotation");
    t.Node("DISPlay:WINDow:TITLe").Property("DATA", Text).Property("STATe", Bool);
    t.Node("DISPlay:WINDow:X").Property("SPACing", Text);
    t.Node("DISPlay:WINDow:Y").Child("SCALe");
    t.Node("DISPlay:WINDow:Y:SCALe").Property("DIVisions", Int32);
    t.Node("DISPlay:WINDow:ANNotation").Child("MARKer");
    t.Node("DISPlay:WINDow:ANNotation:MARKer").Child("ALIGn").Child("SINGle");
    t.Node("DISPlay:WINDow:ANNotation:MARKer:ALIGn").Property("TYPE", Text);
    t.Node("DISPlay:WINDow:ANNotation:MARKer:SINGle").Property("STATe", Bool);

    t.Node("DISPlay:WINDow:TRACe").Child("Y").Property("STATe", Bool).Child("MEMory").Child("ANNotation");
    t.Node("DISPlay:WINDow:TRACe:Y").Child("SCALe");
    t.Node("DISPlay:WINDow:TRACe:Y:SCALe")
        .Method("AUTO")
        .Property("PDIVision", Double)
        .Property("RLEVel", Double)
        .Property("RPOSition", Int32);
    t.Node("DISPlay:WINDow:TRACe:MEMory").Property("STATe", Bool);
    t.Node("DISPlay:WINDow:TRACe:ANNotation").Child("MARKer");
    t.Node("DISPlay:WINDow:TRACe:ANNotation:MARKer").Child("POSition");
    t.Node("DISPlay:WINDow:TRACe:ANNotation:MARKer:POSition").Property("X", Double).Property("Y", Double);
}

} // namespace zl
