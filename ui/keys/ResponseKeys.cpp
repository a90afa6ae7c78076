/*
 * Ties the response, scale, trace and memory keys to the model in both directions. A press runs a
 * handler that looks up the active channel or trace, does nothing when there is none, and
 * otherwise calls the model. The Update methods go the other way: they read the model and write
 * check marks, captions and enabled states to the view, changing no setting. Key tags carry model
 * codes or list indexes, so the tag a handler passes on is the number a refresh checks by. The
 * handlers capture this object, which must outlive them.
 */
#include "ui/keys/ResponseKeys.h"

#include "acquisition/Device.h"
#include "display/LangModule.h"
#include "model/MeasureUnits.h"
#include "model/PhysicalConstants.h"
#include "platform/NumberText.h"
#include "platform/Saturate.h"
#include "traces/MeasMode.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/MemoryList.h"
#include "traces/RangeView.h"
#include "traces/TraceFormat.h"
#include "ui/keys/ActiveTrace.h"
#include "ui/keys/KeyHandlers.h"
#include "ui/keys/KeyTexts.h"
#include "ui/keys/ResponseTargets.h"
#include "ui/keys/SoftKeyView.h"

#include <array>
#include <cmath>
#include <string>

namespace zl {

namespace {

constexpr int kListKeys = 8; // keys of the trace and memory pages

// The format keys by their format code.
constexpr std::array<const char*, kFormatCount> kFormatKeys = {
    "btLogMag",   "btPhase",    "btExpPhase", "btGDelay",   "btSWR",      "btReal",     "btImag",    "btLinMag",
    "btSmithLin", "btSmithLog", "btSmithCpx", "btSmithRiX", "btSmithGjB", "btPolarLin", "btPolarLog", "btPloarCpx"};

// The page that holds the key of a format.
const char* FormatPage(int format)
{
    // Each test is a closed range, so the codes of one page must stay consecutive. A code outside
    // the three ranges gives null, and UpdateTraceKeys then sets no check mark for it.
    if (format >= kFormatLogMag && format <= kFormatLinMag)
        return "bbFormat";
    if (format >= kFormatSmithLin && format <= kFormatSmithGB)
        return "bbSmith";
    if (format >= kFormatPolarLin && format <= kFormatPolarReIm)
        return "bbPolar";
    return nullptr;
}

// Enabled and disabled as one group at the end of UpdateTraceListKeys.
const char* const kDataMathKeys[] = {"btDataDivMem", "btDataMulMem", "btDataSubMem", "btDataAddMem"};

std::string UnitText(double value, TMeasureUnits table)
{
    // The index starts at 0 on each call and is dropped afterwards, so no choice of unit carries
    // over from one refresh to the next.
    unsigned index = 0;
    return FormatWithUnit(value, index, table, UseEnglishTexts());
}

// "###0.###" and the like: at least `minDecimals`, at most `maxDecimals`.
std::string Pattern(double value, int minDecimals, int maxDecimals)
{
    return FormatFloatDecimals(value, minDecimals, maxDecimals);
}

} // namespace

// The pointer is not kept between calls, so a trace deleted after one press cannot be reached
// through a stale pointer at the next.
TMeasurement* TResponseKeys::ActiveTrace() const { return ActiveTraceOf(targets_.ActiveChannel()); }

void TResponseKeys::Register(TKeyHandlers& handlers)
{
    // Choices from a sub-page leave it; a call without a key sets nothing.
    handlers.SetClick("btMeasModeClick", [this](const TKeySender* sender) {
        // The tag is the mode code itself, the same number UpdateTraceKeys hands to CheckKeyByTag,
        // so tags and codes must stay equal.
        if (TMeasurement* trace = ActiveTrace(); trace && sender)
            trace->SetMeasMode(sender->tag);
        // Stands outside the if, so the page is left even when there was no trace to set.
        view_.ReturnFromPage("bbMeasMode");
    });
    handlers.SetClick("btTraceFormatClick", [this](const TKeySender* sender) {
        if (TMeasurement* trace = ActiveTrace(); trace && sender)
            trace->SetTraceFormat(sender->tag);
        // From bbSmith and bbPolar too: the format page itself goes back.
        view_.ReturnFromPage("bbFormat");
    });
    handlers.SetClick("btAutoScaleClick", [this](const TKeySender*) {
        if (TMeasurement* trace = ActiveTrace())
            trace->AutoScale();
    });
    handlers.SetClick("btAutoRefClick", [this](const TKeySender*) {
        if (TMeasurement* trace = ActiveTrace())
            trace->AutoReference();
    });
    // Flips the channel's own state, not the key's check mark, so the key and the menu item follow
    // the model at the next refresh.
    handlers.SetClick("btMeasCaptionClick", [this](const TKeySender*) {
        if (TRangeView* channel = targets_.ActiveChannel())
            channel->SetShowCaption(!channel->ShowCaption());
    });
    RegisterTraceList(handlers);
    RegisterScale(handlers);
}

// The trace keys work on the channel's list, the memory keys on the list of the active trace.
// Selecting another trace therefore also changes which memories the memory keys reach.
void TResponseKeys::RegisterTraceList(TKeyHandlers& handlers)
{
    handlers.SetClick("btActiveTraceClick", [this](const TKeySender* sender) {
        if (TRangeView* channel = targets_.ActiveChannel(); channel && sender)
            channel->Measurements().SetActiveMeasurement(sender->tag);
    });
    handlers.SetClick("btAddTraceClick", [this](const TKeySender*) {
        TRangeView* channel = targets_.ActiveChannel();
        if (!channel)
            return;
        TMeasureList& list = channel->Measurements();
        // Alternating S11 and S21 by the count before the new trace; the list refuses a ninth.
        const uint8_t mode = list.MeasurementCount() % 2 == 0 ? kMeasS11 : kMeasS21;
        // The count decides, not the traces still present: 0 traces give S11, 1 gives S21, 2 give
        // S11 again. If S11 is deleted from a pair of S11 and S21, the count is 1 and the next
        // trace is a second S21.
        list.AddMeasurement(mode, kFormatLogMag);
    });
    handlers.SetClick("btDeleteTraceClick", [this](const TKeySender*) {
        if (TRangeView* channel = targets_.ActiveChannel())
            channel->Measurements().DeleteActiveMeasurement();
    });
    // Gives null both without a trace and for a trace without a memory list, so one test in each
    // handler covers the two cases. The handlers keep their own copy of this lambda, which is why
    // it may be a local.
    auto memories = [this]() -> TMemoryList* {
        TMeasurement* trace = ActiveTrace();
        return trace ? trace->Memories() : nullptr;
    };
    handlers.SetClick("btMemoryTraceClick", [memories](const TKeySender* sender) {
        if (TMemoryList* list = memories(); list && sender)
            list->SetActiveMemory(sender->tag);
    });
    handlers.SetClick("btMemorizeDataClick", [memories](const TKeySender*) {
        if (TMemoryList* list = memories())
            list->Memorize();
    });
    handlers.SetClick("btRemoveDataClick", [memories](const TKeySender*) {
        if (TMemoryList* list = memories())
            list->RemoveActiveMemory();
    });
    handlers.SetClick("btRemoveAllDataClick", [memories](const TKeySender*) {
        if (TMemoryList* list = memories())
            list->RemoveAllMemories();
    });
    handlers.SetClick("btDataMathClick", [this](const TKeySender* sender) {
        if (TMeasurement* trace = ActiveTrace(); trace && sender)
            trace->SetDataMath(sender->tag);
    });
}

// The helper registers a getter and a setter under names built from the key name: "btRefValue"
// gives "btRefValueGetValue" and "btRefValueSetValue". The lambdas passed to it capture nothing
// and so convert to plain function pointers, which the handlers can keep by value after this
// method has returned.
void TResponseKeys::RegisterScale(TKeyHandlers& handlers)
{
    // No step callbacks: a new value is typed. Values that are not finite
    // never reach the model.
    auto traceValue = [this](const char* name, double (*get)(const TMeasurement&), void (*set)(TMeasurement&, double),
                             TKeyHandlers& h) {
        // Without a trace the editor reads 0; the setter below then drops what is typed.
        h.SetGetValue(std::string(name) + "GetValue", [this, get] {
            const TMeasurement* trace = ActiveTrace();
            return trace ? get(*trace) : 0.0;
        });
        h.SetSetValue(std::string(name) + "SetValue", [this, set](double value) {
            if (TMeasurement* trace = ActiveTrace(); trace && std::isfinite(value))
                set(*trace, value);
        });
    };
    traceValue(
        "btScaleDiv", [](const TMeasurement& t) { return t.GetScaleDiv(); },
        [](TMeasurement& t, double v) { t.SetScaleDiv(v); }, handlers);
    traceValue(
        "btRefValue", [](const TMeasurement& t) { return t.GetRefValue(); },
        [](TMeasurement& t, double v) { t.SetRefValue(v); }, handlers);
    // A group delay is a time: a prefix letter counts in seconds.
    for (const char* getter : {"btScaleDivGetValue", "btRefValueGetValue"})
        handlers.SetUnitFactor(getter, [this] {
            // Asked when a value is entered, not at registration, because the factor belongs to
            // whichever trace is active at that moment.
            const TMeasurement* trace = ActiveTrace();
            return trace ? trace->ResponseSIFactor() : 0.0;
        });
    // The editor works in doubles while the position is an integer. A plain cast of a typed 1e12
    // to int would be undefined in C++, so the value goes through SaturateToInt first.
    traceValue(
        "btRefPosition", [](const TMeasurement& t) { return static_cast<double>(t.GetRefPosition()); },
        [](TMeasurement& t, double v) { t.SetRefPosition(SaturateToInt(v)); }, handlers);

    // Divisions belong to the channel, not to a trace, so this pair cannot use the helper above.
    handlers.SetGetValue("btDivisionsGetValue", [this] {
        const TRangeView* channel = targets_.ActiveChannel();
        return channel ? static_cast<double>(channel->Divisions()) : 0.0;
    });
    handlers.SetSetValue("btDivisionsSetValue", [this](double value) {
        if (TRangeView* channel = targets_.ActiveChannel(); channel && std::isfinite(value))
            channel->SetDivisions(SaturateToInt(value));
    });
}

// Without a channel or a trace the method returns before the first write, and the keys keep what
// they show. The channel supplies the divisions, the targets the velocity factor, and the trace
// the rest.
void TResponseKeys::UpdateTraceKeys()
{
    const TRangeView* channel = targets_.ActiveChannel();
    const TMeasurement* trace = ActiveTrace();
    if (!channel || !trace)
        return;
    const TTraceSettings& s = trace->Settings();

    // A parameter no key offers (a state may hold one) checks no key.
    if (IsMeasModeCode(s.MeasMode))
        view_.CheckKeyByTag("bbMeasMode", s.MeasMode);
    else
        view_.CheckNoKey("bbMeasMode");
    if (const char* page = FormatPage(s.TraceFormat))
        view_.CheckKeyByTag(page, s.TraceFormat);
    // The format code is the index into kFormatKeys. A new code needs its key name at the same
    // position, since array entries without an initializer are null pointers.
    for (int format = 0; format < kFormatCount; ++format)
        view_.SetKeyEnabled(kFormatKeys[static_cast<size_t>(format)], trace->IsFormatAllowed(format));

    const std::string unit = trace->GetResponseUnit();
    // Up to three decimals and none forced: a scale of 10 in dB reads "10 dB/Div", one of 2.5
    // reads "2.5 dB/Div".
    view_.SetKeySubCaption("btScaleDiv", Pattern(trace->GetScaleDiv(), 0, 3) + " " + unit + Pick("/Div", "/дел"));
    view_.SetKeySubCaption("btRefValue", Pattern(trace->GetRefValue(), 0, 3) + " " + unit);
    view_.SetKeySubCaption("btRefPosition", FormatInt(trace->GetRefPosition()));
    view_.SetKeySubCaption("btDivisions", FormatInt(channel->Divisions()));

    const double velocity = targets_.GetVelocityFactor();
    view_.SetKeySubCaption("btElectricalDelay", UnitText(s.ElectricalDelay, TimeUnits));
    // The length is derived from the delay at each refresh, so a new velocity factor changes the
    // length shown and leaves the delay alone. A delay of 1 ns at factor 0.5 is 1e-9 * 3e8 * 0.5,
    // about 0.15 m.
    view_.SetKeySubCaption("btElectricalLength", UnitText(s.ElectricalDelay * kSpeedOfLight * velocity, MetricUnits));
    // At least one decimal, so a factor of 1 reads "1.0"; the same text goes to both keys that
    // show it.
    const std::string factor = Pattern(velocity, 1, 4);
    view_.SetKeySubCaption("btVelocityFactor", factor);
    view_.SetKeySubCaption("btVelocityFactor2", factor);
    view_.SetKeySubCaption("btPhaseOffset", Pattern(s.PhaseOffset, 0, 3) + " °");
}

void TResponseKeys::UpdateTraceListKeys()
{
    const TRangeView* channel = targets_.ActiveChannel();
    const TMeasurement* trace = ActiveTrace();
    if (!channel || !trace)
        return;
    const TMeasureList& list = channel->Measurements();
    view_.CheckKeyByTag("bbActiveTrace", list.ActiveMeasurement());
    // Key names count from 1, list indexes from 0. With three traces the indexes 0 to 2 pass,
    // which enables btActiveTrace1 to btActiveTrace3 and disables the other five.
    for (int i = 0; i < kListKeys; ++i)
        view_.SetKeyEnabled("btActiveTrace" + std::to_string(i + 1), i < list.MeasurementCount());

    const TMemoryList* memories = trace->Memories();
    // A missing memory list counts as an empty one: all eight memory keys are disabled and tag 0
    // is checked.
    const int count = memories ? memories->MemoryCount() : 0;
    view_.CheckKeyByTag("bbMemorySlot", memories ? memories->ActiveMemory() : 0);
    for (int i = 0; i < kListKeys; ++i)
        view_.SetKeyEnabled("btMemoryTrace" + std::to_string(i + 1), i < count);

    // Read once for the key, the menu item and the four math keys, so they cannot disagree.
    const bool math = trace->IsDataMathAvailable();
    view_.SetKeyEnabled("btTraceMath", math);
    view_.SetMenuEnabled("miDataMath", math);
    // A code past NORM combines nothing: OFF.
    view_.CheckKeyByTag("bbTraceMath", DataMathOf(trace->Settings().DataMath));
    for (const char* key : kDataMathKeys)
        view_.SetKeyEnabled(key, math);
}

void TResponseKeys::UpdateCalStandardKeys()
{
    // Without an instrument there is nothing to ask, and the keys keep their state.
    if (!Device)
        return;
    const bool reflection = Device->HasReceiver(Device->ReflectionReceiver);
    const bool reference = Device->HasReceiver(Device->ReferenceReceiver);
    const bool transmission = Device->HasReceiver(Device->TransmissionReceiver);
    for (const char* key : {"btRespOpen1", "btRespShort1", "btRespOpen2", "btRespShort2", "btRespOpen3",
                            "btRespShort3", "btRespOpenF", "btRespShortF"})
        view_.SetKeyEnabled(key, reflection);
    for (const char* key : {"btRespLoad1", "btRespLoad2", "btRespLoadF"})
        view_.SetKeyEnabled(key, reference);
    for (const char* key : {"btRespThru1", "btRespThru2", "btRespThruF"})
        view_.SetKeyEnabled(key, transmission);
}

void TResponseKeys::UpdateChannelKeys()
{
    const TRangeView* channel = targets_.ActiveChannel();
    const TMeasurement* trace = ActiveTrace();
    if (!channel || !trace)
        return;
    const TTraceSettings& s = trace->Settings();
    // Used twice: for the coupling key here and for the horizontal alignment key at the end, which
    // is enabled only while the markers are coupled.
    const bool couple = channel->Measurements().MarkerCouple();
    view_.SetKeyChecked("btMarkerCouple", couple);
    view_.SetKeyChecked("btActiveOnly", channel->OneMeasurementMarkers());
    view_.SetKeyChecked("btMeasCaption", channel->ShowCaption());
    view_.SetMenuChecked("miShowCaption", channel->ShowCaption());
    // A conversion no key offers converts nothing and checks no key.
    if (IsConversionCode(s.ConversionType))
        view_.CheckKeyByTag("bbConvFunction", s.ConversionType);
    else
        view_.CheckNoKey("bbConvFunction");
    // One flag feeds two captions and a menu item. The function checked above does not depend on
    // it, so the chosen conversion stays marked while conversion is off.
    view_.SetKeySubCaption("btConversionOn", OnOffText(s.ConversionOn));
    view_.SetKeySubCaption("btConversion", OnOffText(s.ConversionOn));
    view_.SetMenuChecked("miConversion", s.ConversionOn);
    view_.SetKeyChecked("btSmoothing", s.Smoothing);
    view_.SetKeySubCaption("btSmoAperture", GeneralText(s.SmoAperture, "%"));
    view_.CheckKeyByTag("bbMarkerAlign", channel->MarkerAlign());
    view_.SetKeyEnabled("btMarkerHorzAlign", couple);
}

} // namespace zl
