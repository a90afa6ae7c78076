#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zl {

// One value set in the text of an INI file that other programs and people
// edit too: the bytes [from, to) give way to `bytes`, and every other byte
// of the file stays as it is.
struct IniSplice {
    size_t from = 0;
    size_t to = 0;
    std::string bytes;
    // The value the store reads for the key in the text as it was.
    std::optional<std::string_view> held;
};

// The change that makes the settings store read `value` for the key, as the
// store reads the text: in the last section of the name, the last line of
// the key has its value replaced. Where the section has no such line, a new
// one follows the section's last named line (its header where it has none);
// where there is no such section, it is added at the end, after a line
// break where the text does not end in one. A new line takes the break of
// the line it follows, a new section the text's first; CR LF where the text
// has none. A line break in the name or value becomes a space, as the store
// writes it.
IniSplice SpliceIniValue(std::string_view text, std::string_view section, std::string_view key,
                         std::string_view value);

} // namespace zl
