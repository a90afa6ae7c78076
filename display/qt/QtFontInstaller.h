#pragma once

#include "display/FontInstaller.h"

#include <QString>

#include <map>
#include <string>

namespace zl {

// Registers the embedded fonts with Qt straight from the resource bytes and
// makes their face names ("Kavel Tahoma", ...) substitutes for the family
// each font really carries. No font file is written or read. Needs a
// QGuiApplication; main thread only.
class QtFontInstaller final : public IFontInstaller {
public:
    void InstallFont(std::string_view resourceName, std::string_view faceName) override;
    void RemoveFont(std::string_view resourceName, std::string_view faceName) override;

    // The family the font of that resource registered as; empty when it is not installed.
    QString FamilyOf(std::string_view resourceName) const;

private:
    struct Installed {
        int id;
        QString family;
    };
    std::map<std::string, Installed, std::less<>> installed_;
};

} // namespace zl
