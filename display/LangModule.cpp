/*
 * Decides the interface language at start-up, fills the translation table when it is Russian, and
 * registers the embedded fonts. DataModuleCreate runs these steps in that order; afterwards
 * Translate looks texts up by exact match, while fontsInstalled_ ties removal to a completed
 * installation. The destructor repeats the shutdown call, so an explicit DataModuleDestroy
 * beforehand is optional.
 */
#include "display/LangModule.h"

#include "display/FontInstaller.h"
#include "display/TranslationTable.h"
#include "platform/Folders.h"
#include "platform/Registry.h"
#include "platform/ResourceFile.h"
#include "platform/TextLanguage.h"

#include <exception>

namespace zl {

TLangModule* LangModule = nullptr;

TLangModule::TLangModule()
{
    // Asks whichever module LangModule points at when a text is built.
    SetPlatformTextLanguage(&UseEnglishTexts);
}

TLangModule::~TLangModule() { DataModuleDestroy(); }

std::string TLangModule::RegistryKey() { return "\\Software\\" + ExecutableBaseName(); }

bool TLangModule::DecideEnglish(IRegistry& registry, bool englishSwitch)
{
    // Changed only after a value has been read, so a throw from either read keeps English; a throw
    // on the machine-wide read also skips the user's value.
    bool english = true;
    try {
        const std::string key = RegistryKey();
        // The machine-wide value rules whenever it exists, whatever it holds.
        auto value = registry.ReadString(RegistryHive::LocalMachine, key, "Language");
        if (!value)
            value = registry.ReadString(RegistryHive::CurrentUser, key, "Language");
        if (value)
            english = *value != "RU";
    } catch (const std::exception&) {
        // An unreadable registry leaves the interface in English.
    }
    return englishSwitch || english;
}

void TLangModule::DataModuleCreate(IRegistry& registry, bool englishSwitch)
{
    UseEnglish = DecideEnglish(registry, englishSwitch);
    // Form texts are already English, so the English interface leaves the table empty and
    // Translate returns its input.
    if (!UseEnglish) {
        TResourceFile table("English");
        LoadTable(table);
    }
    InstallFont(kButtonFontResource);
    InstallFont(kFormFontResource);
    InstallFont(kPlotFontResource);
    fontsInstalled_ = true;
}

void TLangModule::DataModuleDestroy()
{
    if (!fontsInstalled_)
        return;
    // Cleared before the removals so that a second call, such as the destructor's, returns at
    // once.
    fontsInstalled_ = false;
    RemoveFont(kButtonFontResource);
    RemoveFont(kFormFontResource);
    RemoveFont(kPlotFontResource);
}

void TLangModule::LoadTable(TResourceFile& table)
{
    std::string line, source, translation;
    while (table.ReadLine(line) > 0) {
        if (!ParseTranslationLine(line, source, translation))
            continue;
        // Must run before the push_back calls, while size() is still the index this entry will
        // get.
        firstEntry_.emplace(source, sourceTexts_.size()); // a repeated source keeps its first entry
        sourceTexts_.push_back(std::move(source));
        translations_.push_back(std::move(translation));
    }
}

std::string TLangModule::Translate(std::string_view text) const
{
    auto it = firstEntry_.find(std::string(text));
    return it == firstEntry_.end() ? std::string(text) : translations_[it->second];
}

void TLangModule::InstallFont(std::string_view resourceName)
{
    if (FontInstaller)
        FontInstaller->InstallFont(resourceName, FontFaceOfResource(resourceName));
}

void TLangModule::RemoveFont(std::string_view resourceName)
{
    if (FontInstaller)
        FontInstaller->RemoveFont(resourceName, FontFaceOfResource(resourceName));
}

} // namespace zl
