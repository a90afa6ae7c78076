#pragma once

#include <string>

namespace zl {

// The interface language. Every text the program builds for the user exists
// in English and Russian and is picked by UseEnglish.
class TLangModule {
public:
    bool UseEnglish = true;

    // English or Russian by the current flag.
    const char* Pick(const char* english, const char* russian) const { return UseEnglish ? english : russian; }

    // The program's registry key path: "\Software\" + executable name.
    static std::string RegistryKey();
};

// The application's language module; created first at start-up.
extern TLangModule* LangModule;

// English unless a language module says otherwise (for code that may run
// before or without one).
inline bool UseEnglishTexts() { return !LangModule || LangModule->UseEnglish; }

} // namespace zl
