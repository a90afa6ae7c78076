// The INI store: any text read, every section and key looked up (also as
// the registry looks), the text it writes back read the same way again, and
// a few edits after the load, each of which leaves every other section as
// it was. The registry's edit of a file: the value set is read back, every
// other value and every other line of the file stay as they were.
#include "fuzz/FuzzSupport.h"
#include "model/FastIni.h"
#include "model/IniLines.h"
#include "model/IniValueEdit.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    zl::fuzz::SeedsOrFuzz([](const std::string& folder) {
        zl::TFastIni ini(folder + "store.ini");
        ini.WriteString("Network analyzer", "Caption", "Channel 1");
        ini.WriteFloat("RangeView0Range", "MinFrequency", 0.3);
        ini.WriteInteger("RangeView0Range", "NPoints", 201);
        ini.WriteBool("RangeView0Range", "FOMState", true);
        ini.WriteBinaryStream("Calibration", "Data", std::vector<uint8_t>{1, 2, 3, 250, 0, 7});
        ini.UpdateFile();
        // A registry file as people edit it.
        std::ofstream(folder + "registry.ini", std::ios::binary)
            << "\xEF\xBB\xBF; comment\r\nOrphan=1\r\n[Software\\zl2650]\r\nLanguage = RU\r\n; note\r\n"
               "CalKitNumber=5\r\nCalKitNumber=6\r\n[Broken\r\nx=1\n[Last]\ry=2";
    });
    return 0;
}

namespace {

// The lines of every section but `except`, by name.
std::map<std::string, std::vector<std::string>> OtherSections(const zl::TFastIni& ini, const std::string& except)
{
    std::map<std::string, std::vector<std::string>> all;
    std::vector<std::string> names;
    ini.ReadSections(names);
    for (const std::string& name : names)
        if (name != except)
            ini.ReadSectionValues(name, all[name]);
    return all;
}

void ReadsBackTheSame(const zl::TFastIni& ini)
{
    const std::string text = ini.Text();
    zl::TFastIni again;
    again.SetText(text);
    if (again.Text() != text)
        __builtin_trap();
}

// Edits chosen by the input's last bytes: writes to a section found or new,
// a key deleted, a section erased.
void EditAfterLoad(zl::TFastIni& ini, const uint8_t* data, size_t size)
{
    std::vector<std::string> sections, names;
    for (size_t i = 0; i < std::min<size_t>(size, 8); ++i) {
        const uint8_t op = data[size - 1 - i];
        ini.ReadSections(sections);
        const bool held = !sections.empty() && op % 8 != 7;
        const std::string target = held ? sections[(op / 8) % sections.size()] : "New" + std::to_string(i);
        const auto before = OtherSections(ini, target);
        const size_t count = sections.size();
        switch (op % 8) {
        case 4:
            ini.ReadSection(target, names);
            if (!names.empty())
                ini.DeleteKey(target, names.front());
            break;
        case 6: {
            // The registry's replacement of a key, found or not.
            ini.ReadSection(target, names);
            const std::string key = names.empty() || op % 16 < 8 ? "k" + std::to_string(op) : names.back();
            ini.ReplaceKey(target, key, "r");
            if (ini.ReadString(target, key, "") != "r" || ini.ScanString(target, key) != "r")
                __builtin_trap();
            break;
        }
        case 5:
            ini.EraseSection(target);
            ini.ReadSections(sections);
            if (held && sections.size() + 1 != count)
                __builtin_trap();
            break;
        default: {
            const std::string key = "k" + std::to_string(op), value = "v" + std::to_string(i);
            ini.WriteString(target, key, value);
            if (ini.ReadString(target, key, "") != value)
                __builtin_trap();
        }
        }
        if (OtherSections(ini, target) != before)
            __builtin_trap();
        ReadsBackTheSame(ini);
    }
}

// The lines of a text without their breaks, as the store breaks them.
std::vector<std::string_view> RawLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    zl::IniLineBreaker breaker(text.data() + zl::IniByteOrderMark(text), text.data() + text.size());
    for (std::string_view line; breaker.Next(line);)
        lines.push_back(line);
    return lines;
}

