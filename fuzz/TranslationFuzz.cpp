// The translation table: any bytes loaded, then looked up.
#include "display/LangModule.h"
#include "fuzz/FuzzSupport.h"
#include "platform/ResourceFile.h"

using namespace zl;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The built-in English table becomes the seed input, so fuzzing starts from a well-formed
    // table.
    fuzz::SeedsOrFuzz([](const std::string& folder) {
        fuzz::WriteBytes(folder + "English.txt", TResourceFile("English").Data());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Each input gets its own module, so entries held in it do not carry over.
    TLangModule lang;
    lang.UseEnglish = false;
    TResourceFile table = TResourceFile::FromBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    lang.LoadTable(table);
    for (const std::string& source : lang.Translations())
        lang.Translate(source);
    // A fixed text is looked up too, so a lookup runs even when the input yields no entries.
    lang.Translate("Start");
    return 0;
}
