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

// A path as a message tells it: whole up to 512 characters, a longer one by
// its first 256 and last 255 around "…".
std::string ShownPath(const std::string& path);

// A failure worded for people in both languages: what() speaks the
// interface's language as it was at the throw, for the window's boxes;
// English() is for automation clients, which read every error in English.
class BilingualError : public std::runtime_error {
public:
    BilingualError(const std::string& english, const std::string& russian);
    const char* English() const noexcept { return english_.what(); }

private:
    // A copy shares the text and cannot throw, as an exception's must not.
    std::runtime_error english_;
};

// A file that could not be opened, read or written; the message is the
// reason, ": " and the path as ShownPath tells it.
class FileError : public BilingualError {
public:
    // A reason of the file layer ("Cannot write file (Permission denied)")
    // takes its Russian twin, the system's cause in brackets kept as the
    // system gives it; any other reason stands in both languages.
    FileError(const std::string& path, const std::string& reason);
    // A reason worded in both languages.
    FileError(const std::string& path, const std::string& english, const std::string& russian);
    const std::string& path() const noexcept { return path_; }

protected:
    // For a message worded whole, the path in it.
    struct Worded {};
    FileError(Worded, const std::string& path, const std::string& english, const std::string& russian)
        : BilingualError(english, russian), path_(path) {}

private:
    std::string path_;
};

// `e` told of the file at `path` it befell: one of the file's folder (that
// cannot be made, or takes no new file) names the file in the folder's
// place, with the same reason. Where no one chose the file (a save at exit)
// the folder alone does not say what was lost.
FileError NamingFile(const FileError& e, const std::string& path);

// A file that holds nothing of the kind it was to be loaded as (another
// kind of file, or no settings file at all), refused before anything changed.
class FileKindError : public FileError {
public:
    // The words follow the path: "is not a limit table".
    FileKindError(const std::string& path, const std::string& english, const std::string& russian)
        : FileError(Worded{}, path, ShownPath(path) + " " + english, ShownPath(path) + " " + russian) {}
};

// A file larger than its reader takes, refused before a byte of it is read.
class FileTooLargeError : public FileError {
public:
    using FileError::FileError;
};

} // namespace zl
