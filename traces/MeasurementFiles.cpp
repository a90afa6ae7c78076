#include "model/ExportNumber.h"
#include "model/FastIni.h"
#include "model/IniContents.h"
#include "model/Range.h"
#include "model/TextRoutines.h"
#include "platform/AtomicFile.h"
#include "platform/Folders.h"
#include "platform/Saturate.h"
#include "traces/LimitLine.h"
#include "traces/MainWindowServices.h"
#include "traces/Measurement.h"
#include "traces/RangeView.h"
#include "traces/RippleLine.h"
#include "traces/TimeLimits.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>

namespace zl {

namespace {

// The sweep's frequency list (SENSe:FREQuency:DATA) scales MHz by this.
constexpr double kMHzToHz = 1e6;

const std::string kLimitSection = "LimitLineData";
const std::string kRippleSection = "RippleLineData";

std::string LimitFilePath(const std::string& name, std::string_view extension)
{
    return DataFilePath(name, "Limit", extension, true);
}

std::string LimitFileToWrite(const std::string& name, std::string_view extension)
{
    return DataFilePathToWrite(name, "Limit", extension);
}

} // namespace

// ---- Switches ---------------------------------------------------------------------

void TMeasurement::SetSwitch(bool TTraceSettings::*field, bool on)
{
    if (settings_.*field == on)
        return;
    settings_.*field = on;
    // A test switched on shows its result at once, not after the next sweep.
    if (on && field == &TTraceSettings::LimitTest && limitLine_)
        limitLine_->TestLimitLine();
    if (on && field == &TTraceSettings::RippleTest && rippleLine_)
        rippleLine_->TestRippleLine();
    view_.RequestRepaint();
    Changed();
}

void TMeasurement::SetLimitTest(bool on) { SetSwitch(&TTraceSettings::LimitTest, on); }
void TMeasurement::SetShowLimit(bool on) { SetSwitch(&TTraceSettings::ShowLimit, on); }
void TMeasurement::SetShowFailSign(bool on) { SetSwitch(&TTraceSettings::ShowFailSign, on); }
void TMeasurement::SetRippleTest(bool on) { SetSwitch(&TTraceSettings::RippleTest, on); }
void TMeasurement::SetShowRippleLimit(bool on) { SetSwitch(&TTraceSettings::ShowRippleLimit, on); }
void TMeasurement::SetShowRippleFailSign(bool on) { SetSwitch(&TTraceSettings::ShowRippleFailSign, on); }

// ---- Limit and ripple files ---------------------------------------------------------

void TMeasurement::SaveLimitFile(const std::string& fileName) const
{
    // A fresh store replaces the old file whole, in one atomic write.
    TFastIni ini;
    ini.Rename(LimitFileToWrite(fileName, ".lim"), false);
    ini.WriteBool(kLimitSection, "LimitTest", settings_.LimitTest);
    ini.WriteBool(kLimitSection, "ShowLimit", settings_.ShowLimit);
    ini.WriteBool(kLimitSection, "ShowFailSign", settings_.ShowFailSign);
    if (limitLine_)
        limitLine_->WriteLimitLine(ini, kLimitSection);
    ini.UpdateFile();
}

void TMeasurement::LoadLimitFile(const std::string& fileName)
{
    const std::string path = LimitFilePath(fileName, ".lim");
    if (!FileExists(path))
        return;
    const TFastIni ini(path);
    RequireFileKind(ini, {kLimitSection}, "is not a limit table", "не является таблицей допусков");
    settings_.LimitTest = ini.ReadBool(kLimitSection, "LimitTest", false);
    settings_.ShowLimit = ini.ReadBool(kLimitSection, "ShowLimit", false);
    settings_.ShowFailSign = ini.ReadBool(kLimitSection, "ShowFailSign", false);
    if (limitLine_) {
        limitLine_->ReadLimitLine(ini, kLimitSection);
        // Tested over the points shown, as a table put by its setters is: a
        // held sweep sends no pass that would, and the verdict of the table
        // read over is not this one's.
        limitLine_->TestLimitLine();
    }
    view_.RequestRepaint();
    Changed();
}

void TMeasurement::SaveRippleFile(const std::string& fileName) const
{
    TFastIni ini;
    ini.Rename(LimitFileToWrite(fileName, ".rlm"), false);
    ini.WriteBool(kRippleSection, "RippleTest", settings_.RippleTest);
    ini.WriteBool(kRippleSection, "ShowRippleLimit", settings_.ShowRippleLimit);
    ini.WriteBool(kRippleSection, "ShowRippleFailSign", settings_.ShowRippleFailSign);
    if (rippleLine_)
        rippleLine_->WriteRippleLine(ini, kRippleSection);
    ini.UpdateFile();
}

void TMeasurement::LoadRippleFile(const std::string& fileName)
{
    const std::string path = LimitFilePath(fileName, ".rlm");
    if (!FileExists(path))
        return;
    const TFastIni ini(path);
    RequireFileKind(ini, {kRippleSection}, "is not a ripple limit table", "не является таблицей неравномерности");
    settings_.RippleTest = ini.ReadBool(kRippleSection, "RippleTest", false);
    settings_.ShowRippleLimit = ini.ReadBool(kRippleSection, "ShowRippleLimit", false);
    settings_.ShowRippleFailSign = ini.ReadBool(kRippleSection, "ShowRippleFailSign", false);
    if (rippleLine_) {
        rippleLine_->ReadRippleLine(ini, kRippleSection);
        rippleLine_->TestRippleLine();
    }
    view_.RequestRepaint();
    Changed();
}

// ---- SI units -----------------------------------------------------------------------

double TMeasurement::StimulusSIFactor() const
{
    if (range_.Params().SweepMode == kSweepPow)
        return 1.0;
    if (ShowsTimeAxis()) {
        // Distances are their own SI values; times are shown in ns.
        return MetricSystemOf(view_.TimeDisplayUnit().MetricSystem) == MetricSystem::Time ? 1e-9 : 1.0;
    }
    return 1e6;
}

double TMeasurement::ResponseSIFactor() const { return settings_.TraceFormat == kFormatGroupDelay ? 1e-9 : 1.0; }

double TMeasurement::StimulusToSI(double value) const { return value * StimulusSIFactor(); }

double TMeasurement::StimulusFromSI(double value) const { return SaturateQuotient(value, StimulusSIFactor()); }

double TMeasurement::ResponseFromSI(double value) const { return SaturateQuotient(value, ResponseSIFactor()); }

// Whether StimulusAt gives the points' own frequencies (rounded to the hertz).
bool TMeasurement::StimuliAreFrequencies() const
{
    return range_.Params().SweepMode != kSweepPow && IsFormatCode(settings_.TraceFormat) &&
           settings_.TraceFormat != kFormatGroupDelay && !ShowsTimeAxis();
}

double TMeasurement::PointStimulusToSI(int i) const
{
    if (StimuliAreFrequencies() && i >= 0 && i < static_cast<int>(displayData_.size()))
        return PointFrequency(i) * kMHzToHz;
    return StimulusToSI(StimulusAt(i));
}

double TMeasurement::PlaceToSI(double x) const
{
    const int n = static_cast<int>(displayData_.size());
    if (StimuliAreFrequencies() && n > 0 && std::isfinite(x)) {
        // A place read back from a relative position may stand a few bits
        // off its point: near equality, far below a hertz, finds it.
        const int below = IndexNotAbove(x);
        for (int i = below; i <= below + 1 && i < n; ++i)
            if (NearlyEqual(StimulusAt(i), x))
                return PointStimulusToSI(i);
    }
    return StimulusToSI(x);
}

double TMeasurement::PlaceFromSI(double value) const
{
    const double x = StimulusFromSI(value);
    const int n = static_cast<int>(displayData_.size());
    if (StimuliAreFrequencies() && n > 0 && std::isfinite(x)) {
        // Off the whole hertz (a logarithmic sweep's points) the frequency
        // stands up to half a hertz from its rounded stimulus, where the
        // interpolation would read a little of the neighbouring point.
        const int below = IndexNotAbove(x);
        for (int i = below; i <= below + 1 && i < n; ++i)
            if (NearlyEqual(PointFrequency(i), x))
                return StimulusAt(i);
    }
    return x;
}

double TMeasurement::ResponseToSI(double value) const { return value * ResponseSIFactor(); }

// ---- CSV export ---------------------------------------------------------------------

void TMeasurement::SaveToCsv(const std::string& fileName) const
{
    const std::string path = DataFilePathToWrite(fileName, "CSV", ".csv");
    const int n = static_cast<int>(displayData_.size());
    // Room for every line at its longest; the numbers go straight into it,
    // so it needs no clearing first.
    constexpr size_t kLineLongest = 3 * kExportNumberLongest + 6;
    const size_t room = static_cast<size_t>(n) * kLineLongest + kExportNumberRoom;
    const std::unique_ptr<char[]> text(new char[room]);
    char* out = text.get();
    const auto put = [&out](std::string_view bytes) {
        std::memcpy(out, bytes.data(), bytes.size());
        out += bytes.size();
    };
    // StimulusAt(i) looks up the point after i as well: walking the points
    // once and keeping the next one's frequency halves the lookups.
    const bool powerSweep = range_.Params().SweepMode == kSweepPow;
    const double stimulusFactor = StimulusSIFactor();
    const double responseFactor = ResponseSIFactor();
    double next = n > 0 && !powerSweep ? PointFrequency(0) : 0.0;
    for (int i = 0; i < n; ++i) {
        double stimulus = 0.0;
        if (powerSweep) {
            stimulus = StimulusAt(i);
        } else {
            const double frequency = next;
            next = i + 1 < n ? PointFrequency(i + 1) : 0.0;
            stimulus = FrequencyAxisValue(i, n, frequency, next);
        }
        const TComplex value = displayData_[static_cast<size_t>(i)];
        out = WriteExportNumber(out, stimulus * stimulusFactor, false);
        put(", ");
        out = WriteExportNumber(out, value.real() * responseFactor, true);
        put(", ");
        out = WriteExportNumber(out, value.imag(), true);
        put("\r\n");
    }
    WriteFileAtomic(path, std::string_view(text.get(), static_cast<size_t>(out - text.get())));
}

} // namespace zl
