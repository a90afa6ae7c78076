#include "model/IniContents.h"

#include "model/FastIni.h"
#include "platform/Errors.h"

#include <algorithm>

namespace zl {

void RequireFileKind(const TFastIni& ini, std::initializer_list<std::string_view> sections, const std::string& what)
{
    for (std::string_view section : sections)
        if (ini.HasSection(section))
            return;
    throw FileKindError(ini.FileName(), what);
}

int HeldRowCount(const TCustomIniFile& ini, const std::string& section, int count, int bound,
                 std::initializer_list<std::string_view> names)
{
    // A stored value never holds a line break, so this default is never read.
    static const std::string absent(1, '\n');
    std::string key;
    for (int row = std::min(count, bound) - 1; row >= 0; --row) {
        const std::string index = std::to_string(row);
        for (std::string_view name : names) {
            key.assign(name).append(index);
            if (ini.ReadString(section, key, absent) != absent)
                return row + 1;
        }
    }
    return 0;
}

} // namespace zl
