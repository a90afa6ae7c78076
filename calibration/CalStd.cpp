/*
 * Holds one standard's model coefficients beside their defaults, and optionally a network read
 * from a Touchstone file. The flag useDatabaseStd_ is set only while the network has data and a
 * file name is stored, and the methods that touch any of the three keep it so. The setters report
 * through Changed to the owning kit; ReadFromIni and RestoreDefaults raise nothing.
 */
#include "calibration/CalStd.h"

#include "calibration/CalKit.h"
#include "model/Complex.h"
#include "model/CustomIniFile.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace zl {

namespace {

const char* const kCKeys[] = {"C0", "C1", "C2", "C3"};
const char* const kLKeys[] = {"L0", "L1", "L2", "L3"};

// The value of an index, or null; const or not with its argument.
template <typename Array>
auto Slot(Array& values, int index) -> decltype(&values[0])
{
    return index >= 0 && index < 4 ? &values[static_cast<size_t>(index)] : nullptr;
}

// Index 1 is the offset impedance, which the kit list reads from the Load to set the system
// impedance.
template <typename Values>
auto OffsetSlot(Values& v, int index) -> decltype(&v.OffsetDelay)
{
    switch (index) {
    case 0: return &v.OffsetDelay;
    case 1: return &v.OffsetZ0;
    case 2: return &v.OffsetLoss;
    default: return nullptr;
    }
}

// An index without a slot reads as 0 instead of failing.
double Read(const double* slot) { return slot ? *slot : 0.0; }

bool SameValues(const CalStdValues& a, const CalStdValues& b)
{
    for (size_t i = 0; i < 4; ++i)
        if (!NearlyEqual(a.C[i], b.C[i]) || !NearlyEqual(a.L[i], b.L[i]))
            return false;
    return NearlyEqual(a.OffsetDelay, b.OffsetDelay) && NearlyEqual(a.OffsetZ0, b.OffsetZ0) &&
           NearlyEqual(a.OffsetLoss, b.OffsetLoss);
}

} // namespace

bool IsOnePortTouchstoneName(const std::string& path)
{
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    // A dot before the last slash belongs to a folder: "set.s1p/data" has no extension and is not
    // a one-port name.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    std::string ext = path.substr(dot);
    // The unsigned char parameter matters, as toupper is undefined for negative values other than
    // EOF.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return ext == ".S1P";
}

TCalStd::TCalStd(TFObject* owner, std::string name, const CalStdValues& values)
    : TFObject(owner), Name(name), DefaultName(std::move(name)), values_(values), defaults_(values)
{
}

double TCalStd::GetC(int index) const { return Read(Slot(values_.C, index)); }
double TCalStd::GetL(int index) const { return Read(Slot(values_.L, index)); }
double TCalStd::GetOffset(int index) const { return Read(OffsetSlot(values_, index)); }

// A bad index or a value that is not finite leaves the coefficient alone, but the notice goes out
// all the same. SetL and SetOffset work alike.
void TCalStd::SetC(int index, double value)
{
    if (double* slot = Slot(values_.C, index); slot && std::isfinite(value))
        *slot = value;
    Changed();
}

void TCalStd::SetL(int index, double value)
{
    if (double* slot = Slot(values_.L, index); slot && std::isfinite(value))
        *slot = value;
    Changed();
}

void TCalStd::SetOffset(int index, double value)
{
    if (double* slot = OffsetSlot(values_, index); slot && std::isfinite(value))
        *slot = value;
    Changed();
}

void TCalStd::SetUseDatabaseStd(bool on)
{
    // The file name is tested as well, because RestoreDefaults clears the name but leaves the
    // network loaded. Switching on without data thus counts as off, and raises nothing if it was
    // off already.
    const bool effective = on && network_.HasData() && !touchstoneFile_.empty();
    if (effective == useDatabaseStd_)
        return;
    useDatabaseStd_ = effective;
    Changed();
}

