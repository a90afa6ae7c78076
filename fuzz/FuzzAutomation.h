#pragma once

// The whole program with its automation server, for the targets that call it.

#include "automation/AutomationServer.h"
#include "automation/AutomationTable.h"
#include "automation/MainFrmChannels.h"
#include "fuzz/FuzzProgram.h"
#include "ui/MainFrm.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string_view>

namespace zl::fuzz {

struct AutomationProgram : Program {
    TAutomationServer server{AutomationTable()};
    std::unique_ptr<TMainFrmChannels> channels;
    AutomationProgram()
    {
        channels = std::make_unique<TMainFrmChannels>(*MainFrm);
        server.SetChannels(channels.get());
    }
};

// The date and time members set the computer's clock (a fuzzer may run as
// root), so no request that names them anywhere is served.
inline bool NamesTheClock(std::string_view text)
{
    auto names = [text](std::string_view word) {
        return std::search(text.begin(), text.end(), word.begin(), word.end(), [](char a, char b) {
                   return std::toupper(static_cast<unsigned char>(a)) == b;
               }) != text.end();
    };
    return names("DATE") || names("TIME");
}

} // namespace zl::fuzz
