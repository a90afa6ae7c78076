#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace zl {

// How the settings store reads a file, line by line. The store's load and
// the edit of one value in a file that keeps every other line share it, so
// that an edit finds the lines a read finds. A break is CR LF, LF or CR
// wherever it stands, so a line's ends can be found from any of its bytes.

// The UTF-8 byte-order mark some editors begin a file with is no part of
// its first line: its length, or 0.
inline size_t IniByteOrderMark(std::string_view text)
{
    return text.size() >= 3 && std::memcmp(text.data(), "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
}

// Without the bytes up to 32 at either end.
inline std::string_view IniTrim(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= 32)
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32)
        --e;
    return s.substr(b, e - b);
}

// The lines of a text, each broken off at CR LF, LF or CR.
class IniLineBreaker {
public:
    IniLineBreaker(const char* from, const char* end) : read_(from), end_(end) {}

    // The next line without its break; false past the last.
    bool Next(std::string_view& line)
    {
        if (read_ >= end_)
            return false;
        if (!lf_ || lf_ < read_) {
            lf_ = Find(read_, end_, '\n');
            if (!lf_)
                lf_ = end_;
        }
        const char* cr = Find(read_, lf_, '\r');
        const char* stop = cr ? cr : lf_;
        line = {read_, static_cast<size_t>(stop - read_)};
        read_ = stop + (stop == end_ ? 0 : 1);
        if (cr && read_ == lf_ && lf_ != end_)
            ++read_; // CR LF is one break
        return true;
    }
    // Where the line after the one given last begins: its break lies
    // between the two.
    const char* Read() const { return read_; }

private:
    static const char* Find(const char* from, const char* to, char c)
    {
        return static_cast<const char*>(std::memchr(from, c, static_cast<size_t>(to - from)));
    }

    const char* read_;
    const char* end_;
    const char* lf_ = nullptr; // the next LF at or after read_, or end_
};

enum class IniLineKind {
    Skipped, // empty, or a comment (';' first)
    Header,  // "[name]"; lines before the first are not read
    Named,   // "name=value"
    Bare,    // any other: a line of its section without a name
};

// What a trimmed line is, with a header's name, or a named line's name and
// value, each trimmed.
inline IniLineKind ClassifyIniLine(std::string_view line, std::string_view& name, std::string_view& value)
{
    if (line.empty() || line[0] == ';')
        return IniLineKind::Skipped;
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
        name = IniTrim(line.substr(1, line.size() - 2));
        return IniLineKind::Header;
    }
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return IniLineKind::Bare;
    name = IniTrim(line.substr(0, eq));
    value = IniTrim(line.substr(eq + 1));
    return IniLineKind::Named;
}

} // namespace zl
