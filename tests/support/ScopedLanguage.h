#pragma once

#include "display/LangModule.h"

namespace zl::test {

// Switches the interface language for the lifetime of the object (for
// tests whose targets link the display library).
class ScopedLanguage {
public:
    explicit ScopedLanguage(bool english) : old_(LangModule)
    {
        module_.UseEnglish = english;
        LangModule = &module_;
    }
    ~ScopedLanguage() { LangModule = old_; }
    ScopedLanguage(const ScopedLanguage&) = delete;
    ScopedLanguage& operator=(const ScopedLanguage&) = delete;

private:
    TLangModule module_;
    TLangModule* old_;
};

} // namespace zl::test
