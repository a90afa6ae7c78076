#pragma once

#include <string>
#include <string_view>

namespace zl {

// File names from the bus are outside input: they are taken relative to the
// data folder (never the process's current folder) and must stay inside it.
// An empty name, a control character (below 0x20, or 0x7F), a ".."
// component, an absolute name outside the data folder, or a path that leads
// outside through a symbolic link throws AbortError 257 "File name error"
// before anything is read, written, created or deleted.

// The name to hand to a file operation that completes a bare name with its
// own `folder` (in the data folder) and `extension`: a bare name unchanged,
// a name in the operation's own folder as its bare name (so the operation
// makes that folder as it does for a bare name), "Sub/x.cfg" as that path in
// the data folder, an absolute name elsewhere inside as given; a first folder
// "Touchstone" in any letter case is that folder as spelled on disk. The
// check is made on the name as the operation will complete it; a name ending
// in '/' or in "/." or "." alone, or naming a folder, names no file and is
// refused as well.
std::string BusOperationFile(const std::string& name, std::string_view folder, std::string_view extension);

// The same for an operation that reads the file: something other than a
// regular file at the completed name (a folder, a FIFO, a device) is refused
// with 257 as well, without opening it. A missing file passes.
std::string BusFileToRead(const std::string& name, std::string_view folder, std::string_view extension);

// The path in the data folder for the plain file-system members (copy,
// delete, make folder), which add no folder or extension.
std::string BusDataPath(const std::string& name);

} // namespace zl
