#pragma once

namespace zl {

// Whether the texts the platform builds for the user (the file layer's
// failures) are English. The language module installs its answer when it
// is made; until then, and in programs without one, they are English.
using EnglishTextsQuery = bool (*)();
void SetPlatformTextLanguage(EnglishTextsQuery englishTexts);
bool PlatformTextsEnglish();

// English or Russian by PlatformTextsEnglish().
inline const char* PlatformText(const char* english, const char* russian)
{
    return PlatformTextsEnglish() ? english : russian;
}

} // namespace zl
