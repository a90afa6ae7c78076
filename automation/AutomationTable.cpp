/*
 * Fills one table branch by branch and links it once, after the last branch is in.
 */
#include "automation/AutomationTable.h"

namespace zl {

const TNodeTable& AutomationTable()
{
    // The lambda runs only on the first call; later callers get the same object, which lives until
    // program exit.
    static const TNodeTable table = [] {
        TNodeTable t;
        AddRootNodes(t);
        AddCalculateNodes(t);
        AddDisplayNodes(t);
        AddMemoryNodes(t);
        AddHardCopyNodes(t);
        AddTriggerNodes(t);
        AddSystemNodes(t);
        AddSenseNodes(t);
        AddSourceNodes(t);
        t.Link();
        return t;
    }();
    return table;
}

} // namespace zl
