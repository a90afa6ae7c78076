/*
 * Shapes readout numbers, keywords, file names and bit texts. The path functions complete the
 * extension first and add a data folder only to a name without one; reading and writing differ in
 * which folder call they use. The two bit-text functions share one bit order, so text made by one
 * can be put back by the other with the same first bit and count.
 */
#include "model/TextRoutines.h"

#include "platform/Folders.h"
#include "platform/NumberText.h"

#include <cctype>

namespace zl {

// The number is cut, not rounded: 12.3456789 with 5 digits becomes " 12.345", 7 characters.
std::string FormatValue(int digits, std::string_view unit, double value)
{
    std::string text = FormatFixed(value, 9);
    // A negative zero is not below 0 but may already carry a minus sign, which then fills the sign
    // position.
    if (!(value < 0.0) && (text.empty() || text[0] != '-'))
        text.insert(text.begin(), ' ');
    size_t keep = digits + 2 > 0 ? static_cast<size_t>(digits + 2) : 0;
    if (text.size() > keep)
        text.resize(keep);
    if (!unit.empty()) {
        text += ' ';
        text += unit;
    }
    return text;
}

bool StartsWithKeyword(std::string_view text, std::string_view keyword)
{
    if (text.size() < keyword.size())
        return false;
    // Only `text` is raised to upper case, so a keyword with lower-case letters cannot match.
    for (size_t i = 0; i < keyword.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != keyword[i])
            return false;
    return true;
}

std::string& DefaultFileExt(std::string& name, std::string_view extension)
{
    // Dots in folder names do not count: "a.b/net" still gets the extension, while a name ending
    // in '/' stays as it is.
    size_t slash = name.rfind('/');
    std::string_view part = slash == std::string::npos ? std::string_view(name)
                                                       : std::string_view(name).substr(slash + 1);
    if (!part.empty() && part.find('.') == std::string_view::npos)
        name += extension;
    return name;
}

std::string ProgramFolder() { return DataFolder(); }

std::string FixtureSimFolder() { return DataSubfolder("FixtureSim", false); }

std::string DataFilePath(std::string name, std::string_view folder, std::string_view extension, bool create)
{
    DefaultFileExt(name, extension);
    if (!HasFolder(name))
        name = DataSubfolder(folder, create) + name;
    return name;
}

std::string DataFilePathToWrite(std::string name, std::string_view folder, std::string_view extension)
{
    DefaultFileExt(name, extension);
    if (!HasFolder(name))
        name = DataSubfolderForWriting(folder) + name;
    return name;
}

std::string FixtureFilePath(std::string name) { return DataFilePath(std::move(name), "FixtureSim", ".s2p", false); }

std::string IntToBitText(int32_t value, int firstBit, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        int bit = firstBit + count - 1 - i;
        // Positions outside 0..31 read as '0' and are never shifted by. Value 6 with first bit 0
        // and count 4 gives "0110".
        bool set = bit >= 0 && bit < 32 && ((static_cast<uint32_t>(value) >> bit) & 1u);
        text += set ? '1' : '0';
    }
    return text;
}

void BitTextToInt(std::string_view text, int32_t& value, int firstBit, int count)
{
    uint32_t bits = static_cast<uint32_t>(value);
    // A short text fills from the top: "10" with first bit 0 and count 4 sets bit 3, clears bit 2
    // and leaves bits 1 and 0.
    for (int i = 0; i < count && static_cast<size_t>(i) < text.size(); ++i) {
        int bit = firstBit + count - 1 - i;
        if (bit < 0 || bit >= 32)
            continue;
        if (text[static_cast<size_t>(i)] == '1')
            bits |= 1u << bit;
        else
            bits &= ~(1u << bit);
    }
    value = static_cast<int32_t>(bits);
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace zl
