/*
 * A newly measured power table waits in NewPowerTable until it is applied or discarded, while
 * PowerTable is the one that level lookups and the written stream use. Applying swaps the two
 * inside ChangeCorrection and then saves to the EEPROM if a power calibration is present. A table
 * can also arrive as a stream through ReadPowerTable, which LoadPowerCalibrationFile uses too, but
 * only with no device or one whose ModelIndex is 0.
 */
#include "calibration/CalibratorModule.h"

#include "acquisition/Device.h"
#include "acquisition/Scanner.h"
#include "calibration/CalibrationHost.h"
#include "model/TextRoutines.h"
#include "platform/AtomicFile.h"
#include "platform/Folders.h"

#include <optional>

namespace zl {

namespace {

// Far above any table a power calibration measures; a larger file is not read.
constexpr size_t kMaxPowerFileSize = 0x40000;

} // namespace

void TCalibratorModule::DacCodeForLevel(int& attenuator, int& dacCode, double level, double frequency) const
{
    // With the correction off, neither output is written, so the caller must have set both
    // beforehand.
    if (!powerCorrectionOff_)
        PowerCodesForLevel(PowerTable, level, frequency, attenuator, dacCode);
}

void TCalibratorModule::ApplyPowerCalibration()
{
    ChangeCorrection([this] {
        // Emptying the old table first makes the swap leave NewPowerTable empty.
        PowerTable.clear();
        PowerTable.swap(NewPowerTable);
    });
    if (!IsPowerCalibrationMissing())
        SaveToEeprom();
    NewPowerTable.clear();
    Changed();
}

void TCalibratorModule::DiscardPowerCalibration()
{
    NewPowerTable.clear();
    Changed();
}

PowerStreamStatus TCalibratorModule::ReadPowerTable(std::span<const uint8_t> stream)
{
    const PowerStreamStatus status = DecodePowerStream(stream, PowerTable);
    // The time kept is that of reading; a NotVersion1 result keeps the earlier one.
    if (status != PowerStreamStatus::NotVersion1)
        PowerTableTime = NowDateTime();
    return status;
}

std::vector<uint8_t> TCalibratorModule::WritePowerTable() const
{
    TScanner* scanner = Host ? Host->Scanner() : nullptr;
    return EncodePowerStream(PowerTable, DateTimeText(PowerTableTime), scanner ? scanner->GetTemperature() : 0.0);
}

std::string TCalibratorModule::PowerCalibrationPath() { return ProgramFolder() + "PCZL2650.dat"; }

void TCalibratorModule::LoadPowerCalibrationFile()
{
    if (Device && Device->ModelIndex != 0)
        return;
    const std::string path = PowerCalibrationPath();
    // A missing file, or one that cannot be read, leaves the table as it is; nothing is said.
    const std::optional<std::string> bytes = ReadRegularFile(path, kMaxPowerFileSize);
    if (!bytes)
        return;
    ReadPowerTable({reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()});
    Changed();
}

} // namespace zl
