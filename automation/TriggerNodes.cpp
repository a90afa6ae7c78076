#include "automation/AutomationTable.h"

namespace zl {

// Initiate, trigger and RF output. Their members are declared with their
// types; the bodies come with the trigger commands.
void AddTriggerNodes(TNodeTable& t)
{
    using enum TAutoType;

    t.Node("INITiate").Property("CONTinuous", Bool).Method("IMMediate");
    t.Node("TRIGger").Child("SEQuence");
    // SINGle waits for the end of the sweep.
    t.Node("TRIGger:SEQuence").Property("SOURce", Text).Method("IMMediate").Method("SINGle").Deferred();
    t.Node("OUTPut").Property("STATe", Bool);
}

} // namespace zl
