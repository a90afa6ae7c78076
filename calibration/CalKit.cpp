/*
 * Keeps a calibration kit's name, selection and four standards, and moves them to and from ini
 * stores. One position indexes both the owned members and the section names, so the standards must
 * be created in the order Short, Open, Load, Thru. The setters report through NotifyChange, which
 * climbs to the owning list, while RestoreDefaults and the plain reads stay silent and leave the
 * notice to their caller. LoadKit resolves the path, lets ReadKitFile check and read the store,
 * and notifies once at the end.
 */
#include "calibration/CalKit.h"

#include "calibration/CalKits.h"
#include "calibration/CalStd.h"
#include "model/FastIni.h"
#include "model/IniContents.h"
#include "model/TextRoutines.h"
#include "platform/Folders.h"

namespace zl {

namespace {

const char* const kSections[kKitStandards] = {"Short", "Open", "Load", "Thru"};

} // namespace

// Name takes a copy before the argument is moved into DefaultName; this relies on Name being
// declared first in the class.
TCalKit::TCalKit(TFObject* owner, std::string name) : TFContainer(owner), Name(name), DefaultName(std::move(name)) {}

TCalStd* TCalKit::Standard(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= Count())
        return nullptr;
    return dynamic_cast<TCalStd*>(Members()[static_cast<size_t>(index)]);
}

std::string BlankControlCharacters(std::string text)
{
    // Without the cast, bytes from 0x80 up, as in UTF-8 Cyrillic, would be negative where char is
    // signed and would be blanked as control characters.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    return text;
}

void TCalKit::SetName(const std::string& name)
{
    Name = BlankControlCharacters(name);
    NotifyChange(this);
}

void TCalKit::SetSelectedStandard(int index)
{
    if (index == SelectedStandard || index < 0 || static_cast<size_t>(index) >= Count())
        return;
    SelectedStandard = index;
    NotifyChange(this);
}

std::string TCalKit::GetStandardTypeText(int index)
{
    switch (index) {
    case kKitShort: return "SHORt";
    case kKitOpen: return "OPEN";
    case kKitLoad: return "LOAD";
    case kKitThru: return "THRU";
    default: return "NONE";
    }
}

// The selected standard does not count as a modification, and it is not written to the kit file
// either.
bool TCalKit::IsDefault() const
{
    if (Name != DefaultName)
        return false;
    for (int i = 0; i < kKitStandards; ++i)
        if (const TCalStd* s = Standard(i); s && !s->IsDefault())
            return false;
    return true;
}

void TCalKit::RestoreDefaults()
{
    Name = DefaultName;
    for (int i = 0; i < kKitStandards; ++i)
        if (TCalStd* s = Standard(i))
            s->RestoreDefaults();
}

void TCalKit::WriteToIni(TCustomIniFile& ini) const
{
    ini.WriteString("CalKit", "Name", Name);
    for (int i = 0; i < kKitStandards; ++i)
        if (const TCalStd* s = Standard(i))
            s->WriteToIni(ini, kSections[i]);
}

void TCalKit::ReadFromIni(const TCustomIniFile& ini)
{
    Name = ini.ReadString("CalKit", "Name", Name);
    for (int i = 0; i < kKitStandards; ++i)
        if (TCalStd* s = Standard(i))
            s->ReadFromIni(ini, kSections[i]);
}

std::string TCalKit::KitFileName(std::string fileName)
{
    DefaultFileExt(fileName, ".dat");
    // The extension is settled first, so "my" becomes "my.dat" and then gets the CalKit folder in
    // front; a name with a folder keeps its own.
    if (!HasFolder(fileName))
        fileName = DataSubfolder("CalKit", true) + fileName;
    return fileName;
}

void TCalKit::SaveKit(const std::string& fileName) const
{
    TFastIni ini;
    ini.Rename(DataFilePathToWrite(fileName, "CalKit", ".dat"), false);
    WriteToIni(ini);
    SaveIniReplacing(ini);
}

void TCalKit::LoadKit(const std::string& fileName)
{
    const std::string path = KitFileName(fileName);
    if (!FileExists(path))
        return;
    // A refused file throws here, so listeners get no notice for a kit that did not change.
    ReadKitFile(TFastIni(path));
    NotifyChange(this);
}

void TCalKit::ReadKitFile(const TFastIni& ini)
{
    // This check has to precede ReadFromIni, which overwrites the kit key by key and could not be
    // undone halfway.
    RequireFileKind(ini, {"CalKit", kSections[0], kSections[1], kSections[2], kSections[3]},
                    "is not a calibration kit", "не является калибровочным набором");
    ReadFromIni(ini);
}

void TCalKit::NotifyChange(TFObject* sender)
{
    // A kit whose owner is not a kit list changes without telling anyone.
    if (auto* kits = OwnerAs<TCalKits>())
        kits->NotifyChange(sender);
}

} // namespace zl
