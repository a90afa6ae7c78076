// The INI store: any text read, every section and key looked up (also as
// the registry looks), the text it writes back read the same way again, and
// a few edits after the load, each of which leaves every other section as
// it was.
#include "fuzz/FuzzSupport.h"
#include "model/FastIni.h"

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
    EditAfterLoad(ini, data, size);
    return 0;
}
