#pragma once

#include <optional>
#include <span>
#include <string>

namespace zl {

// The switches of the automation server, each an argument of its own made
// of '-' or '/' and the word in any letter case ("-RegServer", "/automation").
struct TAutomationSwitches {
    bool RegServer = false;   // register, then end
    bool UnregServer = false; // unregister, then end
    bool Automation = false;  // started by the bus for a client
    bool Embedding = false;
};
TAutomationSwitches ParseAutomationSwitches(std::span<const std::string> args);

// The activation file that lets the session bus start the program for a
// client: $XDG_DATA_HOME/dbus-1/services/org.zl2650.Application.service.
std::string ServiceFilePath();
// The interfaces beside it: $XDG_DATA_HOME/dbus-1/interfaces/org.zl2650.Application.xml.
std::string InterfaceFilePath();

// The activation file's text for the executable: its path quoted for the
// bus's command-line parser, then -Automation. Nothing when the path holds a
// line break or another control character, which no service file can carry.
std::optional<std::string> ServiceFileText(const std::string& executable);

// Registration writes the activation file and the interfaces (the text the
// program carries) when they differ from what is there; unregistration
// removes both. Each returns whether a file changed, after which the bus
// must reload its configuration. Registration throws FileError when a file
// cannot be written and std::invalid_argument for a path that cannot be
// written in the activation file.
bool RegisterServer(const std::string& executable);
bool UnregisterServer();

} // namespace zl
