#pragma once

#include <string>
#include <string_view>

namespace zl {

// File names from the bus are outside input: they are taken relative to the
// data folder (never the process's current folder) and must stay inside it.
// A ".." component, an absolute name outside the data folder, or a path that
// leads outside through a symbolic link throws AbortError 257 "File name
// error" before anything is read, written, created or deleted.

// The name to hand to a file operation that completes a bare name with its
// own `folder` (in the data folder) and `extension`: a bare name unchanged,
// "Sub/x.cfg" as that path in the data folder, an absolute name as given.
// The check is made on the name as the operation will complete it.
std::string BusOperationFile(const std::string& name, std::string_view folder, std::string_view extension);

// The path in the data folder for the plain file-system members (copy,
// delete, make folder), which add no folder or extension. An empty name is
// refused as well.
std::string BusDataPath(const std::string& name);

} // namespace zl
