#pragma once

#include <stdexcept>
#include <string>

namespace zl {

// A request the user or an automation client got wrong. The GUI drops it
// silently; the automation bus turns it into an error reply carrying `code`.
class AbortError : public std::runtime_error {
public:
    AbortError(int code, const std::string& text) : std::runtime_error(text), code_(code) {}
    int code() const noexcept { return code_; }
    std::string text() const { return what(); }

private:
    int code_;
};

// A text that is not a number.
class ConvertError : public std::runtime_error {
public:
    explicit ConvertError(const std::string& text) : std::runtime_error(text) {}
};

// The message of a file failure: the reason, ": " and the path (one over
// 512 characters by its first 256 and last 255 around "…"). With the
// Russian interface a reason of the file layer ("Cannot write file
// (Permission denied)") takes its Russian twin, the system's cause in
// brackets kept as the system gives it; other reasons come worded already.
std::string FileFailureText(const std::string& path, const std::string& reason);

// A file that could not be opened, read or written; the message names the path.
class FileError : public std::runtime_error {
public:
    FileError(const std::string& path, const std::string& reason)
        : std::runtime_error(FileFailureText(path, reason)), path_(path) {}
    const std::string& path() const noexcept { return path_; }

protected:
    // For a message worded whole, the path in it.
    struct Worded {};
    FileError(Worded, const std::string& path, const std::string& message)
        : std::runtime_error(message), path_(path) {}

private:
    std::string path_;
};

// A file that holds nothing of the kind it was to be loaded as (another
// kind of file, or no settings file at all), refused before anything changed.
class FileKindError : public FileError {
public:
    // `what` follows the path: "is not a limit table".
    FileKindError(const std::string& path, const std::string& what) : FileError(Worded{}, path, path + " " + what) {}
};

// A file larger than its reader takes, refused before a byte of it is read.
class FileTooLargeError : public FileError {
public:
    using FileError::FileError;
};

} // namespace zl
