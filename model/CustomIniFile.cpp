/*
 * Turns the text values of an INI file into integers, floats, dates and byte blocks, and back. The
 * typed calls keep no state: they build on ReadString and WriteString, which a derived class
 * supplies along with the listing of sections. Integers, floats and blocks are parsed by free
 * functions that need only the text, not a file object. A value that does not convert yields the
 * caller's default, except a byte block, which keeps the bytes decoded before the bad pair.
 */
#include "model/CustomIniFile.h"

#include "model/IniLines.h"
#include "model/TextRoutines.h"
#include "platform/DateTimeForms.h"
#include "platform/NumberText.h"

#include <cstring>

namespace zl {

namespace {

// Folds only a to z, so the result does not depend on the locale; other bytes must match exactly.
bool EqualNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

// `value` is written only on success, so a caller's variable survives a failed parse.
bool ParseIniInteger(std::string_view s, int32_t& value)
{
    // "0x" stands for "$"; a sign goes before "$" only.
    std::optional<std::string_view> hex;
    bool negative = false;
    // A bare "0x" or one after a sign does not match here and ends up in the decimal parse.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        hex = s.substr(2);
    } else {
        size_t i = 0;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            negative = s[i] == '-';
            ++i;
        }
        if (i < s.size() && s[i] == '$')
            hex = s.substr(i + 1);
    }
    if (hex) {
        // Eight digits fill 32 bits exactly; a ninth would push the first ones out of v unnoticed.
        if (hex->empty() || hex->size() > 8)
            return false;
        uint32_t v = 0;
        for (char c : *hex) {
            int d = HexDigitValue(c);
            if (d < 0)
                return false;
            v = v * 16 + static_cast<uint32_t>(d);
        }
        // Hexadecimal covers all 32 bits: $FFFFFFFF is -1.
        int32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        // Negating as unsigned avoids signed overflow at $80000000. "-$10" gives -16 and
        // "-$FFFFFFFF" gives 1.
        value = negative ? static_cast<int32_t>(0u - v) : bits;
        return true;
    }
    auto parsed = TryParseInt32(s);
    if (!parsed)
        return false;
    value = *parsed;
    return true;
}

std::optional<double> ParseIniFloat(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    text = IniTrim(text);
    if (text.find(',') == std::string_view::npos)
        return TryParseFloat(text);
    // A comma is a decimal sign here, not a thousands separator: "1,234" reads as 1.234.
    std::string point(text);
    for (char& c : point)
        if (c == ',')
            c = '.';
    return TryParseFloat(point);
}

int DecodeIniBlock(std::string_view s, std::vector<uint8_t>& stream)
{
    if (s.empty())
        return 0;
    const size_t n = s.size() / 2;
    const size_t p = stream.size();
    // Bytes already in the stream stay in front, and the new part starts as zeros. "0AFFG1"
    // appends 0A, FF and 00 and returns 3, so the count does not show that decoding stopped early.
    stream.resize(p + n, 0);
    for (size_t i = 0; i < n; ++i) {
        const int hi = HexDigitValue(s[2 * i]);
        const int lo = HexDigitValue(s[2 * i + 1]);
        if (hi < 0 || lo < 0)
            break;
        stream[p + i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return static_cast<int>(n);
}

int32_t TCustomIniFile::ReadInteger(const std::string& section, const std::string& key, int32_t defaultValue) const
{
    int32_t value = 0;
    // The text is fetched with an empty default, so the numeric default is returned as it is and
    // never passes through text.
    return ParseIniInteger(ReadString(section, key, ""), value) ? value : defaultValue;
}

void TCustomIniFile::WriteInteger(const std::string& section, const std::string& key, int32_t value)
{
    WriteString(section, key, FormatInt(value));
}

bool TCustomIniFile::ReadBool(const std::string& section, const std::string& key, bool defaultValue) const
{
    // Any integer other than 0 is true; a word such as "yes" is not a number and gives the
    // default.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const std::string& section, const std::string& key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

double TCustomIniFile::ReadFloat(const std::string& section, const std::string& key, double defaultValue) const
{
    return ParseIniFloat(ReadString(section, key, "")).value_or(defaultValue);
}

void TCustomIniFile::WriteFloat(const std::string& section, const std::string& key, double value)
{
    // 15 significant digits keep the text short but may drop a double's last bits: 0.1 + 0.2 is
    // written as 0.3.
    WriteString(section, key, FormatFloatGeneral(value, 15));
}

LocalTime TCustomIniFile::ReadDate(const std::string& section, const std::string& key,
                                   const LocalTime& defaultValue) const
{
    const std::string s = ReadString(section, key, "");
    // The empty text is caught first, so a missing key does not reach the date parser.
    return s.empty() ? defaultValue : DateTimeForms().ParseDate(s).value_or(defaultValue);
}

LocalTime TCustomIniFile::ReadDateTime(const std::string& section, const std::string& key,
                                       const LocalTime& defaultValue) const
{
    const std::string s = ReadString(section, key, "");
    return s.empty() ? defaultValue : DateTimeForms().ParseDateTime(s).value_or(defaultValue);
}

LocalTime TCustomIniFile::ReadTime(const std::string& section, const std::string& key,
                                   const LocalTime& defaultValue) const
{
    const std::string s = ReadString(section, key, "");
    return s.empty() ? defaultValue : DateTimeForms().ParseTime(s).value_or(defaultValue);
}

void TCustomIniFile::WriteDate(const std::string& section, const std::string& key, const LocalTime& value)
{
    WriteString(section, key, DateTimeForms().DateText(value));
}

void TCustomIniFile::WriteDateTime(const std::string& section, const std::string& key, const LocalTime& value)
{
    WriteString(section, key, DateTimeForms().DateTimeText(value));
}

void TCustomIniFile::WriteTime(const std::string& section, const std::string& key, const LocalTime& value)
{
    WriteString(section, key, DateTimeForms().TimeText(value));
}

void TCustomIniFile::WriteBinaryStream(const std::string& section, const std::string& key,
                                       std::span<const uint8_t> bytes)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text(bytes.size() * 2, '0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        // High half first, the order DecodeIniBlock expects: the byte 3F becomes "3F". An empty
        // span writes an empty value.
        text[2 * i] = digits[bytes[i] >> 4];
        text[2 * i + 1] = digits[bytes[i] & 0x0F];
    }
    WriteString(section, key, text);
}

int TCustomIniFile::ReadBinaryStream(const std::string& section, const std::string& key,
                                     std::vector<uint8_t>& stream) const
{
    return DecodeIniBlock(ReadString(section, key, ""), stream);
}

bool TCustomIniFile::SectionExists(const std::string& section) const
{
    std::vector<std::string> names;
    ReadSection(section, names);
    // A section for which ReadSection lists no names counts as missing.
    return !names.empty();
}

bool TCustomIniFile::ValueExists(const std::string& section, const std::string& key) const
{
    // Searches the key names instead of reading the value, because an empty text from ReadString
    // could mean either an empty value or no key.
    std::vector<std::string> names;
    ReadSection(section, names);
    for (const auto& name : names)
        if (EqualNoCase(name, key))
            return true;
    return false;
}

} // namespace zl
