#pragma once

#include <string>
#include <vector>

namespace zl {

// The start-up switches, each found as a case-sensitive part of one of the
// program's arguments ("-EnableService", "/DemoMode" count; the program's own
// path does not).
struct ModeFlags {
    bool service = false; // "EnableService"
    bool factory = false; // "FactoryMode", only without "EnableService"
    bool demo = false;    // "DemoMode"
    bool english = false; // "English"
};

ModeFlags ParseModeFlags(const std::vector<std::string>& arguments);

// Set once by the entry point before any application object exists.
void SetModeFlags(const ModeFlags& flags);
const ModeFlags& GetModeFlags();
bool IsServiceMode();
bool IsFactoryMode();

} // namespace zl