// A value set as the registry sets it, in a section and under a key chosen
// by the input's last bytes: one the text holds or a new one.
void SpliceInPlace(const zl::TFastIni& ini, std::string_view text, const uint8_t* data, size_t size)
{
    const uint8_t op = size > 0 ? data[size - 1] : 0;
    std::vector<std::string> sections, names;
    ini.ReadSections(sections);
    const std::string section = sections.empty() || op % 4 == 3 ? "New" : sections[(op / 4) % sections.size()];
    ini.ReadSection(section, names);
    const std::string key = names.empty() || op % 8 >= 6 ? "k" : names[(size > 1 ? data[size - 2] : 0) % names.size()];
    const bool broken = op % 16 >= 12;
    const std::string value = broken ? "v\r\nw" : "v", read = broken ? "v  w" : "v";

    const zl::IniSplice splice = zl::SpliceIniValue(text, section, key, value);
    if (splice.held != ini.ScanString(section, key))
        __builtin_trap();
    if (splice.from > splice.to || splice.to > text.size() || splice.from < zl::IniByteOrderMark(text))
        __builtin_trap();
    const std::string_view gone = text.substr(splice.from, splice.to - splice.from);
    if (gone.find_first_of("\r\n") != std::string_view::npos)
        __builtin_trap();
    const std::string edited =
        std::string(text.substr(0, splice.from)) + splice.bytes + std::string(text.substr(splice.to));

    zl::TFastIni after;
    after.SetText(edited);
    if (after.ScanString(section, key) != read || after.ReadString(section, key, "") != read)
        __builtin_trap();
    if (OtherSections(after, section) != OtherSections(ini, section))
        __builtin_trap();
    // In its section, the lines of other names stay as they were, in order.
    auto others = [&](const zl::TFastIni& store) {
        std::vector<std::string> lines;
        store.ReadSectionValues(section, lines);
        std::erase_if(lines, [&](const std::string& line) { return line.substr(0, line.find('=')) == key; });
        return lines;
    };
    if (others(after) != others(ini))
        __builtin_trap();

    // Every line of the file but the key's own stays, byte for byte: the
    // lines the edit adds come at one place, or the one line of the key
    // changes.
    const auto before = RawLines(text), now = RawLines(edited);
    size_t head = 0, tail = 0;
    while (head < before.size() && head < now.size() && before[head] == now[head])
        ++head;
    while (tail + head < before.size() && tail + head < now.size() &&
           before[before.size() - 1 - tail] == now[now.size() - 1 - tail])
        ++tail;
    const size_t changed = before.size() - head - tail;
    if (changed > 1 || now.size() - head - tail > 4 || (changed == 1 && now.size() != before.size()))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zl::TFastIni ini;
    ini.SetText(std::string_view(reinterpret_cast<const char*>(data), size));
    std::vector<std::string> sections, names;
    ini.ReadSections(sections);
    for (const std::string& section : sections) {
        ini.ReadSection(section, names);
        for (const std::string& name : names) {
            // The registry's look through the lines finds what a read finds.
            const std::string none(1, '\x01');
            const std::string value = ini.ReadString(section, name, none);
            if (ini.ScanString(section, name) != (value == none ? std::nullopt : std::optional(value)))
                __builtin_trap();
            ini.ReadFloat(section, name, 0);
            ini.ReadInteger(section, name, 0);
            std::vector<uint8_t> block;
            ini.ReadBinaryStream(section, name, block);
        }
    }
    // What the store writes it reads back unchanged.
    ReadsBackTheSame(ini);
    SpliceInPlace(ini, std::string_view(reinterpret_cast<const char*>(data), size), data, size);
    EditAfterLoad(ini, data, size);
    return 0;
}
