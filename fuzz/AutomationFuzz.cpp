// Automation requests served by the whole program: an object path, a
// member (or "get"/"set" and a property) and arguments, one a line.
#include "fuzz/FuzzAutomation.h"
#include "fuzz/FuzzSupport.h"
#include "platform/NumberText.h"

#include <sstream>

using namespace zl;

namespace {

// Gives an argument line the first type that fits: exactly true or false becomes a bool, text that
// parses as a number becomes a double, and the rest stays a string. So "1000" arrives as 1000.0,
// while "True" is no bool.
TAutoValue ValueOf(const std::string& text)
{
    if (text == "true" || text == "false")
        return text == "true";
    if (const std::optional<double> number = TryParseFloat(text))
        return *number;
    return text;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::SeedsOrFuzz([](const std::string& folder) {
        const char* seeds[] = {
            "SCPI/SENSe1/FREQuency\nget\nSTARt",
            "SCPI/SENSe1/FREQuency\nset\nSTOP\n1000",
            "SCPI/SENSe2/SWEep\nset\nPOINts\n1601",
            "SCPI/CALCulate1/SELected/MARKer2\nset\nSTATe\ntrue",
            "SCPI/CALCulate1/PARameter1\nset\nDEFine\nS21",
            "SCPI/DISPlay/WINDow1/TRACe1/Y/SCALe\nAUTO",
            "SCPI/SENSe1/SEGMent\nset\nDATA\n5\n0\n0\n0\n0\n0\n1\n1\n100\n200\n11",
            "SCPI/TRIGger/SEQuence\nSINGle",
        };
        int n = 0;
        for (const char* seed : seeds)
            fuzz::WriteBytes(folder + "request" + std::to_string(n++) + ".txt", seed);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built at the first input and kept for the run, so settings changed by one request are still
    // there for the next.
    static fuzz::AutomationProgram program;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    std::string below, member, line;
    std::getline(in, below);
    std::getline(in, member);
    if (fuzz::NamesTheClock(text))
        return 0;
    // An input with fewer than two lines leaves the member, or the path below the root too, empty,
    // and is still served.
    TBusRequest request{std::string(TAutomationServer::kRootPath) + "/" + below, "", member, {}};
    if (member == "get" || member == "set") {
        request.Interface = "org.freedesktop.DBus.Properties";
        request.Member = member == "get" ? "Get" : "Set";
        std::getline(in, line);
        // Get and Set take an interface name before the property name; it is left empty here. The
        // lines "set", "STOP", "1000" become Set with the arguments "", "STOP" and 1000.0.
        request.Args = {std::string(), line};
    }
    while (std::getline(in, line))
        request.Args.push_back(ValueOf(line));
    program.server.Handle(request, [](TAutoReply) {});
    // Gives work that the request left on the loop a chance to run before Forget drops the
    // records.
    program.loop.PumpFor(50);
    program.Forget();
    return 0;
}
