#include "model/IniValueEdit.h"

#include "model/IniLines.h"

#include <algorithm>
#include <cstring>

namespace zl {

namespace {

// memchr over nothing: an empty file's text has no bytes, and may have
// no address either, which memchr must not be given.
const void* FindByte(const char* from, char c, size_t length)
{
    return length == 0 ? nullptr : std::memchr(from, c, length);
}

// A break inside a name or value would start a line of its own.
std::string OneLine(std::string_view text)
{
    std::string line(text);
    std::replace_if(line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return line;
}

bool IsBreak(char c) { return c == '\r' || c == '\n'; }
// What a trim takes away, within a line.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32 && !IsBreak(c); }

// The lines of a text as IniLineBreaker breaks them, found from any of
// their bytes: the few lines an edit needs are found without a look at
// every line, of which a registry file may hold millions.
class LineFinder {
public:
    explicit LineFinder(std::string_view text) : text_(text), begin_(IniByteOrderMark(text)) {}

    size_t Begin() const { return begin_; }
    // Where the line that holds `at` begins.
    size_t StartOf(size_t at) const
    {
        while (at > begin_ && !IsBreak(text_[at - 1]))
            --at;
        return at;
    }
    // Where the line from `at` on ends, at its break or the text's end.
    // Asked for in increasing order, each LF is looked for once: a file
    // may break its lines at CR alone.
    size_t EndOf(size_t at)
    {
        if (at < lfFrom_ || at > lf_) {
            const void* lf = FindByte(text_.data() + at, '\n', text_.size() - at);
            lfFrom_ = at;
            lf_ = lf ? static_cast<size_t>(static_cast<const char*>(lf) - text_.data()) : text_.size();
        }
        const void* cr = FindByte(text_.data() + at, '\r', lf_ - at);
        return cr ? static_cast<size_t>(static_cast<const char*>(cr) - text_.data()) : lf_;
    }
    // The break after a line that ends at `end`.
    std::string_view BreakAt(size_t end) const
    {
        if (end == text_.size())
            return {};
        return text_.substr(end, text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n' ? 2 : 1);
    }
    // Where the line before the one that begins at `start` ends.
    size_t EndBefore(size_t start) const
    {
        return text_[start - 1] == '\n' && start - 1 > begin_ && text_[start - 2] == '\r' ? start - 2 : start - 1;
    }
    // Whether only blanks stand between the line's start and `at`.
    bool FirstOnItsLine(size_t at) const
    {
        while (at > begin_ && IsBlank(text_[at - 1]))
            --at;
        return at == begin_ || IsBreak(text_[at - 1]);
    }

private:
    std::string_view text_;
    size_t begin_;
    // The first LF at or after lfFrom_, or the text's end; none looked for
    // while lfFrom_ is past it.
    size_t lfFrom_ = 1, lf_ = 0;
};

} // namespace

IniSplice SpliceIniValue(std::string_view text, std::string_view section, std::string_view key,
                         std::string_view value)
{
    const std::string name = OneLine(section);
    const std::string line = OneLine(key) + '=' + OneLine(value);
    const std::string_view wanted(line.data(), line.find('='));
    LineFinder lines(text);
    std::string_view lineName, lineValue;
    auto kindOf = [&](size_t start, size_t end) {
        return ClassifyIniLine(IniTrim(text.substr(start, end - start)), lineName, lineValue);
    };

    // The headers: lines whose first byte but blanks is '['. The last of
    // the section's name ends at headerEnd; its lines end where the next
    // header begins.
    size_t headerEnd = 0, sectionEnd = text.size();
    bool sectionFound = false, nextFound = false;
    for (size_t at = lines.Begin(); at < text.size();) {
        const void* hit = FindByte(text.data() + at, '[', text.size() - at);
        if (!hit)
            break;
        at = static_cast<size_t>(static_cast<const char*>(hit) - text.data());
        if (!lines.FirstOnItsLine(at)) {
            ++at;
            continue;
        }
        const size_t start = lines.StartOf(at), end = lines.EndOf(at);
        if (kindOf(start, end) == IniLineKind::Header) {
            if (lineName == name) {
                sectionFound = true;
                nextFound = false;
                headerEnd = end;
                sectionEnd = text.size();
            } else if (sectionFound && !nextFound) {
                nextFound = true;
                sectionEnd = start;
            }
        }
        at = end;
    }

    // The key's last line there: its name first on the line but blanks,
    // then blanks and '='. A comment or a name with blanks at an end is no
    // such line.
    const size_t linesStart = headerEnd + lines.BreakAt(headerEnd).size();
    size_t keyEquals = 0;
    bool keyFound = false;
    const bool nameable = wanted.empty() || (!IsBlank(wanted.front()) && !IsBlank(wanted.back()) && wanted[0] != ';');
    if (sectionFound && nameable) {
        const std::string_view pattern = wanted.empty() ? std::string_view("=") : wanted;
        for (size_t at = linesStart; at < sectionEnd;) {
            const void* hit = ::memmem(text.data() + at, sectionEnd - at, pattern.data(), pattern.size());
            if (!hit)
                break;
            at = static_cast<size_t>(static_cast<const char*>(hit) - text.data());
            size_t equals = at + wanted.size();
            while (equals < sectionEnd && IsBlank(text[equals]))
                ++equals;
            if (equals < sectionEnd && text[equals] == '=' && lines.FirstOnItsLine(at)) {
                keyFound = true;
                keyEquals = equals;
            }
            ++at;
        }
    }

    // A text without a break is written in the store's own form.
    const std::string_view firstBreak = lines.BreakAt(lines.EndOf(lines.Begin()));
    const std::string_view eol = firstBreak.empty() ? std::string_view("\r\n") : firstBreak;

    IniSplice splice;
    if (keyFound) {
        // The value gives way from its first byte to the line's end.
        const size_t end = lines.EndOf(keyEquals);
        const std::string_view held = IniTrim(text.substr(keyEquals + 1, end - keyEquals - 1));
        splice.held = held;
        splice.from = static_cast<size_t>(held.data() - text.data());
        splice.to = end;
        splice.bytes = line.substr(wanted.size() + 1);
    } else if (sectionFound) {
        // After the section's last named line, its header where it has none,
        // before the break of that line, which then ends the new line: a
        // last line without a break stays without one.
        size_t after = headerEnd;
        for (size_t next = sectionEnd; next > linesStart;) {
            const size_t end = next == text.size() && !IsBreak(text[next - 1]) ? next : lines.EndBefore(next);
            const size_t start = lines.StartOf(end);
            if (kindOf(start, end) == IniLineKind::Named) {
                after = end;
                break;
            }
            next = start;
        }
        const std::string_view own = lines.BreakAt(after);
        splice.from = splice.to = after;
        splice.bytes.append(own.empty() ? eol : own).append(line);
    } else {
        splice.from = splice.to = text.size();
        const bool broken = text.size() == lines.Begin() || IsBreak(text.back());
        if (!broken)
            splice.bytes.append(eol);
        splice.bytes.append("[").append(name).append("]").append(eol).append(line).append(eol);
    }
    return splice;
}

} // namespace zl
