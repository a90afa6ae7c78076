#pragma once

namespace zl {

// Whether the failures worded for the user (the file layer's among them)
// speak English. The language module installs its answer when it
// is made; until then, and in programs without one, they are English.
using EnglishTextsQuery = bool (*)();
void SetPlatformTextLanguage(EnglishTextsQuery englishTexts);
bool PlatformTextsEnglish();

} // namespace zl
