/*
 * Lets a settings file through once one expected section is found; an empty section list matches
 * nothing and so ends in FileKindError.
 */
#include "model/IniContents.h"

#include "model/FastIni.h"
#include "platform/Errors.h"

namespace zl {

void RequireFileKind(const TFastIni& ini, std::initializer_list<std::string_view> sections,
                     const std::string& english, const std::string& russian)
{
    for (std::string_view section : sections)
        if (ini.HasSection(section))
            return;
    throw FileKindError(ini.FileName(), english, russian);
}

} // namespace zl
