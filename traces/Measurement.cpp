/*
 * Builds a trace with its parts, keeps its measured parameter, display format and conversion
 * compatible, translates settings to and from command texts and list positions, and saves and
 * loads its state. Changes by the user go through setters: SetMeasMode settles parameter, port and
 * format before it recalculates and raises the change event. Loading writes the settings directly
 * and triggers neither. Because it keeps some codes as read, the methods that index a table by
 * such a code check it first. Marker, memory, limit and ripple parts come from a factory and may
 * be absent, so each use tests them.
 */
#include "traces/Measurement.h"

#include "display/LangModule.h"
#include "model/CustomIniFile.h"
#include "model/Numeric.h"
#include "model/Range.h"
#include "model/TextRoutines.h"
#include "platform/Errors.h"
#include "traces/FormatList.h"
#include "traces/LimitLine.h"
#include "traces/MarkerList.h"
#include "traces/MeasureList.h"
#include "traces/MemoryList.h"
#include "traces/RangeView.h"
#include "traces/Receivers.h"
#include "traces/RippleLine.h"
#include "traces/TracePartsFactory.h"

#include <algorithm>
#include <stdexcept>

namespace zl {
namespace {

// Runs in the constructor's initializer list, before anything is dereferenced, so a trace without
// a list ends in an exception instead of a null access.
IRangeView& ViewOf(TMeasureList* list)
{
    if (!list)
        throw std::logic_error("TMeasurement: a trace needs its channel's trace list");
    return list->View();
}

// The codes of the measured-parameter pick list and of the exact texts.
constexpr uint8_t kMeasItems[] = {kMeasS11, kMeasS21, kMeasAbsA, kMeasAbsB, kMeasAbsR, kMeasPower};

// Code 5 and any other unknown code give an empty text, which SetMeasModeText cannot match because
// it compares only with the listed codes.
const char* MeasModeText(int code)
{
    switch (code) {
    case kMeasS11: return "S11";
    case kMeasS21: return "S21";
    case kMeasAbsA: return "Abs A";
    case kMeasAbsB: return "Abs B";
    case kMeasPower: return "Power";
    case kMeasAbsR: return "Abs R";
    default: return "";
    }
}

// Indexed by ConversionCode, so the order has to stay that of the codes 0..3.
constexpr const char* kConversionKeywords[] = {"IMP", "ADM", "INV", "CONJ"};

// A code read from a state file: itself when valid, else the default.
int ValidOr(int code, bool valid, int fallback) { return valid ? code : fallback; }

// A code kept as read, in the byte its field holds: each use skips a code
// its table does not name.
int AsByte(int code) { return code & 0xFF; }

} // namespace

// range_ is initialized from view_, so the class has to declare view_ first. If the owner is null,
// ViewOf throws before any part is created.
TMeasurement::TMeasurement(TMeasureList* owner, uint8_t measMode, uint8_t traceFormat)
    : TFContainer(owner), view_(ViewOf(owner)), range_(view_.Range())
{
    if (ITracePartsFactory* parts = TraceParts) {
        limitLine_ = parts->CreateLimitLine(*this);
        rippleLine_ = parts->CreateRippleLine(*this);
        markers_ = parts->CreateMarkerList(*this);
    }
    // Created directly and not by the factory, which is why saving and loading use formats_
    // without a null test.
    formats_ = TFObject::Create<TFormatList>(this);
    if (ITracePartsFactory* parts = TraceParts)
        memories_ = parts->CreateMemoryList(*this);

    // The format is settled before SetMeasMode runs, because that call checks it against the new
    // parameter and may recalculate the trace at once.
    settings_.TraceFormat = IsFormatCode(traceFormat) ? traceFormat : uint8_t{kFormatLogMag};
    FitVectors();
    // An S11 trace keeps Port 0 and is not recomputed; any other parameter
    // is switched to as by the user.
    SetMeasMode(measMode);
}

TMeasurement::~TMeasurement() = default;

// ---- Measured parameter ------------------------------------------------------

bool TMeasurement::IsFormatAllowed(int format) const
{
    if (!IsFormatCode(format))
        return false;
    const bool conversion = settings_.ConversionOn;
    switch (settings_.MeasMode) {
    case kMeasS11:
        // The range tests rely on the order of the format codes: a new code placed between
        // kFormatPhase and kFormatLinMag would be allowed for converted traces without further
        // change.
        return !conversion || (format >= kFormatPhase && format <= kFormatLinMag);
    case kMeasS21:
        if (conversion)
            return format >= kFormatPhase && format <= kFormatLinMag;
        // Without conversion, S21 takes the formats up to Lin Mag but not SWR, which is defined
        // for a reflection.
        return format <= kFormatLinMag && format != kFormatSwr;
    case kMeasAbsA:
    case kMeasAbsB:
    case kMeasPower:
    case kMeasAbsR:
        // Absolute levels and power are shown as magnitudes only, whatever the conversion switch
        // says.
        return format == kFormatLogMag || format == kFormatLinMag;
    default:
        // A trace loaded with an unknown parameter code has no allowed format, so SelectFormatItem
        // finds nothing to choose for it.
        return false;
    }
}

void TMeasurement::SetMeasMode(int code)
{
    if (!IsMeasModeCode(code) || code == settings_.MeasMode)
        return;
    // A device without a transmission receiver cannot deliver S21 or Abs B, so the request becomes
    // S11.
    if (DeviceReceivers().Transmission < 0 && (code == kMeasS21 || code == kMeasAbsB))
        code = kMeasS11;
    // Compared again because the code may just have been replaced: asking an S11 trace for S21 on
    // such a device must not recalculate or raise an event.
    if (code == settings_.MeasMode)
        return;
    // Stored before the format check, since IsFormatAllowed judges by the parameter in the
    // settings.
    settings_.MeasMode = static_cast<uint8_t>(code);
    port_ = ReceiverOf(code, port_);
    if (!IsFormatAllowed(settings_.TraceFormat)) {
        if (code == kMeasS11 || code == kMeasS21) {
            // With conversion on, Lin Mag is the upper end of the allowed range; without it, Log
            // Mag fits both S-parameters.
            settings_.TraceFormat = settings_.ConversionOn ? kFormatLinMag : kFormatLogMag;
        } else {
            // A trace arriving at an absolute level or power with an unsuitable format gives up
            // transform, gating and conversion together with that format.
            settings_.EnableTransform = false;
            settings_.EnableGating = false;
            settings_.ConversionOn = false;
            settings_.TraceFormat = kFormatLogMag;
        }
    }
    // During construction the trace is not yet a member of its list.
    auto* list = OwnerAs<TMeasureList>();
    // The requested code is tested on its own because the list may not contain this trace yet. The
    // list is asked as well, so that leaving Power here does not switch the mode off while another
    // trace still needs it.
    view_.SetPowerMeterMode(code == kMeasPower || (list && list->HasPowerTrace()));
    Recalculate();
    Changed();
}

std::string TMeasurement::GetMeasModeText() const { return MeasModeText(settings_.MeasMode); }

void TMeasurement::SetMeasModeText(std::string_view text)
{
    // The text must match exactly, and an unknown one is ignored. The setters for format and
    // conversion raise an error instead.
    for (uint8_t code : kMeasItems)
        if (text == MeasModeText(code)) {
            SetMeasMode(code);
            return;
        }
}

std::string TMeasurement::GetConversionName() const
{
    // The type is checked although SetConversionTypeText offers only valid ones: a state file can
    // leave any byte here, and it indexes the tables below.
    if (!settings_.ConversionOn || !IsConversionCode(settings_.ConversionType))
        return {};
    static constexpr const char* kReflection[] = {"Zr", "Yr", "1/S", "Conj"};
    static constexpr const char* kTransmission[] = {"Zt", "Yt", "1/S", "Conj"};
    switch (settings_.MeasMode) {
    case kMeasS11: return kReflection[settings_.ConversionType];
    case kMeasS21: return kTransmission[settings_.ConversionType];
    default: return {};
    }
}

// Unlike GetConversionName, this reports the selected type even while conversion is off.
// Parameters other than S11 and S21 give an empty text.
std::string TMeasurement::GetConversionTypeText() const
{
    const bool sParameter = settings_.MeasMode == kMeasS11 || settings_.MeasMode == kMeasS21;
    if (!sParameter || !IsConversionCode(settings_.ConversionType))
        return {};
    return kConversionKeywords[settings_.ConversionType];
}

void TMeasurement::SetConversionTypeText(std::string_view text)
{
    for (int type = 0; type < 4; ++type)
        if (StartsWithKeyword(text, kConversionKeywords[type])) {
            SetConversionType(type);
            return;
        }
    throw AbortError(217, "Invalid conversion specifier");
}

// The texts and their guards read the type the transform runs.
std::string TMeasurement::GetResponseTypeText() const
{
    // Of the transform types, 0 is band pass, 1 low pass with impulse and 2 low pass with step.
    // One number thus carries both the pass type and the stimulus, and each text setter must take
    // care of the half it does not name.
    return TransformTypeOf(settings_.ResponseType) == 0 ? "BPAS" : "LPAS";
}

void TMeasurement::SetResponseTypeText(std::string_view text)
{
    if (StartsWithKeyword(text, "BPAS"))
        SetResponseType(0);
    // Changes only a band-pass trace. With type 2 the trace is already low pass, and setting 1
    // would turn its step stimulus into an impulse.
    if (StartsWithKeyword(text, "LPAS") && TransformTypeOf(settings_.ResponseType) == 0)
        SetResponseType(1);
}

std::string TMeasurement::GetResponseStimulusText() const
{
    return TransformTypeOf(settings_.ResponseType) == 2 ? "STEP" : "IMP";
}

void TMeasurement::SetResponseStimulusText(std::string_view text)
{
    // Step exists only as low pass, so this also takes a band-pass trace to type 2.
    if (StartsWithKeyword(text, "STEP"))
        SetResponseType(2);
    // Types 0 and 1 are impulse responses already. Without the test for 2, a band-pass trace would
    // become low pass.
    if (StartsWithKeyword(text, "IMP") && TransformTypeOf(settings_.ResponseType) == 2)
        SetResponseType(1);
}

std::string TMeasurement::GetTraceFormatText() const
{
    return IsFormatCode(settings_.TraceFormat) ? FormatTexts[settings_.TraceFormat].Keyword : "";
}

void TMeasurement::SetTraceFormatText(std::string_view text)
{
    // The first keyword that matches in FormatKeywordOrder decides, so the order of that table is
    // part of the behaviour.
    for (uint8_t format : FormatKeywordOrder)
        if (StartsWithKeyword(text, FormatTexts[format].Keyword)) {
            SetTraceFormat(format);
            return;
        }
    throw AbortError(209, "Invalid format specifier");
}

std::string TMeasurement::GetTraceFormatName() const
{
    if (!IsFormatCode(settings_.TraceFormat))
        return {};
    const TFormatTexts& t = FormatTexts[settings_.TraceFormat];
    return UseEnglishTexts() ? t.English : t.Russian;
}

// The position in the list is not the code: item 4 is Abs R with code 6 and item 5 is Power with
// code 4. Positions outside the list change nothing.
void TMeasurement::SelectMeasModeItem(int item)
{
    if (item >= 0 && item < static_cast<int>(std::size(kMeasItems)))
        SetMeasMode(kMeasItems[item]);
}

// The item counts only the formats allowed at the moment, so disallowed ones are skipped before
// the countdown. For Abs A, item 1 is the second allowed format in list order, and item 2 runs off
// the end and changes nothing. A negative item never reaches zero.
void TMeasurement::SelectFormatItem(int item)
{
    for (uint8_t format : FormatListOrder) {
        if (!IsFormatAllowed(format))
            continue;
        if (item-- == 0) {
            SetTraceFormat(format);
            return;
        }
    }
}

void TMeasurement::ScaleDivIncrement(double& value, int n) const
{
    RoundToStep(value, n, 0.01);
    // The largest scale spreads the whole value range over the plot: limits of -500 and 500 on 10
    // divisions stop it at 100. The upper bound is applied last and wins if it should lie below
    // 0.001; std::clamp would be undefined there.
    value = std::min(std::max(value, 0.001), (GetUpperValueLimit() - GetLowerValueLimit()) / view_.Divisions());
}

void TMeasurement::RefValueIncrement(double& value, int n) const
{
    RoundToStep(value, n, 0.01);
    value = std::min(std::max(value, GetLowerValueLimit()), GetUpperValueLimit());
}

// ---- State keys ------------------------------------------------------------------

void TMeasurement::SaveToIni(TCustomIniFile& ini, const std::string& section) const
{
    // Settings are written as they stand, including codes outside their tables, so a file keeps
    // them through loading and saving.
    const TTraceSettings& s = settings_;
    ini.WriteFloat(section, "Offset", s.Offset);
    ini.WriteInteger(section, "TraceFormat", s.TraceFormat);
    ini.WriteBool(section, "ConversionOn", s.ConversionOn);
    ini.WriteInteger(section, "ConversionType", s.ConversionType);
    ini.WriteInteger(section, "MeasMode", s.MeasMode);
    ini.WriteInteger(section, "Port", port_);
    ini.WriteBool(section, "EnableGating", s.EnableGating);
    ini.WriteFloat(section, "GatingStart", s.GatingStart);
    ini.WriteFloat(section, "GatingStop", s.GatingStop);
    ini.WriteInteger(section, "GatingType", s.GatingType);
    ini.WriteInteger(section, "GatingShape", s.GatingShape);
    ini.WriteBool(section, "EnableTransform", s.EnableTransform);
    ini.WriteFloat(section, "TransformStart", s.TransformStart);
    ini.WriteFloat(section, "TransformStop", s.TransformStop);
    ini.WriteInteger(section, "ResponseType", s.ResponseType);
    ini.WriteFloat(section, "Beta", s.Beta);
    ini.WriteFloat(section, "PhaseOffset", s.PhaseOffset);
    ini.WriteFloat(section, "ElectricalDelay", s.ElectricalDelay);
    ini.WriteFloat(section, "SmoAperture", s.SmoAperture);
    ini.WriteBool(section, "Smoothing", s.Smoothing);
    // Each format keeps its own scale under its index, such as "ScaleDiv0" and "ScaleDiv1".
    // Reordering the format list would therefore assign stored scales to other formats.
    for (int i = 0; i < static_cast<int>(formats_->Count()); ++i) {
        const TFormat& f = *formats_->GetFormat(i);
        const std::string n = std::to_string(i);
        ini.WriteInteger(section, "RefPosition" + n, f.RefPosition);
        ini.WriteFloat(section, "ScaleDiv" + n, f.ScaleDiv);
        ini.WriteFloat(section, "RefValue" + n, f.RefValue);
    }
    // Markers and the other optional parts write into the same section as the trace, so their key
    // names must not collide with those used here. An absent part leaves its keys out.
    if (markers_)
        markers_->WriteMarkers(ini, section);
    if (memories_)
        memories_->SaveToIni(ini, section);
    ini.WriteInteger(section, "DataMath", s.DataMath);
    ini.WriteBool(section, "LimitTest", s.LimitTest);
    ini.WriteBool(section, "ShowLimit", s.ShowLimit);
    ini.WriteBool(section, "ShowFailSign", s.ShowFailSign);
    if (limitLine_)
        limitLine_->WriteLimitLine(ini, section);
    ini.WriteBool(section, "RippleTest", s.RippleTest);
    ini.WriteBool(section, "ShowRippleLimit", s.ShowRippleLimit);
    ini.WriteBool(section, "ShowRippleFailSign", s.ShowRippleFailSign);
    if (rippleLine_)
        rippleLine_->WriteRippleLine(ini, section);
}

void TMeasurement::LoadFromIni(const TCustomIniFile& ini, const std::string& section)
{
    TTraceSettings& s = settings_;
    // A fresh set of settings supplies fallbacks for missing gating, transform and aperture keys,
    // so those do not depend on what the trace held before.
    const TTraceSettings defaults;
    s.Offset = ini.ReadFloat(section, "Offset", 0.0);
    const int format = ini.ReadInteger(section, "TraceFormat", kFormatLogMag);
    // Checked as int before the cast, because 256 would otherwise shrink to the valid code 0. An
    // unknown format falls back to Log Mag.
    s.TraceFormat = static_cast<uint8_t>(ValidOr(format, IsFormatCode(format), kFormatLogMag));
    s.ConversionOn = ini.ReadBool(section, "ConversionOn", false);
    s.ConversionType = static_cast<uint8_t>(AsByte(ini.ReadInteger(section, "ConversionType", kConvImpedance)));
    // Only the low byte is kept, so 300 becomes 44 and -1 becomes 255. An unknown parameter is not
    // replaced by S11; the switches over MeasMode handle it in their default branches.
    s.MeasMode = static_cast<uint8_t>(AsByte(ini.ReadInteger(section, "MeasMode", kMeasS11)));
    // The receiver of the parameter; a code without one keeps the port read.
    port_ = ReceiverOf(s.MeasMode, ini.ReadInteger(section, "Port", 0));
    s.EnableGating = ini.ReadBool(section, "EnableGating", false);
    s.GatingStart = ini.ReadFloat(section, "GatingStart", defaults.GatingStart);
    s.GatingStop = ini.ReadFloat(section, "GatingStop", defaults.GatingStop);
    s.GatingType = AsByte(ini.ReadInteger(section, "GatingType", 0));
    const int shape = ini.ReadInteger(section, "GatingShape", defaults.GatingShape);
    // Unlike the gating type above, an unknown shape is not kept: anything outside 0..3 turns into
    // the default.
    s.GatingShape = ValidOr(shape, shape >= 0 && shape <= 3, defaults.GatingShape);
    s.EnableTransform = ini.ReadBool(section, "EnableTransform", false);
    s.TransformStart = ini.ReadFloat(section, "TransformStart", defaults.TransformStart);
    s.TransformStop = ini.ReadFloat(section, "TransformStop", defaults.TransformStop);
    s.ResponseType = AsByte(ini.ReadInteger(section, "ResponseType", 0));
    s.Beta = std::clamp(ini.ReadFloat(section, "Beta", s.Beta), 0.0, TKaiserWindow::kMaxBeta);
    s.PhaseOffset = ini.ReadFloat(section, "PhaseOffset", 0.0);
    s.ElectricalDelay = ini.ReadFloat(section, "ElectricalDelay", 0.0);
    // A wider aperture would smooth over the whole sweep for every point.
    s.SmoAperture = std::clamp(ini.ReadFloat(section, "SmoAperture", defaults.SmoAperture), 0.01, 20.0);
    s.Smoothing = ini.ReadBool(section, "Smoothing", false);
    for (int i = 0; i < static_cast<int>(formats_->Count()); ++i) {
        TFormat& f = *formats_->GetFormat(i);
        const std::string n = std::to_string(i);
        // The loop runs over the formats that exist, not over the keys, so extra keys in the file
        // are ignored and missing ones take 5, 10 and 0.
        f.RefPosition = ini.ReadInteger(section, "RefPosition" + n, 5);
        // The plot divides by the scale.
        f.ScaleDiv = std::max(ini.ReadFloat(section, "ScaleDiv" + n, 10.0), 0.001);
        f.RefValue = ini.ReadFloat(section, "RefValue" + n, 0.0);
    }
    // The parts read from the section they wrote to. Each one that exists replaces its content
    // even when its keys are missing, as ReadMarkers does by clearing its list first.
    if (markers_)
        markers_->ReadMarkers(ini, section);
    if (memories_)
        memories_->LoadFromIni(ini, section);
    // A code past kMathOff survives here and counts as off through DataMathOf.
    s.DataMath = static_cast<uint8_t>(AsByte(ini.ReadInteger(section, "DataMath", kMathOff)));
    s.LimitTest = ini.ReadBool(section, "LimitTest", false);
    s.ShowLimit = ini.ReadBool(section, "ShowLimit", false);
    s.ShowFailSign = ini.ReadBool(section, "ShowFailSign", false);
    if (limitLine_)
        limitLine_->ReadLimitLine(ini, section);
    s.RippleTest = ini.ReadBool(section, "RippleTest", false);
    s.ShowRippleLimit = ini.ReadBool(section, "ShowRippleLimit", false);
    s.ShowRippleFailSign = ini.ReadBool(section, "ShowRippleFailSign", false);
    if (rippleLine_)
        rippleLine_->ReadRippleLine(ini, section);
}

// Raises the event with the trace as sender. Unlike TMeasureList::Changed, it does not request a
// repaint itself.
void TMeasurement::Changed() { view_.RaiseChannelChange(this); }

} // namespace zl
