#include "model/FixtParam.h"

#include "model/Numeric.h"
#include "model/SinCosDegrees.h"
#include "model/TextRoutines.h"
#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/Folders.h"
#include "platform/TextLanguage.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <string_view>

namespace zl {

namespace {

constexpr size_t kMaxLineLength = 639;
constexpr char kEndOfFile = 26;
// Far above any network a sweep can use (10001 points of two ports).
constexpr size_t kMaxFileBytes = 64u << 20;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The lines of a file's text: a line ends at LF, a CR right before the LF is
// dropped, and the character 26 ends the text.
class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text.substr(0, text.find(kEndOfFile))) {}

    // False at the end of the text.
    bool Next(std::string_view& line)
    {
        if (pos_ >= text_.size())
            return false;
        size_t end = text_.find('\n', pos_);
        if (end == std::string_view::npos)
            end = text_.size();
        line = text_.substr(pos_, end - pos_);
        if (end < text_.size() && !line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        pos_ = end + 1;
        ++number_;
        return true;
    }

    // The number of the line Next gave last, from 1.
    int Number() const { return number_; }

private:
    std::string_view text_;
    size_t pos_ = 0;
    int number_ = 0;
};

// A line that refuses the file: its number and why ("is longer than 639
// characters"), in both languages.
struct RefusedLine {
    int number;
    std::string english;
    std::string russian;
};

RefusedLine NotFinite(int number)
{
    return {number, "holds a value that is not a finite number", "содержит значение, не являющееся конечным числом"};
}

// Characters, not bytes: a UTF-8 continuation byte is part of the one before.
size_t Characters(std::string_view line)
{
    size_t count = 0;
    for (char c : line)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

// The next line that is neither empty nor a comment ('!' first; nothing is
// trimmed). A comment may be of any length; any other line longer than the
// bound is refused: cutting it could make a different number of it.
bool ReadDataLine(LineReader& in, std::string_view& line)
{
    while (in.Next(line)) {
        if (line.empty() || line.front() == '!')
            continue;
        if (line.size() > kMaxLineLength && Characters(line) > kMaxLineLength)
            throw RefusedLine{in.Number(), "is longer than " + std::to_string(kMaxLineLength) + " characters",
                              "длиннее " + std::to_string(kMaxLineLength) + " символов"};
        return true;
    }
    return false;
}

// Tokens split at blanks and tabs; quotes group what stands between them.
std::vector<std::string> SplitOptionLine(std::string_view line)
{
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size())
            break;
        std::string token;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
            if (line[i] == '"' || line[i] == '\'') {
                size_t close = line.find(line[i], i + 1);
                if (close == std::string_view::npos)
                    close = line.size();
                token.append(line.substr(i + 1, close - i - 1));
                i = close < line.size() ? close + 1 : close;
                continue;
            }
            token += line[i++];
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

enum class DataFormat { RealImag, MagAngle, DbAngle };

struct Options {
    double factor = 1.0; // to Hz
    DataFormat format = DataFormat::RealImag;
};

bool ParseOptionLine(std::string_view line, Options& options)
{
    const std::vector<std::string> tokens = SplitOptionLine(line);
    if (tokens.size() != 6 || tokens[0] != "#" || tokens[2] != "S")
        return false;
    const std::string unit = Upper(tokens[1]);
    if (unit == "HZ")
        options.factor = 1.0;
    else if (unit == "KHZ")
        options.factor = 1e3;
    else if (unit == "MHZ")
        options.factor = 1e6;
    else if (unit == "GHZ")
        options.factor = 1e9;
    else
        return false;
    const std::string format = Upper(tokens[3]);
    if (format == "RI")
        options.format = DataFormat::RealImag;
    else if (format == "MA")
        options.format = DataFormat::MagAngle;
    else if (format == "DB")
        options.format = DataFormat::DbAngle;
    else
        return false;
    return true;
}

bool EqualsIgnoringCase(std::string_view text, std::string_view word)
{
    return std::ranges::equal(text, word, [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

bool IsMinusInfinity(std::string_view token)
{
    return EqualsIgnoringCase(token, "-inf") || EqualsIgnoringCase(token, "-infinity");
}

// Whether a token at which the conversion stopped reads as a number all
// the same, one that is not finite: nan or inf (either sign, any letter
// case) or a decimal number too large for a double ("1e999"). Any other
// token is a word.
bool IsNumberNotFinite(std::string_view token)
{
    if (!token.empty() && (token.front() == '+' || token.front() == '-'))
        token.remove_prefix(1);
    if (EqualsIgnoringCase(token, "nan") || EqualsIgnoringCase(token, "inf") ||
        EqualsIgnoringCase(token, "infinity"))
        return true;
    // The conversion's own form (a comma for the point): only too large a
    // value stops it there.
    const auto digits = [&token](size_t& i) {
        const size_t from = i;
        while (i < token.size() && std::isdigit(static_cast<unsigned char>(token[i])))
            ++i;
        return i - from;
    };
    size_t i = 0;
    size_t mantissa = digits(i);
    if (i < token.size() && (token[i] == '.' || token[i] == ','))
        mantissa += digits(++i);
    if (mantissa == 0)
        return false;
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        if (i < token.size() && (token[i] == '+' || token[i] == '-'))
            ++i;
        if (digits(i) == 0)
            return false;
    }
    return i == token.size();
}

// The numbers of a data line as ParseNumberList reads them: converted up to
// the first token that is not a number (the line then gives fewer numbers
// than it needs and is passed over), a note's numbers after '!' not looked
// at. A dB magnitude of -inf, a magnitude of 0, reads as -infinity. False
// when a value's place within the line's `count` holds a number that is not
// finite: stored, it would spoil every trace it reaches.
bool ReadNumbers(std::string_view line, DataFormat format, size_t count, std::vector<double>& numbers)
{
    numbers.clear();
    std::string_view rest = line;
    for (;;) {
        const std::string_view stop = AppendNumberList(rest, numbers);
        if (stop.empty() || numbers.size() >= count)
            return true;
        const size_t at = static_cast<size_t>(stop.data() - line.data());
        if (line.substr(0, at).find('!') != std::string_view::npos)
            return true;
        const std::string_view word = ListNumberText(stop);
        const bool magnitude = numbers.size() % 2 == 1;
        if (format != DataFormat::DbAngle || !magnitude || !IsMinusInfinity(word))
            return !IsNumberNotFinite(word);
        numbers.push_back(-std::numeric_limits<double>::infinity());
        rest = line.substr(at + stop.size());
    }
}

inline TComplex MakeValue(DataFormat format, double a, double b)
{
    switch (format) {
    case DataFormat::RealImag:
        return {a, b};
    case DataFormat::MagAngle:
    case DataFormat::DbAngle: {
        double sine = 0.0, cosine = 0.0;
        SinCosDegrees(b, sine, cosine);
        // 10^(a/20), by exp: pow's general path costs twice as much.
        const double magnitude = format == DataFormat::MagAngle ? a : std::exp(a * (std::numbers::ln10 / 20.0));
        return {magnitude * cosine, magnitude * sine};
    }
    }
    return {};
}

} // namespace

TouchstoneError::TouchstoneError(const std::string& path, const std::string& english, const std::string& russian)
    : FileError(path, english, russian), reason_(PlatformTextsEnglish() ? english : russian)
{
}

void TFixtParam::Clear()
{
    Frequencies.clear();
    S11.clear();
    S21.clear();
    S12.clear();
    S22.clear();
}

void TFixtParam::LoadTouchstone2Port(const std::string& fileName) { Load(fileName, 0); }

void TFixtParam::LoadTouchstone1Port(const std::string& fileName, int parameter) { Load(fileName, parameter); }

// `parameter` 0 reads a two-port file.
void TFixtParam::Load(const std::string& fileName, int parameter)
{
    Clear();
    const std::string path = FixtureFilePath(fileName);
    // A name where nothing is gives no network; anything there that cannot
    // be read (too large, not a file) is refused with its reason.
    if (!PathExists(path))
        return;
    const std::string bytes = ReadBoundedFile(path, kMaxFileBytes);
    try {
        Read(bytes, parameter);
    } catch (const RefusedLine& line) {
        // No network is made of the lines before it.
        Clear();
        const std::string number = std::to_string(line.number);
        throw TouchstoneError(path, "Line " + number + " " + line.english, "Строка " + number + " " + line.russian);
    }
}

void TFixtParam::Read(std::string_view text, int parameter)
{
    if (text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());

    LineReader in(text);
    std::string_view line;
    Options options;
    if (!ReadDataLine(in, line) || !ParseOptionLine(line, options))
        return;

    // memchr finds the line ends many bytes at a time; a plain count goes byte by byte.
    size_t lines = 1;
    for (const char* p = text.data(); const void* hit = std::memchr(p, '\n', text.data() + text.size() - p);
         p = static_cast<const char*>(hit) + 1)
        ++lines;
    Frequencies.reserve(lines);
    S11.reserve(lines);
    S21.reserve(lines);
    S12.reserve(lines);
    S22.reserve(lines);

    const bool twoPort = parameter == 0;
    const size_t expected = twoPort ? 9 : 3;
    std::vector<double> numbers;
    while (ReadDataLine(in, line)) {
        if (!ReadNumbers(line, options.format, expected, numbers))
            throw NotFinite(in.Number());
        if (numbers.size() != expected)
            continue;
        const double f = numbers[0] * options.factor / 1e6;
        std::array<TComplex, 4> s{};
        if (twoPort) {
            for (size_t k = 0; k < 4; ++k)
                s[k] = MakeValue(options.format, numbers[1 + 2 * k], numbers[2 + 2 * k]);
        } else {
            const TComplex value = MakeValue(options.format, numbers[1], numbers[2]);
            switch (parameter) {
            case 11: s[0] = value; break;
            case 21: s[1] = value; break;
            case 12: s[2] = value; break;
            case 22: s[3] = value; break;
            default: break;
            }
        }
        // A frequency or a dB value too large for a double.
        if (!std::isfinite(f) || !IsFinite(s[0]) || !IsFinite(s[1]) || !IsFinite(s[2]) || !IsFinite(s[3]))
            throw NotFinite(in.Number());
        if (!Frequencies.empty() && NearlyEqual(f, Frequencies.back()))
            continue;
        Frequencies.push_back(f);
        S11.push_back(s[0]);
        S21.push_back(s[1]);
        S12.push_back(s[2]);
        S22.push_back(s[3]);
    }
}

void TFixtParam::InterpolateNetwork(double f, TComplex& s11, TComplex& s21, TComplex& s12, TComplex& s22) const
{
    s11 = s21 = s12 = s22 = TComplex();
    const size_t n = Frequencies.size();
    if (n < 2)
        return;
    size_t i = 1;
    while (i < n - 1 && f >= Frequencies[i])
        ++i;
    const double span = Frequencies[i] - Frequencies[i - 1];
    // Equal neighbours only come from a file that repeats a frequency later on.
    double t = span != 0.0 ? (f - Frequencies[i - 1]) / span : 0.0;
    if (!std::isfinite(t))
        t = 0.0;
    // Far outside the file's frequencies (or between two frequencies a hair
    // apart) the extrapolation can overflow: the nearer end value stands then.
    const auto at = [&](const std::vector<TComplex>& s) {
        const TComplex value = InterpolatePolar(s[i - 1], s[i], t);
        return IsFinite(value) ? value : (t < 0.5 ? s[i - 1] : s[i]);
    };
    s11 = at(S11);
    s21 = at(S21);
    s12 = at(S12);
    s22 = at(S22);
}

} // namespace zl
