#pragma once

#include "model/FObject.h"
#include "model/FixtParam.h"

#include <array>
#include <string>

namespace zl {

class TCustomIniFile;

// The model of one standard, in SI units: the capacitance polynomial of an
// Open (F, F/Hz, F/Hz^2, F/Hz^3), the inductance polynomial of a Short (H,
// H/Hz, ...), and the offset line before the termination: one-way delay (s),
// characteristic impedance (ohm) and loss (ohm/s at 1 GHz).
struct CalStdValues {
    std::array<double, 4> C{};
    std::array<double, 4> L{};
    double OffsetDelay = 0.0;
    double OffsetZ0 = 0.0;
    double OffsetLoss = 0.0;
};

// Whether a standard reads the file as one-port data: a name ending in
// ".s1p", in any letter case.
bool IsOnePortTouchstoneName(const std::string& path);

// One standard of a kit: its model with the values it was built with as
// defaults, or, when UseDatabaseStd is on, the network of a Touchstone file.
// Every change reaches TCalKitsModule::OnChange through the kit (sender:
// this standard).
class TCalStd final : public TFObject {
public:
    TCalStd(TFObject* owner, std::string name, const CalStdValues& values);

    std::string Name;
    const std::string DefaultName;

    // Index 0..3 (C, L) or 0 delay, 1 Z0, 2 loss (offset); 0 for any other.
    double GetC(int index) const;
    double GetL(int index) const;
    double GetOffset(int index) const;
    // Store under the same indexes (others, and values that are not finite,
    // store nothing) and raise OnChange in every case.
    void SetC(int index, double value);
    void SetL(int index, double value);
    void SetOffset(int index, double value);

    const CalStdValues& Values() const { return values_; }
    const CalStdValues& Defaults() const { return defaults_; }

    bool UseDatabaseStd() const { return useDatabaseStd_; }
    // On only while a data file is named and its network holds a frequency.
    void SetUseDatabaseStd(bool on);
    const std::string& TouchstoneFile() const { return touchstoneFile_; }
    // A new path is loaded: ".s1p" (any case) as one-port data into S21 for
    // a standard named "Thru", into S11 otherwise; any other extension as
    // two-port data (IsOnePortTouchstoneName). A file that gives a network is
    // stored with it; one that gives none changes nothing and answers false,
    // one the reader refuses changes nothing and throws TouchstoneError, one
    // it cannot read (over its bound, not a file) FileError. The path in use
    // is read again only while it gave no network. The flag is not
    // re-evaluated.
    bool SetTouchstoneFile(const std::string& path);
    const TFixtParam& Network() const { return network_; }

    // Name and values back to their defaults, data use off, no file; the
    // network keeps its data. No event.
    void RestoreDefaults();
    bool IsDefault() const;

    // The keys "Name", "C0".."C3", "L0".."L3", "OffsetDelay", "OffsetZ0",
    // "OffsetLoss", "UseDatabaseStd", "TouchstoneFile", in this order.
    void WriteToIni(TCustomIniFile& ini, const std::string& section) const;
    // Missing keys keep the current values, except the flag (false) and the
    // file (empty); a named file is loaded. No event.
    void ReadFromIni(const TCustomIniFile& ini, const std::string& section);

protected:
    void Init() override {}

private:
    void Changed();
    TFixtParam ReadNetwork(const std::string& path) const;

    CalStdValues values_;
    const CalStdValues defaults_;
    bool useDatabaseStd_ = false;
    std::string touchstoneFile_;
    TFixtParam network_;
};

} // namespace zl
