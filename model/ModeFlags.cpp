/*
 * Turns program arguments into start-up switches and keeps one process-wide copy. ParseModeFlags
 * only returns its result; the getters show the defaults, all false, until SetModeFlags stores it.
 */
#include "model/ModeFlags.h"

namespace zl {

namespace {
ModeFlags g_flags;

bool AnyContains(const std::vector<std::string>& arguments, const char* word)
{
    for (const auto& argument : arguments)
        if (argument.find(word) != std::string::npos)
            return true;
    return false;
}
} // namespace

ModeFlags ParseModeFlags(const std::vector<std::string>& arguments)
{
    ModeFlags flags;
    flags.service = AnyContains(arguments, "EnableService");
    // Needs flags.service set first: "-EnableService -FactoryMode" gives service mode alone.
    flags.factory = !flags.service && AnyContains(arguments, "FactoryMode");
    flags.demo = AnyContains(arguments, "DemoMode");
    flags.english = AnyContains(arguments, "English");
    return flags;
}

void SetModeFlags(const ModeFlags& flags) { g_flags = flags; }
const ModeFlags& GetModeFlags() { return g_flags; }
bool IsServiceMode() { return g_flags.service; }
bool IsFactoryMode() { return g_flags.factory; }

} // namespace zl
