// The INI store: any text read, every section and key looked up, and the
// text it writes back read the same way again.
#include "fuzz/FuzzSupport.h"
#include "model/FastIni.h"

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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zl::TFastIni ini;
    ini.SetText(std::string_view(reinterpret_cast<const char*>(data), size));
    std::vector<std::string> sections, names;
    ini.ReadSections(sections);
    for (const std::string& section : sections) {
        ini.ReadSection(section, names);
        for (const std::string& name : names) {
            ini.ReadFloat(section, name, 0);
            ini.ReadInteger(section, name, 0);
            std::vector<uint8_t> block;
            ini.ReadBinaryStream(section, name, block);
        }
    }
    // What the store writes it reads back unchanged.
    const std::string text = ini.Text();
    zl::TFastIni again;
    again.SetText(text);
    if (again.Text() != text)
        __builtin_trap();
    return 0;
}
