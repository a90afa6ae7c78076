#include "model/ModeFlags.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    zl::SetModeFlags(zl::ParseModeFlags(arguments));
    const zl::ModeFlags& flags = zl::GetModeFlags();
    std::printf("Quorix ZL2650%s%s%s%s\n", flags.service ? " [service]" : "", flags.factory ? " [factory]" : "",
                flags.demo ? " [demo]" : "", flags.english ? " [English]" : "");
    std::printf("The main window is not built yet.\n");
    return 0;
}
