#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zl {

// Number of code points in a UTF-8 text (a malformed byte counts as one).
size_t Utf8Length(std::string_view text);

// The first `count` code points of a UTF-8 text; never splits a character.
std::string Utf8Left(std::string_view text, size_t count);

// Byte offset of code point `index` (the text's size when past the end).
size_t Utf8Offset(std::string_view text, size_t index);

} // namespace zl
