#pragma once

#include "model/Events.h"
#include "model/FObject.h"

#include <array>
#include <string>

namespace zl {

class TCalKit;
class TCalKits;

constexpr int kBuiltInKitCount = 12;
constexpr double kMinSystemZ0 = 5.0;
constexpr double kMaxSystemZ0 = 250.0;

// The application's calibration-kit store: the twelve kits, the current
// one, and the system reference impedance every standard response is
// referred to. Built-in kits are overlaid with the user's kit files at
// creation; kits that differ from their built-in definition are written
// back at destruction and the files of the others removed.
class TCalKitsModule final : public TFObject {
public:
    TCalKitsModule();
    ~TCalKitsModule() override;

    double SystemZ0 = 50.0; // ohm, 5..250
    FOwned<TCalKits> Kits;  // null until DataModuleCreate
    // After any change of a kit, a standard, the current kit or SystemZ0;
    // the sender is what changed.
    TNotifyEvent OnChange;

    // Cleared, the destruction leaves the kit files as they are: they belong
    // to another copy of the program that is running.
    bool SaveAtEnd = true;

    // CreateBuiltInKits, then LoadAllKits.
    void DataModuleCreate();
    // SaveAllKits while SaveAtEnd is set.
    void DataModuleDestroy();

    // The twelve kits in the interface's language (kit 10 is "Type III" in
    // service mode), then kit 0 made current.
    void CreateBuiltInKits();

    TCalKit* CurrentKit() const;

    // Unchanged (near equality, before clamping): nothing. Otherwise
    // clamped to 5..250, stored, OnChange (sender: the module). Values that
    // are not finite change nothing.
    void SetSystemZ0(double ohm);

    bool IsCurrentKitModified() const;
    // The current kit back to its built-in definition, then OnChange.
    // SystemZ0 stays.
    void RestoreCurrentKit();

    // Kit n (0-based) of the list to and from "CalKit/CalKitNN.dat" with
    // NN = n + 1; the folder is created when missing. No events. A file that
    // cannot be read or holds no kit leaves the built-in kit, and the file
    // is not removed while that kit stays unchanged.
    void LoadAllKits();
    // Every kit is tried; the first failed write is thrown afterwards.
    void SaveAllKits();
    static std::string KitFilePath(int index);

    void NotifyChange(TFObject* sender);

private:
    // Kits whose file the start could not take.
    std::array<bool, kBuiltInKitCount> fileNotRead_{};
};

// The application's kit store; set by start-up, not owned.
extern TCalKitsModule* CalKitsModule;

// The system impedance of CalKitsModule, 50 ohm while there is none.
double CurrentSystemZ0();

} // namespace zl
