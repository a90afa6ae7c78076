/*
 * Builds the texts of file failures in English and Russian and shortens overlong paths in them. A
 * FileError finds its Russian reason by prefix, joins reason and path in each language, and its
 * base class picks the text for what() at construction. NamingFile works backwards: it strips the
 * path from both finished texts, so it depends on the exact ending the constructors give them.
 */
#include "platform/Errors.h"

#include "platform/TextLanguage.h"
#include "platform/Utf8.h"

#include <string_view>

namespace zl {

namespace {

struct ReasonTwin {
    std::string_view english, russian;
};

// Every reason the file layer words; a cause in brackets may follow it.
constexpr ReasonTwin kReasons[] = {
    {"Cannot write file", "Не удаётся записать файл"},
    {"Cannot create file", "Не удаётся создать файл"},
    {"Cannot flush file", "Не удаётся сбросить файл на диск"},
    {"Cannot close file", "Не удаётся закрыть файл"},
    {"Cannot replace file", "Не удаётся заменить файл"},
    {"Cannot open file", "Не удаётся открыть файл"},
    {"Cannot read file", "Не удаётся прочитать файл"},
    {"Cannot delete file", "Не удаётся удалить файл"},
    {"Cannot create folder", "Не удаётся создать папку"},
    {"Cannot create a file in the folder", "Не удаётся создать файл в папке"},
    {"Not a file", "Это не файл"},
};

std::string RussianReason(const std::string& reason)
{
    const std::string_view text(reason);
    for (const ReasonTwin& twin : kReasons) {
        if (!text.starts_with(twin.english))
            continue;
        // The rest must be empty or a bracketed cause: "Cannot open file (Permission denied)" is
        // translated with its bracket kept, while "Cannot open files" would pass through as it is.
        const std::string_view cause = text.substr(twin.english.size());
        if (cause.empty() || cause.starts_with(" ("))
            return std::string(twin.russian).append(cause);
    }
    return reason;
}

// A path of a megabyte (a name sent over the bus) would fill a box or a
// reply: past this many characters it is told by its start and its end.
constexpr size_t kShownPathCharacters = 512;
// 256 at the head, 1 for the ellipsis and 255 at the tail make 512.
constexpr size_t kShownHead = kShownPathCharacters / 2;
constexpr size_t kShownTail = kShownPathCharacters - kShownHead - 1;

} // namespace

std::string ShownPath(const std::string& path)
{
    // UTF-8 never has more characters than bytes, so a path this short needs no counting.
    if (path.size() <= kShownPathCharacters)
        return path;
    const size_t length = Utf8Length(path);
    if (length <= kShownPathCharacters)
        return path;
    // For 1000 characters the tail starts at character 745.
    return Utf8Left(path, kShownHead) + "\u2026" + path.substr(Utf8Offset(path, length - kShownTail));
}

BilingualError::BilingualError(const std::string& english, const std::string& russian)
    : std::runtime_error(PlatformTextsEnglish() ? english : russian), english_(english)
{
}

FileError::FileError(const std::string& path, const std::string& reason)
    : FileError(path, reason, RussianReason(reason))
{
}

FileError::FileError(const std::string& path, const std::string& english, const std::string& russian)
    : FileError(Worded{}, path, english + ": " + ShownPath(path), russian + ": " + ShownPath(path))
{
}

FileError NamingFile(const FileError& e, const std::string& path)
{
    if (e.path() == path)
        return e;
    const std::string folderTail = ": " + ShownPath(e.path());
    auto reason = [&folderTail](std::string text) {
        // A text that ends otherwise is kept whole as the reason.
        if (text.ends_with(folderTail))
            text.resize(text.size() - folderTail.size());
        return text;
    };
    return FileError(path, reason(e.English()), reason(e.what()));
}

} // namespace zl
