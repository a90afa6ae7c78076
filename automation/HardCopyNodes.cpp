#include "automation/AutomationTable.h"

namespace zl {

// Hard copy and the IEEE 488.2 common commands. Their members are declared
// with their types; the bodies come with the printing commands.
void AddHardCopyNodes(TNodeTable& t)
{
    using enum TAutoType;

    t.Node("HCOPy")
        .Method("ABORt")
        .Property("IMAGe", Text)
        .Method("IMMediate")
        .Property("PAINt", Text)
        .Child("DATE");
    t.Node("HCOPy:DATE").Property("STAMp", Bool);
    t.Node("IEEE4882").Get("IDN", Text).Method("RST").Method("TRG").Method("WAI").Method("CLS");
}

} // namespace zl
