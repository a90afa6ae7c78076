#include "automation/AutomationTable.h"

namespace zl {

// The mass-memory nodes. Their members are declared with their types; the
// bodies come with the file commands.
void AddMemoryNodes(TNodeTable& t)
{
    using enum TAutoType;

    t.Node("MMEMory")
        .Child("LOAD")
        .Child("STORe")
        .Method("COPY", nullptr, {{"Src", Text}, {"Dst", Text}})
        .Method("DELete", nullptr, {{"File", Text}})
        .Put("MDIRectory", Text);
    t.Node("MMEMory:LOAD")
        .Put("STATe", Text)
        .Child("CHANnel")
        .Put("LIMit", Text)
        .Put("PLOSs", Text, nullptr, {{"Pt", Int32}})
        .Put("RLIMit", Text)
        .Put("SEGMent", Text)
        .Put("CKIT", Text, nullptr, {{"Ck", Int32}});
    t.Node("MMEMory:LOAD:CHANnel").Put("STATe", Text);
    t.Node("MMEMory:STORe")
        .Put("STATe", Text)
        .Property("STYPe", Text)
        .Put("IMAGe", Text)
        .Child("CHANnel")
        .Put("LIMit", Text)
        .Put("RLIMit", Text)
        .Put("SEGMent", Text)
        .Put("FDATa", Text)
        .Child("SNP")
        .Put("CKIT", Text, nullptr, {{"Ck", Int32}})
        .Put("PLOSs", Text, nullptr, {{"Pt", Int32}});
    t.Node("MMEMory:STORe:CHANnel").Put("STATe", Text).Method("CLEar");
    t.Node("MMEMory:STORe:SNP").Put("DATA", Text).Property("FORMat", Text).Child("TYPE");
    t.Node("MMEMory:STORe:SNP:TYPE").Property("S1P", Int32).Property("S2P", Numbers);
}

} // namespace zl
