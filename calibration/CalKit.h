#pragma once

#include "model/FObject.h"

#include <string>

namespace zl {

class TCalStd;
class TCustomIniFile;
class TFastIni;

// Positions of the standards in a kit (not the calibrator's CalStdType).
constexpr int kKitShort = 0;
constexpr int kKitOpen = 1;
constexpr int kKitLoad = 2;
constexpr int kKitThru = 3;
constexpr int kKitStandards = 4;

// A calibration kit: its four standards as members, always Short, Open,
// Load, Thru. Changes reach TCalKitsModule::OnChange through the kit list.
class TCalKit final : public TFContainer {
public:
    TCalKit(TFObject* owner, std::string name);

    std::string Name;
    const std::string DefaultName;
    int SelectedStandard = 0; // the standard the kit keys show, 0..3

    // Standard `index` by position; null outside the members.
    TCalStd* Standard(int index) const;

    // Stores the name, control characters as blanks (a line break would
    // write keys into the kit file), and raises OnChange.
    void SetName(const std::string& name);
    // Ignored when unchanged or outside 0..number of standards - 1.
    void SetSelectedStandard(int index);
    // "SHORt", "OPEN", "LOAD", "THRU", else "NONE".
    static std::string GetStandardTypeText(int index);

    bool IsDefault() const;
    // No event.
    void RestoreDefaults();

    // Section "CalKit" key "Name", then the standards in the sections
    // "Short", "Open", "Load", "Thru".
    void WriteToIni(TCustomIniFile& ini) const;
    // A missing name keeps the current one. No event.
    void ReadFromIni(const TCustomIniFile& ini);
    // ReadFromIni of a kit file's store; one without a kit's sections throws
    // FileKindError and changes nothing. No event.
    void ReadKitFile(const TFastIni& ini);

    // A kit file by name: without folder in "CalKit", without extension
    // with ".dat". SaveKit replaces the file (no event); LoadKit reads an
    // existing file and raises OnChange, a missing one changes nothing, and
    // one without a kit's sections throws FileKindError and changes nothing.
    void SaveKit(const std::string& fileName) const;
    void LoadKit(const std::string& fileName);
    static std::string KitFileName(std::string fileName);

    // Passes a change of the kit or one of its standards up to the list.
    void NotifyChange(TFObject* sender);

protected:
    void Init() override {}
    void BeforeAdd(TFObject*) override {}
};

// A kit or standard name from outside: control characters become blanks.
std::string BlankControlCharacters(std::string text);

} // namespace zl
