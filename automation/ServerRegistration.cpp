#include "automation/ServerRegistration.h"

#include "automation/AutomationServer.h"
#include "automation/NameMatch.h"
#include "platform/AtomicFile.h"
#include "platform/Folders.h"
#include "platform/ResourceTable.h"

#include <stdexcept>

namespace zl {

TAutomationSwitches ParseAutomationSwitches(std::span<const std::string> args)
{
    TAutomationSwitches switches;
    for (const std::string& arg : args) {
        if (arg.size() < 2 || (arg[0] != '-' && arg[0] != '/'))
            continue;
        const std::string_view word = std::string_view(arg).substr(1);
        switches.RegServer |= SameName(word, "REGSERVER");
        switches.UnregServer |= SameName(word, "UNREGSERVER");
        switches.Automation |= SameName(word, "AUTOMATION");
        switches.Embedding |= SameName(word, "EMBEDDING");
    }
    return switches;
}

std::string ServiceFilePath()
{
    return UserDataHome() + "dbus-1/services/" + std::string(TAutomationServer::kBusName) + ".service";
}

std::string InterfaceFilePath()
{
    return UserDataHome() + "dbus-1/interfaces/" + std::string(TAutomationServer::kBusName) + ".xml";
}

std::optional<std::string> ServiceFileText(const std::string& executable)
{
    if (executable.empty())
        return std::nullopt;
    // Two layers read the line: the key file turns "\\" into one backslash
    // (and refuses other escapes it does not know), then a shell-like parser
    // splits it, where double quotes keep every character but '"' and '\',
    // which a backslash escapes.
    std::string quoted = "\"";
    for (char c : executable) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return std::nullopt;
        if (c == '"' || c == '\\')
            quoted += "\\\\"; // the shell's backslash, escaped for the key file
        if (c == '\\')
            quoted += "\\\\";
        else
            quoted += c;
    }
    quoted += "\"";
    return "[D-BUS Service]\nName=" + std::string(TAutomationServer::kBusName) + "\nExec=" + quoted +
           " -Automation\n";
}

namespace {

// Writes `text` to `path` unless it holds exactly that already.
bool WriteIfDifferent(const std::string& path, std::string_view text)
{
    if (FileExists(path) && ReadFileBytes(path) == text)
        return false;
    const size_t slash = path.rfind('/');
    MakeFolders(path.substr(0, slash));
    WriteFileAtomic(path, text);
    return true;
}

} // namespace

bool RegisterServer(const std::string& executable)
{
    const std::optional<std::string> text = ServiceFileText(executable);
    if (!text)
        throw std::invalid_argument("The program's path cannot stand in a service file: " + executable);
    const bool interfaces = WriteIfDifferent(InterfaceFilePath(), FindResource("AutomationInterfaces"));
    return WriteIfDifferent(ServiceFilePath(), *text) || interfaces;
}

bool UnregisterServer()
{
    bool changed = false;
    for (const std::string& path : {ServiceFilePath(), InterfaceFilePath()})
        if (PathExists(path)) {
            RemoveFile(path);
            changed = true;
        }
    return changed;
}

} // namespace zl
