#include "automation/AutomationTable.h"

namespace zl {

// The source power nodes. Their members are declared with their types; the
// bodies come with the power commands.
void AddSourceNodes(TNodeTable& t)
{
    using enum TAutoType;
    using enum TSuffixRule;

    t.Node("SOURce").Child("POWer");
    t.Node("SOURce:POWer")
        .Property("CENTer", Double)
        .Child("LEVel")
        .Property("SPAN", Double)
        .Property("STARt", Double)
        .Property("STOP", Double)
        .Child("PORT", Port);
    t.Node("SOURce:POWer:LEVel").Child("IMMediate").Child("SLOPe");
    t.Node("SOURce:POWer:LEVel:IMMediate").Property("AMPLitude", Double);
    t.Node("SOURce:POWer:LEVel:SLOPe").Property("DATA", Double);
    t.Node("SOURce:POWer:PORT").Child("CORRection");
    t.Node("SOURce:POWer:PORT:CORRection").Property("STATe", Bool).Child("COLLect").Property("DATA", Numbers);
    t.Node("SOURce:POWer:PORT:CORRection:COLLect").Method("ACQuire");
}

} // namespace zl
