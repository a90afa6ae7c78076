#pragma once

#include <string>
#include <string_view>
#include <vector>

// Where the program finds and keeps its files. Every folder text ends in '/'.
namespace zl {

// Folder of the running executable: read-only files that come with the
// program (boot image, logo) are looked up here only.
std::string ExecutableFolder();

// Full path of the running executable (empty when it cannot be read).
std::string ExecutablePath();

// The user's data home: $XDG_DATA_HOME, else ~/.local/share.
std::string UserDataHome();

// File name of the running executable without folder and extension.
std::string ExecutableBaseName();

// The data folder: $ZL2650_HOME when set, else the executable's folder when
// writable, else $XDG_DATA_HOME/zl2650 (default ~/.local/share/zl2650).
// Created when missing.
std::string DataFolder();

// A named folder inside the data folder ("State", "CSV", ...). The folder
// "Touchstone" is matched without regard to letter case. With `create` the
// folder is made when missing.
std::string DataSubfolder(std::string_view name, bool create);

// The named folder inside the data folder for a file about to be written
// there, made when missing. One that cannot be made throws FileError
// naming the folder and the cause: "Cannot create folder (Read-only file
// system): <data folder>/Image".
std::string DataSubfolderForWriting(std::string_view name);

// A name "has a folder" when it contains '/'.
bool HasFolder(std::string_view name);

// Per-user and machine-wide settings files standing in for the registry.
std::string UserRegistryPath();
std::string MachineRegistryPath();

// The folders the program writes its own files in: the data folder, its
// folders, and those of the settings files, whether they are there or not.
std::vector<std::string> ProgramWrittenFolders();

// Private per-user runtime folder (mode 0700) for lock files; created.
// Empty when it exists but is not ours.
std::string RuntimeFolder();

// Creates a folder and its parents; true when it exists afterwards.
bool MakeFolders(const std::string& path, unsigned mode = 0755);

bool FileExists(const std::string& path);
// Anything at that path (a file, a folder, ...).
bool PathExists(const std::string& path);

} // namespace zl
