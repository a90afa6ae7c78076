#include "model/IniValueEdit.h"

#include "model/IniLines.h"

#include <algorithm>

namespace zl {

namespace {

// A break inside a name or value would start a line of its own.
std::string OneLine(std::string_view text)
{
    std::string line(text);
    std::replace_if(line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return line;
}

} // namespace

IniSplice SpliceIniValue(std::string_view text, std::string_view section, std::string_view key,
                         std::string_view value)
{
    const std::string name = OneLine(section);
    const std::string line = OneLine(key) + '=' + OneLine(value);
    const std::string_view wanted(line.data(), line.find('='));
    const char* const base = text.data();
    IniLineBreaker lines(base + IniByteOrderMark(text), base + text.size());
    auto breakAfter = [&](std::string_view raw) {
        const char* end = raw.data() + raw.size();
        return std::string_view(end, static_cast<size_t>(lines.Read() - end));
    };

    std::string_view firstBreak;
    bool inSection = false, sectionFound = false, keyFound = false;
    // In the last section of the name: the line after which a new key goes,
    // with its break; the value of the key's last line, and from there to
    // the line's end, which gives way to the new value.
    std::string_view after, afterBreak, held, replaced;
    std::string_view raw, lineName, lineValue;
    while (lines.Next(raw)) {
        if (firstBreak.empty())
            firstBreak = breakAfter(raw);
        switch (ClassifyIniLine(IniTrim(raw), lineName, lineValue)) {
        case IniLineKind::Header:
            inSection = lineName == name;
            if (inSection) {
                sectionFound = true;
                keyFound = false;
                after = raw;
                afterBreak = breakAfter(raw);
            }
            break;
        case IniLineKind::Named:
            if (inSection) {
                after = raw;
                afterBreak = breakAfter(raw);
                if (lineName == wanted) {
                    keyFound = true;
                    held = lineValue;
                    replaced = {held.data(), static_cast<size_t>(raw.data() + raw.size() - held.data())};
                }
            }
            break;
        default:
            break;
        }
    }
    // A text without a break is written in the store's own form.
    const std::string_view eol = firstBreak.empty() ? std::string_view("\r\n") : firstBreak;

    IniSplice splice;
    if (keyFound) {
        splice.held = held;
        splice.from = static_cast<size_t>(replaced.data() - base);
        splice.to = splice.from + replaced.size();
        splice.bytes = line.substr(wanted.size() + 1);
    } else if (sectionFound) {
        // Before the break of the line it follows, which then ends the new
        // line: a last line without a break stays without one.
        splice.from = splice.to = static_cast<size_t>(after.data() + after.size() - base);
        splice.bytes.append(afterBreak.empty() ? eol : afterBreak).append(line);
    } else {
        splice.from = splice.to = text.size();
        const bool broken = text.size() == IniByteOrderMark(text) || text.back() == '\n' || text.back() == '\r';
        if (!broken)
            splice.bytes.append(eol);
        splice.bytes.append("[").append(name).append("]").append(eol).append(line).append(eol).append(eol);
    }
    return splice;
}

} // namespace zl
