#pragma once

#include "calibration/CalTypes.h"
#include "calibration/Calibr.h"
#include "calibration/PowerTable.h"
#include "calibration/WaitSweep.h"
#include "acquisition/PowerCorrection.h"
#include "acquisition/ScannerCalibrator.h"
#include "model/CalibratorServices.h"
#include "model/Complex.h"
#include "model/Events.h"
#include "model/FObject.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace zl {

class ICalibrationHost;
class IRegistry;
class TIfImageCheck;
class TSweepHold;

// The application object that owns the calibration state: the user and the
// factory calibration sets, the standards the next calibration run
// measures, the correction switches, and the correction of every measured
// point, and the power table that sets every point's output codes. Main
// thread only.
class TCalibratorModule final : public TFObject,
                                public IScannerCalibrator,
                                public IPowerCorrection,
                                public ICalibratorServices {
public:
    // `registry` (may be null) gives the remembered kit ("CalKitNumber").
    explicit TCalibratorModule(IRegistry* registry = nullptr);
    ~TCalibratorModule() override;

    std::unique_ptr<TCalibr> UserCalibration;
    std::unique_ptr<TCalibr> FactoryCalibration;
    bool FactoryRun = false;
    // [standard type][port]: what the next calibration run measures.
    TCalibr::PerStandard<bool> SelectedStandards{};
    // After the calibration state changed (sender: the module).
    TNotifyEvent OnChange;
    // After the instrument memory's factory data were read or written.
    TNotifyEvent OnFailureChange;

    // The power table in use (usable from 2 rows), the one the last power
    // calibration measured (waiting for Apply or Cancel), and when a table
    // was last read or measured.
    TPowerCodes PowerTable;
    TPowerCodes NewPowerTable;
    TDateTime PowerTableTime = 0.0;

    // Selects the remembered kit, switches every correction on and reads
    // the factory and then the power calibration file (model 0 only).
    void DataModuleCreate();
    // Frees both sets.
    void DataModuleDestroy();

    TCalibr& GetUserCalibration() { return *UserCalibration; }
    TCalibr& GetFactoryCalibration() { return *FactoryCalibration; }

    // Thru at the transmission port; Short and Open at the reflection port
    // or the reference receiver's index; Load at the reflection port when
    // its receiver exists.
    bool CanMeasureStandard(int type, int port) const;
    void ClearStandardSelection();
    bool IsStandardSelected(int type, int port) const;
    // Selecting a pair the instrument cannot measure throws AbortError
    // "Invalid argument in method Calibrate" and changes nothing; a type
    // outside 0..3 does nothing.
    void SelectStandard(int type, int port, bool on);

    // The main window, through which a calibration run reaches the active
    // channel, the scanner and the progress window; null measures nothing.
    ICalibrationHost* Host = nullptr;

    // Measures standard t0 at port 0 and t1 at port 1 (-1: none; a pair
    // the instrument cannot measure is silently left out) in one sweep
    // over a copy of the active channel's sweep, into the user set or,
    // with `factory`, the factory set. A factory run advises the eighth kit
    // first (declined: nothing happens, no event) and measures with the
    // system correction off, which is on again afterwards. OnChange at the
    // end. False when nothing was measured (declined, the start-up check
    // holds the sweep, or the sweep did not complete). SweepInUse, with
    // nothing changed, while another procedure or a client holds the sweep.
    bool Calibrate(int t0, int t1, bool factory) { return MeasureStandards(t0, t1, factory) == TSweepEnd::Completed; }
    // The same, telling how the measurement ended (NotStarted also for a
    // declined factory run).
    TSweepEnd MeasureStandards(int t0, int t1, bool factory);
    // The same under the hold of a procedure that measures standards of its
    // own (the spur search's recalibration).
    TSweepEnd MeasureStandards(int t0, int t1, bool factory, const TSweepHold& hold);
    // One calibration sweep and the storing of the selected standards, under
    // the hold the caller took: Completed, or how it did not complete (Esc,
    // given up, lost link, nothing to sweep) or did not start (the start-up
    // check holds the sweep).
    TSweepEnd RunCalibration(const TSweepHold& hold);
    // The settings of a calibration sweep: those of the active channel,
    // with the fixed service sweep of a factory run.
    RangeParam CalibrationParams(const RangeParam& active) const;
    // Remembers the current kit ("CalKitNumber"); registry errors are ignored.
    void SaveKitNumber();
    // The factory set holds no terms.
    bool IsFactoryCalibrationMissing() const { return !FactoryCalibration->ErrorTerms; }
    // The tag of the user calibration's method at port 0 or 1 ("F1",
    // "RO", ...), empty without one or while the user correction is off.
    std::string CalibrationInfoText(int port) const;
    // The method of the user calibration applied to the points of `range`
    // at port 0 or 1: none while the user correction is off, for every
    // channel or for that range alone (a procedure's own sweep).
    uint8_t AppliedUserMethod(const TRange& range, int port) const;
    // Its tag, empty for none: what the range's traces and files name.
    std::string CalibrationInfoText(const TRange& range, int port) const;

    // ---- Service procedures ------------------------------------------------
    // Each borrows the sweep through Host and gives it back as it was.

    // Two sweeps of 21 points with the power meter, at the down and the up
    // DAC code: the largest difference between the level step the meter
    // saw and the one the reference receiver saw (Nonlinearity, dB), and
    // how far the up level stayed below +3 dBm (Clearance, dB). A complete
    // run rewrites "Power.log"; a failed write is reported and the results
    // stay. Both 0 when a sweep did not complete.
    void LinearityCheck();
    double Nonlinearity = 0;
    double Clearance = 0;
    static constexpr const char* kLinearityLogName = "Power.log";
    // One line of it (without its line end): "Freq %02.2lf PUp ... NL %02.3lf".
    static std::string LinearityLogLine(double frequency, double powerUp, double powerDown, double receiverUp,
                                        double receiverDown, double nonlinearity);
    // After the link came up (model 0, not in demo mode): the IF image
    // check, whose end starts the user's sweep. False when it did not start.
    bool StartIfImageCheck();
    std::unique_ptr<TIfImageCheck> IfImageCheck;
    // While that check holds the sweep: the instrument is not the user's yet.
    bool StartupCheckRunning() const;
    // How far each pair of band shifts can move before the reference level
    // changes by more than 10 dB somewhere: the four margins in a report
    // box (model 0 only). The band shifts in force before come back.
    void OscillatorTuningTest();
    // Signal up, signal down, heterodyne up, heterodyne down (MHz) of the
    // last test.
    std::array<double, 4> TuningMargins{};
    // The report text of four margins.
    static std::string TuningReport(const std::array<double, 4>& margins);
    // Measures a new power table into NewPowerTable: the power meter fixes
    // the reference state (code 800, group 0) at the 432 frequencies of the
    // service grid, the reference receiver follows the 88 states of 8
    // attenuator groups and 11 DAC codes. Esc, a lost link or a frequency
    // the meter gave no reading at (reported) leave no new table. Sets
    // PowerTableTime; OnChange.
    void PowerCalibration();
    static constexpr int kPowerCalibrationPoints = 432;

    // Factory-run sweep settings.
    static constexpr int kFactoryPoints = 432;
    static constexpr int32_t kFactoryIFBW = 300;
    static constexpr double kFactoryPower = -10.0;
    // The kit a factory run recommends ("Agil. 85032B -M-").
    static constexpr int kFactoryKitIndex = 7;

    // OnChange, for changes made to a set directly.
    void NotifyChange() { Changed(); }

    // Clear a set, then OnChange.
    void ClearUserCalibration();
    void ClearFactoryCalibration();
    // Clears the user set and switches every correction on, then OnChange.
    void Preset();
    // Whatever changes the terms a reading passes through (the switches
    // below, a set cleared, loaded, computed or read, a preset) has every
    // channel's measured points corrected anew at once (the sequencer's
    // CorrectionChanged), held or sweeping; the averages, over the
    // readings, go on. A change of the power table in force starts them
    // over and builds the records anew.
    // The correction switches: the factory correction, the user correction
    // with the receiver normalisation, the output level correction.
    bool SystemCorrectionOff() const { return systemCorrectionOff_; }
    bool UserCorrectionOff() const { return userCorrectionOff_; }
    bool PowerCorrectionOff() const override { return powerCorrectionOff_; }
    // OnChange when the value changed.
    void SetSystemCorrectionOff(bool off);
    void SetUserCorrectionOff(bool off);
    void SetPowerCorrectionOff(bool off);

    // The corrections of one measured point, in place, at `frequency`
    // (MHz); an index below 0 leaves its value alone. With the factory set,
    // unless switched off or missing:
    // A point of a range takes its terms from the set's terms resampled
    // onto that range's points (the same values as interpolating).
    void ApplySystemCorrection(int reflectionReceiver, TComplex& reflection, TComplex& transmission,
                               int transmissionReceiver, const TCorrectionPoint& point) const override;
    // The same with the user set, unless switched off or missing.
    void ApplyUserCorrection(int reflectionReceiver, TComplex& reflection, TComplex& transmission,
                             int transmissionReceiver, const TCorrectionPoint& point) const override;
    // Divides the receiver magnitudes by the user set's normalisation terms.
    void ApplyReceiverCorrection(int reflectionReceiver, TComplex& reflectionMagnitude, TComplex& referenceMagnitude,
                                 int referenceReceiver, TComplex& transmissionMagnitude, int transmissionReceiver,
                                 const TCorrectionPoint& point) const override;

    // ---- Frequency-offset adjustment -------------------------------------------

    // The IF bandwidths of the refining sweeps, Hz.
    static constexpr std::array<int32_t, 8> kFomAdjustIfbwSteps{30000, 10000, 3000, 1000, 300, 100, 30, 10};
    bool FomAdjustBusy() const override { return fomAdjustBusy_; }
    // With frequency-offset mode and its adjustment on in `range`: sweeps
    // 33 points around the range's centre in a borrowed sweep, first over
    // +-0.48 MHz, then narrower at falling IF bandwidths down to the
    // range's own, and stores where receiver B peaks as the adjusted
    // port's value. A first sweep that does not complete changes nothing;
    // a later one ends the refining with the value found so far. Nothing
    // starts while another procedure holds the sweep.
    void FrequencyOffsetAdjust(TRange& range) override;
    // The same for the active channel (the "Adjust Immediate" key).
    void FrequencyOffsetAdjust();

    // ---- Instrument memory ---------------------------------------------------
    // Each operation needs a connected scanner (through Host) and does
    // nothing otherwise, or while another one runs. They pump messages
    // between blocks and raise OnChange at the start, after every block and
    // at the end; the failure event follows every read that ran and every
    // write that was not refused. Those that change the memory stop the
    // sweep and start it again at item 0.

    // Values of EepromOperation.
    static constexpr uint8_t kEepromRead = 0;
    static constexpr uint8_t kEepromWrite = 1; // also the fill
    static constexpr uint8_t kEepromCheck = 2;
    bool EepromBusy = false;
    uint8_t EepromOperation = kEepromRead;
    int EepromProgress = 0; // percent

    // Writes the image (serial number, band shifts, factory calibration,
    // power table) with a read-back of every block; an image too large for
    // the memory is refused with a message, a block that reads back wrong
    // stops the write with its address.
    void SaveToEeprom();
    // Reads the image (not in demo mode): the power table and the factory
    // set are emptied first and refilled, with the serial number and band
    // shifts, only from an image whose CRC and layout hold.
    void LoadFromEeprom() override;
    // Tests 0x1000..0x3FFFF block by block with three patterns, giving every
    // block its contents back; the first failing block is named.
    void CheckEeprom();
    // Fills [from, to) with 0xFF (swapped when reversed, cut at the end of
    // the memory).
    void ClearEeprom(uint32_t from, uint32_t to);
    uint32_t SerialNumber() const override { return serialNumber_; }
    static constexpr uint32_t kMaxSerialNumber = 99999999;
    // Clamped to kMaxSerialNumber; OnChange.
    void SetSerialNumber(uint32_t value);
    // The serial number key's value: rounded down, below 0 gives 0; NaN
    // changes nothing.
    void SetSerialNumberValue(double value);

    // A ".cal" file of the user set. Saving writes nothing and gives false
    // when the set has no terms; loading a damaged file throws FileError
    // (nothing changes), an accepted one raises OnChange. Both throw
    // FileError when the file system fails.
    bool SaveUserCalibration(const std::string& fileName);
    CalReadResult LoadUserCalibration(const std::string& fileName);
    // "FCZL2650.dat" in the program's folder into the factory set; a
    // missing, unreadable or damaged file leaves the set empty.
    CalReadResult LoadFactoryCalibrationFile();
    static std::string FactoryCalibrationPath();

    // ---- Power table -------------------------------------------------------

    // The codes for `level` dBm at `frequency` MHz from the power table;
    // both stay as they are with the correction off or a table under 2 rows.
    void DacCodeForLevel(int& attenuator, int& dacCode, double level, double frequency) const override;
    bool IsPowerCalibrationMissing() const override { return PowerTable.size() < 2; }
    bool HasNewPowerCalibration() const { return NewPowerTable.size() >= 2; }
    // The new table becomes current and, when usable, goes into the
    // instrument's memory with the rest of the image; OnChange.
    void ApplyPowerCalibration();
    // Drops the new table; OnChange.
    void DiscardPowerCalibration();
    // Replaces the current table by a power table stream's rows; a damaged
    // stream leaves it empty. A stream of version 1 sets PowerTableTime.
    PowerStreamStatus ReadPowerTable(std::span<const uint8_t> stream);
    // The current table as a power table stream.
    std::vector<uint8_t> WritePowerTable() const;
    // "PCZL2650.dat" in the program's folder into the current table, then
    // OnChange; errors are not reported (model 0 only).
    void LoadPowerCalibrationFile();
    static std::string PowerCalibrationPath();

private:
    void Changed();
    // The scanner, loop and dialogs of a memory operation; false while not connected or busy.
    bool BeginEeprom(uint8_t operation);
    void EndEeprom();
    void PumpMessages();
    void MemoryMessage(const std::string& text);
    // Writes a block and reads it back; false when it differs or fails.
    bool WriteBlock(uint32_t address, std::span<const uint8_t> data);
    bool ReadBlock(uint32_t address, std::span<uint8_t> data);
    void ReadImage();
    void SetSwitch(bool& flag, bool value);
    // Runs `change`; then the measured points are corrected anew when the
    // terms in force changed, and when the power table in force changed
    // every average starts over and the records are built anew.
    void ChangeCorrection(const std::function<void()>& change);
    // The terms each reading passes through, by their serials (0: none).
    struct TermsInForce {
        uint64_t factory = 0;
        uint64_t user = 0;
        bool operator==(const TermsInForce&) const = default;
    };
    TermsInForce TermsNow() const;
    // A set's terms changed: corrected anew now, unless inside ChangeCorrection.
    void TermsChanged();
    // The measured points corrected anew when the terms in force are not
    // those they were corrected with.
    void CorrectWhenChanged();

    IRegistry* registry_;
    uint32_t serialNumber_ = 0;
    bool systemCorrectionOff_ = false;
    bool userCorrectionOff_ = false;
    bool powerCorrectionOff_ = false;
    bool fomAdjustBusy_ = false;
    // The terms the measured points were last corrected with.
    TermsInForce corrected_;
    int changing_ = 0;
};

// The application's calibrator; set by start-up, not owned.
extern TCalibratorModule* CalibratorModule;

} // namespace zl