bool TCalStd::SetTouchstoneFile(const std::string& path)
{
    // A file named by a kit file but missing then is read once it is there.
    if (path == touchstoneFile_ && network_.HasData())
        return true;
    // A data-based standard keeps answering from the file it has.
    TFixtParam network = ReadNetwork(path);
    // Reading into a local first means that neither an empty result nor an exception disturbs the
    // current file and network.
    if (!network.HasData())
        return false;
    touchstoneFile_ = path;
    network_ = std::move(network);
    Changed();
    return true;
}

TFixtParam TCalStd::ReadNetwork(const std::string& path) const
{
    TFixtParam network;
    // The choice for one-port files depends on the current Name, so ReadFromIni must read the name
    // before it calls this. Any other extension goes to the two-port reader.
    if (IsOnePortTouchstoneName(path))
        network.LoadTouchstone1Port(path, Name == "Thru" ? 21 : 11);
    else
        network.LoadTouchstone2Port(path);
    return network;
}

void TCalStd::RestoreDefaults()
{
    Name = DefaultName;
    values_ = defaults_;
    useDatabaseStd_ = false;
    touchstoneFile_.clear();
}

bool TCalStd::IsDefault() const
{
    // The network itself is not compared: without a file name it cannot be in use.
    return Name == DefaultName && SameValues(values_, defaults_) && !useDatabaseStd_ && touchstoneFile_.empty();
}

void TCalStd::WriteToIni(TCustomIniFile& ini, const std::string& section) const
{
    ini.WriteString(section, "Name", Name);
    for (size_t i = 0; i < 4; ++i)
        ini.WriteFloat(section, kCKeys[i], values_.C[i]);
    for (size_t i = 0; i < 4; ++i)
        ini.WriteFloat(section, kLKeys[i], values_.L[i]);
    ini.WriteFloat(section, "OffsetDelay", values_.OffsetDelay);
    ini.WriteFloat(section, "OffsetZ0", values_.OffsetZ0);
    ini.WriteFloat(section, "OffsetLoss", values_.OffsetLoss);
    ini.WriteBool(section, "UseDatabaseStd", useDatabaseStd_);
    ini.WriteString(section, "TouchstoneFile", touchstoneFile_);
}

void TCalStd::ReadFromIni(const TCustomIniFile& ini, const std::string& section)
{
    Name = ini.ReadString(section, "Name", Name);
    for (size_t i = 0; i < 4; ++i)
        values_.C[i] = ini.ReadFloat(section, kCKeys[i], values_.C[i]);
    for (size_t i = 0; i < 4; ++i)
        values_.L[i] = ini.ReadFloat(section, kLKeys[i], values_.L[i]);
    values_.OffsetDelay = ini.ReadFloat(section, "OffsetDelay", values_.OffsetDelay);
    values_.OffsetZ0 = ini.ReadFloat(section, "OffsetZ0", values_.OffsetZ0);
    values_.OffsetLoss = ini.ReadFloat(section, "OffsetLoss", values_.OffsetLoss);
    // Unlike the values above, a missing flag or file name does not keep the current one but means
    // off and none.
    const bool wanted = ini.ReadBool(section, "UseDatabaseStd", false);
    touchstoneFile_ = ini.ReadString(section, "TouchstoneFile", "");
    if (!touchstoneFile_.empty()) {
        // A file the reader refuses or cannot read gives no data, as a
        // missing one does.
        try {
            network_ = ReadNetwork(touchstoneFile_);
        } catch (const FileError&) {
            // The old network must go, or the new file name would be paired with another file's
            // data. The name itself stays, so it is saved again and SetTouchstoneFile can retry
            // it.
            network_.Clear();
        }
    }
    // Decided last, since it depends on whether the file just gave data.
    useDatabaseStd_ = wanted && network_.HasData() && !touchstoneFile_.empty();
}

void TCalStd::Changed()
{
    // A standard that has no kit as its owner changes silently.
    if (auto* kit = OwnerAs<TCalKit>())
        kit->NotifyChange(this);
}

} // namespace zl
