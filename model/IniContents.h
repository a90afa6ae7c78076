#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace zl {

class TCustomIniFile;
class TFastIni;

// What a settings file holds, judged before anything is taken from it.

// Throws FileKindError, "<file> <what>" ("... is not a limit table"), unless
// the store holds one of `sections`, those its kind of file is written with:
// a file of another kind, or no settings file at all, is refused whole.
void RequireFileKind(const TFastIni& ini, std::initializer_list<std::string_view> sections, const std::string& what);

// The rows a table kept as keys holds (each key a name and the row's index
// from 0, "BegArgument0"): its count as read, held to `bound` and then to
// one past the last row of which the section has a key, so a damaged count
// makes no rows the file does not hold. Rows before that one without keys
// of their own are the table's to fill with defaults.
int HeldRowCount(const TCustomIniFile& ini, const std::string& section, int count, int bound,
                 std::initializer_list<std::string_view> names);

} // namespace zl
