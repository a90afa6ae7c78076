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

// A file that could not be opened, read or written; the message names the path.
class FileError : public std::runtime_error {
public:
    FileError(const std::string& path, const std::string& reason)
        : std::runtime_error(reason + ": " + path), path_(path) {}
    const std::string& path() const noexcept { return path_; }

private:
    std::string path_;
};

// A file larger than its reader takes, refused before a byte of it is read.
class FileTooLargeError : public FileError {
public:
    using FileError::FileError;
};

} // namespace zl
