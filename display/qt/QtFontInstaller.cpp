#include "display/qt/QtFontInstaller.h"

#include "platform/ResourceTable.h"

#include <QByteArray>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace zl {

namespace {
QString ToQString(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
} // namespace

void QtFontInstaller::InstallFont(std::string_view resourceName, std::string_view faceName)
{
    if (installed_.count(resourceName) != 0)
        return;
    std::string_view bytes = FindResource(resourceName);
    if (bytes.empty())
        return;
    // The embedded bytes live as long as the program, so Qt may keep using them uncopied.
    int id = QFontDatabase::addApplicationFontFromData(
        QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (id < 0)
        return;
    // A condensed face answers both its base family and its own longer name;
    // the longer one is the face itself.
    QString family;
    for (const QString& name : QFontDatabase::applicationFontFamilies(id))
        if (name.size() > family.size())
            family = name;
    if (!faceName.empty() && !family.isEmpty())
        QFont::insertSubstitution(ToQString(faceName), family);
    installed_.emplace(std::string(resourceName), Installed{id, family});
}

void QtFontInstaller::RemoveFont(std::string_view resourceName, std::string_view faceName)
{
    auto it = installed_.find(resourceName);
    if (it == installed_.end())
        return;
    if (!faceName.empty())
        QFont::removeSubstitutions(ToQString(faceName));
    QFontDatabase::removeApplicationFont(it->second.id);
    installed_.erase(it);
}

QString QtFontInstaller::FamilyOf(std::string_view resourceName) const
{
    auto it = installed_.find(resourceName);
    return it == installed_.end() ? QString() : it->second.family;
}

} // namespace zl
