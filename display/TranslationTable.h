#pragma once

#include <string>
#include <string_view>

namespace zl {

// One side of a translation table line. A side that begins with '"' gives
// the text up to its closing quote, a doubled quote inside standing for one
// (whatever follows the closing quote is dropped); any other side is taken
// as it stands.
std::string UnquoteTableSide(std::string_view side);

// A table line `"source"="translation"`, cut at its first '='. False (and
// the outputs untouched) for a line without '='.
bool ParseTranslationLine(std::string_view line, std::string& source, std::string& translation);

} // namespace zl
