/*
 * Builds the list of built-in kits, overlays it with the user's kit files and writes the modified
 * kits back at the end. DataModuleCreate must run first, because the other methods work on the
 * list it makes; before that they find no kit. A kit's position in the list is also its file
 * number, so the order of the definitions is part of the file format. Changes from standards, kits
 * and the list all arrive at NotifyChange, the one place that raises OnChange. Files that could
 * not be read at the start are remembered in fileNotRead_, which keeps the final save from
 * removing them.
 */
#include "calibration/CalKitsModule.h"

#include "calibration/CalKit.h"
#include "calibration/CalKits.h"
#include "calibration/CalStd.h"
#include "display/LangModule.h"
#include "model/Complex.h"
#include "model/FastIni.h"
#include "model/ModeFlags.h"
#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/Folders.h"

#include <cmath>
#include <string>
#include <vector>

namespace zl {

TCalKitsModule* CalKitsModule = nullptr;

double CurrentSystemZ0() { return CalKitsModule ? CalKitsModule->SystemZ0 : 50.0; }

namespace {

struct BuiltInStd {
    const char* name;
    CalStdValues values;
};

struct BuiltInKit {
    const char* english;
    const char* russian;
    BuiltInStd standards[kKitStandards];
};

// The two empty braces zero the C and L coefficients, leaving an ideal termination behind an
// offset line.
CalStdValues Line(double delay, double z0, double loss) { return {{}, {}, delay, z0, loss}; }

CalStdValues OpenModel(double c0, double c1, double c2, double c3, double delay, double z0, double loss)
{
    return {{c0, c1, c2, c3}, {}, delay, z0, loss};
}

// Four standards with nothing but an offset impedance.
BuiltInKit PlainKit(const char* english, const char* russian, double z0)
{
    return {english,
            russian,
            {{"Short", Line(0, z0, 0)}, {"Open", Line(0, z0, 0)}, {"Load", Line(0, z0, 0)}, {"Thru", Line(0, z0, 0)}}};
}

// Load and Thru share one set of values, and the single name serves both interface languages.
BuiltInKit Kit(const char* name, const char* shortName, CalStdValues shortValues, const char* openName,
               CalStdValues openValues, CalStdValues loadThru)
{
    return {name,
            name,
            {{shortName, shortValues}, {openName, openValues}, {"Load", loadThru}, {"Thru", loadThru}}};
}

// Entries may not be reordered or inserted in the middle: the user's saved files would then
// overlay different kits.
std::vector<BuiltInKit> BuiltInKits(bool serviceMode)
{
    std::vector<BuiltInKit> kits;
    kits.push_back(PlainKit("Not Def 50 Ohm", "Не опред. 50 Ом", 50));
    kits.push_back(PlainKit("Not Def 75 Ohm", "Не опред. 75 Ом", 75));
    kits.push_back(Kit("09XD47E-380 -F-", "Short -F-", Line(5.0368e-11, 50, 0), "Open -F-",
                       Line(4.1095e-11, 50, 0), Line(0, 50, 0)));
    kits.push_back(Kit("09XD47E-380 -M-", "Short -M-", Line(5.0368e-11, 50, 0), "Open -M-",
                       OpenModel(1.9951e-13, 1.3274e-25, -2.1797e-34, 2.627e-44, 4.1095e-11, 50, 0), Line(0, 50, 0)));
    kits.push_back(Kit("H4.7 Type-N -F-", "Short -F-", Line(9.3e-14, 50, 7e8), "Open -F-",
                       OpenModel(1.191e-13, -3.7e-26, 2.63e-35, 5.5e-45, -1.368e-11, 50, 7e8), Line(0, 50, 0)));
    kits.push_back(Kit("H4.7 Type-N -M-", "Short -M-", Line(1.782e-11, 50, 2.1e9), "Open -M-",
                       OpenModel(6.414e-14, -1.4307e-25, 8.292e-35, 7.6e-46, 1.74e-11, 50, 7e8), Line(0, 50, 0)));
    kits.push_back(Kit("Agil. 85032B -F-", "Short -F-", Line(9.3e-14, 49.992, 7e8), "Open -F-",
                       OpenModel(1.1909e-13, -3.6955e-26, 2.6258e-35, 5.5136e-45, 0, 50, 7e8), Line(0, 50, 7e8)));
    kits.push_back(Kit("Agil. 85032B -M-", "Short -M-", Line(1.7817e-11, 50.209, 2.1002e9), "Open -M-",
                       OpenModel(6.214e-14, -1.4307e-25, 8.292e-35, 7.6e-46, 1.7411e-11, 50, 7e8), Line(0, 50, 7e8)));
    kits.push_back(Kit("Agil. 85036B -F-", "Short -F-", Line(0, 75, 1.13e9), "Open -F-",
                       OpenModel(6.35e-14, 8.4e-26, 5.6e-35, 0, 0, 75, 1.13e9), Line(0, 75, 1.13e9)));
    kits.push_back(Kit("Agil. 85036B -M-", "Short -M-", Line(1.7544e-11, 75, 1.13e9), "Open -M-",
                       OpenModel(4.1e-14, 4e-26, 5e-36, 0, 1.7544e-11, 75, 1.13e9), Line(0, 75, 1.13e9)));
    // Both branches add exactly one kit, so the last one stays at index 11, with CalKit12.dat, in
    // either mode.
    if (serviceMode)
        kits.push_back(Kit("Type III", "Short -M-", Line(8.3e-14, 50, 2.1002e9), "Open -M-",
                           OpenModel(6.214e-14, -1.4307e-25, 8.292e-35, 7.6e-46, -8.3e-14, 50, 7e8), Line(0, 50, 7e8)));
    else
        kits.push_back(PlainKit("Empty", "Пустой", 50));
    kits.push_back(PlainKit("Empty", "Пустой", 50));
    return kits;
}

} // namespace

TCalKitsModule::TCalKitsModule() : TFObject(nullptr) {}

TCalKitsModule::~TCalKitsModule() = default;

void TCalKitsModule::DataModuleCreate()
{
    // The built-in kits must exist first, since loading only walks the list and overlays what is
    // there.
    CreateBuiltInKits();
    LoadAllKits();
}

void TCalKitsModule::DataModuleDestroy()
{
    // SaveAllKits can throw when files are refused, so the caller of this method has to be ready
    // for that.
    if (SaveAtEnd)
        SaveAllKits();
}

void TCalKitsModule::CreateBuiltInKits()
{
    Kits = CreateOwned<TCalKits>(this);
    const bool english = UseEnglishTexts();
    for (const BuiltInKit& def : BuiltInKits(IsServiceMode())) {
        // Creation order gives the position in the list, and likewise the standards' positions in
        // the kit.
        auto* kit = TFObject::Create<TCalKit>(Kits.get(), english ? def.english : def.russian);
        for (const BuiltInStd& s : def.standards)
            TFObject::Create<TCalStd>(kit, s.name, s.values);
    }
    Kits->SetCurrentKit(0);
}

TCalKit* TCalKitsModule::CurrentKit() const { return Kits ? Kits->CurrentKit() : nullptr; }

void TCalKitsModule::SetSystemZ0(double ohm)
{
    // NaN has to be stopped here, because it would pass both range comparisons below and be
    // stored.
    if (!std::isfinite(ohm) || NearlyEqual(ohm, SystemZ0))
        return;
    // A request for 3 ohm is stored as 5, one for 300 as 250.
    if (ohm <= kMinSystemZ0)
        ohm = kMinSystemZ0;
    else if (ohm > kMaxSystemZ0)
        ohm = kMaxSystemZ0;
    SystemZ0 = ohm;
    NotifyChange(this);
}

bool TCalKitsModule::IsCurrentKitModified() const
{
    const TCalKit* kit = CurrentKit();
    return kit && !kit->IsDefault();
}

void TCalKitsModule::RestoreCurrentKit()
{
    // RestoreDefaults raises no event, so the notice below is the only one for the whole
    // restoration.
    if (TCalKit* kit = CurrentKit())
        kit->RestoreDefaults();
    NotifyChange(this);
}

std::string TCalKitsModule::KitFilePath(int index)
{
    const int number = index + 1;
    std::string name = "CalKit";
    // Index 0 gives CalKit01.dat and index 11 gives CalKit12.dat; the two digits are enough for 99
    // kits.
    name += static_cast<char>('0' + number / 10 % 10);
    name += static_cast<char>('0' + number % 10);
    return DataSubfolder("CalKit", true) + name + ".dat";
}

void TCalKitsModule::LoadAllKits()
{
    if (!Kits)
        return;
    for (int i = 0; i < Kits->KitCount(); ++i) {
        const std::string path = KitFilePath(i);
        if (!FileExists(path))
            continue;
        // Caught for each kit separately, so one unreadable file does not keep the later kits from
        // loading.
        try {
            Kits->Kit(i)->ReadKitFile(TFastIni(path));
        } catch (const FileError&) {
            // The user's file, whatever it holds, outlives this run.
            if (static_cast<size_t>(i) < fileNotRead_.size())
                fileNotRead_[static_cast<size_t>(i)] = true;
        }
    }
}

void TCalKitsModule::SaveAllKits()
{
    if (!Kits)
        return;
    // Every kit is written whatever befell another; each file that could
    // not be is told, one line each.
    std::vector<FileError> refused;
    for (int i = 0; i < Kits->KitCount(); ++i) {
        const TCalKit* kit = Kits->Kit(i);
        const std::string path = KitFilePath(i);
        if (kit->IsDefault()) {
            // The kit is at its defaults because its file could not be taken, not because the user
            // restored it, so the file stays. Once the user modifies such a kit, the write below
            // replaces the file.
            if (static_cast<size_t>(i) < fileNotRead_.size() && fileNotRead_[static_cast<size_t>(i)])
                continue;
            try {
                // A file left over from earlier changes would be overlaid again at the next start
                // and undo the user's restoration.
                RemoveWrittenFile(path);
            } catch (const FileError&) {
                // A file that cannot be removed is left alone.
            }
            continue;
        }
        try {
            DataSubfolderForWriting("CalKit"); // or why it cannot be made
            TFastIni ini;
            ini.Rename(path, false);
            kit->WriteToIni(ini);
            SaveIniReplacing(ini);
        } catch (const FileError& e) {
            refused.push_back(NamingFile(e, path));
        }
    }
    // A single failure is thrown as the FileError it is; only several are merged into one
    // BilingualError.
    if (refused.size() == 1)
        throw refused.front();
    if (refused.empty())
        return;
    // The two texts grow side by side, one line for each refused file, so two failures give two
    // lines in either language.
    std::string english, shown;
    for (const FileError& e : refused) {
        english += (english.empty() ? "" : "\n") + std::string(e.English());
        // In the interface's language already.
        shown += (shown.empty() ? "" : "\n") + std::string(e.what());
    }
    throw BilingualError(english, shown);
}

void TCalKitsModule::NotifyChange(TFObject* sender) { Raise(OnChange, sender); }

} // namespace zl
