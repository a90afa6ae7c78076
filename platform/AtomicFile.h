#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zl {

// Every file the program writes goes through here: the bytes go to a
// temporary file in the same folder, are flushed, and the temporary file is
// renamed over the target. A failure throws FileError and leaves the old
// file as it was.
void WriteFileAtomic(const std::string& path, std::string_view bytes);

// Whole file as bytes. Throws FileError when it cannot be opened or read.
std::string ReadFileBytes(const std::string& path);

// The bytes of a regular file of at most `maxBytes`, for files that come
// from outside. Past the bound it throws FileTooLargeError before reading;
// anything but a regular file (a FIFO never blocks it), or a file that
// cannot be opened or read, throws FileError.
std::string ReadBoundedFile(const std::string& path, size_t maxBytes);

// As ReadBoundedFile, with nothing instead of an error, for files that a
// state file names.
std::optional<std::string> ReadRegularFile(const std::string& path, size_t maxBytes);

// Removes a file; a missing file is not an error. Throws FileError otherwise.
void RemoveFile(const std::string& path);

// Gives a file, folder or anything else a new name in the same file system,
// never replacing what has that name: false when something has it or the
// rename fails.
bool RenameNoReplace(const std::string& from, const std::string& to);

} // namespace zl
