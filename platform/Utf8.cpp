/*
 * Finds characters by their first bytes: a byte of the form 10xxxxxx belongs to the one before, so
 * cuts fall between characters.
 */
#include "platform/Utf8.h"

namespace zl {

namespace {
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }
} // namespace

size_t Utf8Offset(std::string_view text, size_t index)
{
    size_t pos = 0;
    // In the bytes 61 C3 A9, index 1 gives offset 1 and index 2 gives 3.
    for (size_t n = 0; n < index && pos < text.size(); ++n) {
        ++pos;
        while (pos < text.size() && IsContinuation(static_cast<unsigned char>(text[pos])))
            ++pos;
    }
    return pos;
}

size_t Utf8Length(std::string_view text)
{
    size_t count = 0;
    for (unsigned char c : text)
        if (!IsContinuation(c))
            ++count;
    return count;
}

std::string Utf8Left(std::string_view text, size_t count)
{
    return std::string(text.substr(0, Utf8Offset(text, count)));
}

} // namespace zl
