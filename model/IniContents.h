#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace zl {

class TFastIni;

// What a settings file holds, judged before anything is taken from it.

// Throws FileKindError, "<file> <what>" ("... is not a limit table", in
// either language), unless the store holds one of `sections`, those its kind
// of file is written with: a file of another kind, or no settings file at
// all, is refused whole.
void RequireFileKind(const TFastIni& ini, std::initializer_list<std::string_view> sections,
                     const std::string& english, const std::string& russian);

} // namespace zl
