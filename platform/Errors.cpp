#include "platform/Errors.h"

#include "platform/TextLanguage.h"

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
        const std::string_view cause = text.substr(twin.english.size());
        if (cause.empty() || cause.starts_with(" ("))
            return std::string(twin.russian).append(cause);
    }
    return reason;
}

} // namespace

BilingualError::BilingualError(const std::string& english, const std::string& russian)
    : std::runtime_error(PlatformTextsEnglish() ? english : russian), english_(english)
{
}

FileError::FileError(const std::string& path, const std::string& reason)
    : FileError(path, reason, RussianReason(reason))
{
}

FileError::FileError(const std::string& path, const std::string& english, const std::string& russian)
    : FileError(Worded{}, path, english + ": " + path, russian + ": " + path)
{
}

} // namespace zl
