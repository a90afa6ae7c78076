#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zl {

class IRegistry;
class TResourceFile;

// The interface language. Every text the program builds for the user exists
// in English and Russian and is picked by UseEnglish; forms are designed in
// English and translated through the table carried as resource "English".
class TLangModule {
public:
    // Gives the platform's own texts the language of the module in use.
    TLangModule();
    TLangModule(const TLangModule&) = delete;
    TLangModule& operator=(const TLangModule&) = delete;
    // Removes the fonts when DataModuleCreate installed them.
    ~TLangModule();

    // True for the English interface, false for Russian. Decided once at
    // start-up; read by everything that builds a text.
    bool UseEnglish = true;

    // English or Russian by the current flag.
    const char* Pick(const char* english, const char* russian) const { return UseEnglish ? english : russian; }

    // Start-up: decides the language (registry value "Language", overridden
    // by the "English" switch), loads the table for Russian, then installs
    // the fonts in either language.
    void DataModuleCreate(IRegistry& registry, bool englishSwitch);
    // The end: removes the fonts again, the soft-key face first.
    void DataModuleDestroy();

    // The language decision alone: the machine-wide value when it exists,
    // else the user's; exactly "RU" means Russian; a failing registry and
    // the "English" switch mean English.
    static bool DecideEnglish(IRegistry& registry, bool englishSwitch);

    // Appends every entry of a translation table; lines without '=' are skipped.
    void LoadTable(TResourceFile& table);

    // The translation of the first entry whose source equals `text` byte for
    // byte, else `text` itself (always so in the English interface).
    std::string Translate(std::string_view text) const;

    // Both sides of the table in file order, repeated sources included.
    const std::vector<std::string>& SourceTexts() const { return sourceTexts_; }
    const std::vector<std::string>& Translations() const { return translations_; }

    // The program's registry key path: "\Software\" + executable name.
    static std::string RegistryKey();

    // Registers or removes an embedded font through FontInstaller.
    static void InstallFont(std::string_view resourceName);
    static void RemoveFont(std::string_view resourceName);

private:
    std::vector<std::string> sourceTexts_;
    std::vector<std::string> translations_;
    // Source text -> index of its first entry.
    std::unordered_map<std::string, size_t> firstEntry_;
    bool fontsInstalled_ = false;
};

// The application's language module; created first at start-up.
extern TLangModule* LangModule;

// English unless a language module says otherwise (for code that may run
// before or without one).
inline bool UseEnglishTexts() { return !LangModule || LangModule->UseEnglish; }

// English or Russian by UseEnglishTexts().
inline const char* PickText(const char* english, const char* russian)
{
    return UseEnglishTexts() ? english : russian;
}

} // namespace zl
