// Writes the introspection text of the whole automation tree to the file
// named by the argument. The build target update_automation_interfaces runs
// it on the copy the program carries; review the difference before
// committing it.
#include "automation/AutomationServer.h"
#include "automation/AutomationTable.h"
#include "automation/Introspection.h"
#include "platform/AtomicFile.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <file>\n", argv[0]);
        return 2;
    }
    try {
        const std::string xml = zl::TreeXml(zl::AutomationTable(), zl::TAutomationServer::kRootPath);
        zl::WriteFileAtomic(argv[1], xml);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
