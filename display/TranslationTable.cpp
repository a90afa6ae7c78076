/*
 * Reads translation table lines by cutting each at its equals sign and stripping the quoting from
 * both halves.
 */
#include "display/TranslationTable.h"

namespace zl {

std::string UnquoteTableSide(std::string_view side)
{
    // An unquoted side keeps its spaces and quotes.
    if (side.empty() || side.front() != '"')
        return std::string(side);
    std::string text;
    for (size_t i = 1; i < side.size(); ++i) {
        if (side[i] != '"') {
            text += side[i];
        } else if (i + 1 < side.size() && side[i + 1] == '"') {
            // `"a""b"x` gives `a"b`; without a closing quote the text runs to the end.
            text += '"';
            ++i;
        } else {
            break;
        }
    }
    return text;
}

bool ParseTranslationLine(std::string_view line, std::string& source, std::string& translation)
{
    size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return false;
    source = UnquoteTableSide(line.substr(0, eq));
    translation = UnquoteTableSide(line.substr(eq + 1));
    return true;
}

} // namespace zl
