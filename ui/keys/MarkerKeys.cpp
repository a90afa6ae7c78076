/*
 * Connects the marker soft keys with the markers of the active trace, in both directions. Register
 * stores callbacks under handler names; they run later, when a key is used, and look up the active
 * channel, trace, list or marker anew each time, so a change of trace needs no new registration.
 * Where that object is missing, setters and clicks leave it alone and getters give 0.
 * UpdateMarkerKeys goes the other way and turns the current state into captions, check marks and
 * enabled keys; the callbacks here do not call it. Many callbacks capture this object, which
 * therefore has to outlive the handler table's use of them.
 */
#include "ui/keys/MarkerKeys.h"

#include "display/ViewProperties.h"
#include "model/TextRoutines.h"
#include "platform/NumberText.h"
#include "platform/Saturate.h"
#include "traces/Marker.h"
#include "traces/MarkerList.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/RangeView.h"
#include "ui/keys/ActiveTrace.h"
#include "ui/keys/KeyHandlers.h"
#include "ui/keys/KeyTexts.h"
#include "ui/keys/MarkerTargets.h"
#include "ui/keys/SoftKeyView.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace zl {

namespace {

// The name table below takes its length from this and holds 15 names. A larger marker limit would
// compile and leave null names at the end, which the loops would pass to the view, so names have
// to be added together with the limit.
constexpr int kNormalKeys = TMarkerList::kMaxMarkers;

// The keys of bbActiveMarker by marker number 0..14, and the reference marker's.
const char* const kActiveMarkerKeys[kNormalKeys] = {
    "btActivateMarker1", "btActivateMarker2", "btActivateMarker3", "btActivateMarker4", "btActivateMarker5",
    "btActivateMarker6", "btActivateMarker7", "btActivateMarker8", "KavSpeedButton35",  "KavSpeedButton32",
    "KavSpeedButton31",  "KavSpeedButton30",  "KavSpeedButton29",  "KavSpeedButton37",  "KavSpeedButton38"};
// Kept out of the array because its enabled state follows the reference switch and not the number
// of markers.
const char* const kReferenceMarkerKey = "KavSpeedButton36";

// Keys that need a marker to act on.
const char* const kMarkerPageKeys[] = {"btActiveMarker", "btEditStimulus", "btMarkerSearch", "btMarkerFunctions"};

// The display settings are a global pointer that may be null; the smallest digit count then stands
// in, so that a caption can still be formatted.
int ArgumentDigits()
{
    return ViewProperties ? ViewProperties->GetArgumentDigits() : TViewProperties::kMinArgumentDigits;
}

int ValueDigits() { return ViewProperties ? ViewProperties->GetValueDigits() : TViewProperties::kMinValueDigits; }

std::string StimulusText(const TMeasurement& trace, double value)
{
    return FormatValue(ArgumentDigits(), trace.GetStimulusUnit(), value);
}

std::string ResponseText(const TMeasurement& trace, double value)
{
    return FormatValue(ValueDigits(), trace.GetResponseUnit(), value);
}

// The search kind's key is on one of three pages.
const char* SearchPage(int kind)
{
    if (kind == kSearchMax || kind == kSearchMin)
        return "bbMarkerSearch";
    // Peak and target kinds are tested as ranges, which relies on their constants being
    // consecutive, from the plain search to the one to the right. A new kind placed inside a range
    // lands on that range's page.
    if (kind >= kSearchPeak && kind <= kSearchPeakRight)
        return "bbSearchPeak";
    if (kind >= kSearchTarget && kind <= kSearchTargetRight)
        return "bbTargetSearch";
    // A kind outside these groups has no key; the caller then leaves the check marks as they are.
    return nullptr;
}

// A typed count or position: truncated toward zero; non-finite typing is refused.
bool Typed(double value, int& out)
{
    // On false `out` keeps its old value, so callers use it only after a true result. A typed 12.9
    // gives 12.
    if (!std::isfinite(value))
        return false;
    out = SaturateToInt(value);
    return true;
}

// Moves the edited value by n whole units, in either direction: 5 with n = -2 becomes 3. It has no
// limits of its own; those apply when the value is set.
void StepBy(double& value, int n)
{
    if (std::isfinite(value))
        value += n;
}

} // namespace

// Looked up on each call and possibly null, so callers test it and keep the pointer no longer than
// one callback or update.
TMeasurement* TMarkerKeys::ActiveTrace() const { return ActiveTraceOf(targets_.ActiveChannel()); }

TMarkerList* TMarkerKeys::ActiveMarkers() const
{
    TMeasurement* trace = ActiveTrace();
    return trace ? trace->Markers() : nullptr;
}

// Null covers two cases, no active trace and a list without an active marker, so one test in a
// callback is enough for both.
TMarker* TMarkerKeys::ActiveMarker() const
{
    TMarkerList* list = ActiveMarkers();
    return list ? list->GetActiveMarker() : nullptr;
}

// The five groups use different handler names, so their order does not matter.
void TMarkerKeys::Register(TKeyHandlers& handlers)
{
    RegisterMarkers(handlers);
    RegisterSearch(handlers);
    RegisterFunctions(handlers);
    RegisterProperties(handlers);
    RegisterMath(handlers);
}

void TMarkerKeys::RegisterMarkers(TKeyHandlers& handlers)
{
    handlers.SetClick("btMarkerAddClick", [this](const TKeySender*) {
        // Stimulus editing starts only after a successful add; if AddMarker refuses, the marker
        // that was active before is not opened for editing by mistake.
        if (TMarkerList* list = ActiveMarkers(); list && list->AddMarker())
            targets_.EditActiveMarkerStimulus();
    });
    handlers.SetClick("btMarkerDeleteClick", [this](const TKeySender*) {
        if (TMarkerList* list = ActiveMarkers())
            list->DeleteActiveMarker();
    });
    handlers.SetClick("btMarkerDelAllClick", [this](const TKeySender*) {
        if (TMarkerList* list = ActiveMarkers())
            list->DeleteAllMarkers();
    });
    handlers.SetClick("btReferenceMarkerClick", [this](const TKeySender*) {
        TMarkerList* list = ActiveMarkers();
        if (!list)
            return;
        list->SetEnableReference(!list->EnableReference);
        // The flag is read again after the setter, so editing starts only if the reference marker
        // is now really on. Switching it off opens nothing.
        if (list->EnableReference)
            targets_.EditActiveMarkerStimulus();
    });
    handlers.SetClick("btActivateMarkerClick", [this](const TKeySender* sender) {
        // The key's tag is the marker number. UpdateMarkerPages checks the key by the same number,
        // so tags and list numbering have to agree.
        if (TMarkerList* list = ActiveMarkers(); list && sender)
            list->SetActiveMarker(sender->tag);
        // Outside the condition on purpose of order: the page is left even when there is no list
        // or no sender to select from.
        view_.ReturnFromPage("bbActiveMarker");
    });
    handlers.SetClick("btEditStimulusClick", [this](const TKeySender*) {
        if (ActiveMarker())
            targets_.EditActiveMarkerStimulus();
    });
}

void TMarkerKeys::RegisterSearch(TKeyHandlers& handlers)
{
    // One handler serves several search keys, and the sender's tag says which search to run. The
    // same number comes back in MarkerSearch, from which UpdateMarkerPages finds the page and key
    // to check.
    handlers.SetClick("btMarkerMaxClick", [this](const TKeySender* sender) {
        if (TMarker* marker = ActiveMarker(); marker && sender)
            marker->SetSearchAndRun(sender->tag);
    });
    handlers.SetClick("btMarkerTrackingClick", [this](const TKeySender*) {
        if (TMarker* marker = ActiveMarker())
            marker->SetTracking(!marker->Tracking);
    });
    handlers.SetClick("btSearchRangeOnClick", [this](const TKeySender*) {
        if (TMarker* marker = ActiveMarker())
            marker->SetSearchRangeOn(!marker->SearchRangeOn);
    });
    handlers.SetClick("btPeakPolClick", [this](const TKeySender* sender) {
        if (TMarker* marker = ActiveMarker(); marker && sender)
            marker->SetPeakPolarity(sender->tag);
    });
    handlers.SetClick("btTargetTransPositiveClick", [this](const TKeySender* sender) {
        if (TMarker* marker = ActiveMarker(); marker && sender)
            marker->SetTargetTrans(sender->tag);
    });

    // The marker's setters hold each value inside its limits and refuse non-finite ones.
    struct TValueKey {
        // Reading goes straight to the field, while writing goes through the setter, which applies
        // the limits. The name is only the stem: btSearchStart gives btSearchStartGetValue and
        // btSearchStartSetValue.
        const char* name;
        double TMarker::*field;
        void (TMarker::*set)(double);
    };
    const TValueKey keys[] = {
        {"btSearchStart", &TMarker::SearchStart, &TMarker::SetSearchStart},
        {"btSearchStop", &TMarker::SearchStop, &TMarker::SetSearchStop},
        {"btPeakExcursion", &TMarker::PeakExcursion, &TMarker::SetPeakExcursion},
        {"btTargetValue", &TMarker::TargetValue, &TMarker::SetTargetValue},
    };
    for (const TValueKey& key : keys) {
        const std::string name = key.name;
        // The member pointer is copied into the callback. `keys` is a local array that is gone
        // when the callback runs, so capturing `key` by reference would dangle.
        handlers.SetGetValue(name + "GetValue", [this, field = key.field] {
            const TMarker* marker = ActiveMarker();
            return marker ? marker->*field : 0.0;
        });
        handlers.SetSetValue(name + "SetValue", [this, set = key.set](double value) {
            if (TMarker* marker = ActiveMarker(); marker && std::isfinite(value))
                (marker->*set)(value);
        });
    }
    // Unit factors are registered under the getter's name, not the key's. The range ends are
    // stimuli and use the stimulus unit; excursion and target are responses and use the response
    // factor. Without a trace the factor is 0.
    for (const char* getter : {"btSearchStartGetValue", "btSearchStopGetValue"})
        handlers.SetUnitFactor(getter, [this] {
            const TMeasurement* trace = ActiveTrace();
            return trace ? trace->StimulusUnitFactor() : 0.0;
        });
    for (const char* getter : {"btPeakExcursionGetValue", "btTargetValueGetValue"})
        handlers.SetUnitFactor(getter, [this] {
            const TMeasurement* trace = ActiveTrace();
            return trace ? trace->ResponseSIFactor() : 0.0;
        });
    // Both ends of the range step alike.
    handlers.SetIncrement("btSearchStartIncrement", [this](double& value, int n) {
        // The marker chooses the step and changes only `value`, the number being edited. The
        // marker is const here, so its own range moves only when the setter is called.
        if (const TMarker* marker = ActiveMarker(); marker && std::isfinite(value))
            marker->StepStimulusValue(value, n);
    });
}

void TMarkerKeys::RegisterFunctions(TKeyHandlers& handlers)
{
    const struct {
        const char* name;
        void (TMarker::*move)();
    } functions[] = {
        {"btMarker2StartClick", &TMarker::MarkerToStart},
        {"btMarker2StopClick", &TMarker::MarkerToStop},
        {"btMarker2CenterClick", &TMarker::MarkerToCenter},
        {"btMarker2ReferenceClick", &TMarker::MarkerToReferenceLevel},
        {"btMarker2RefMarkerClick", &TMarker::MarkerToReferenceMarker},
    };
    // As with the value keys, the member pointer is copied because the table is local to this
    // function.
    for (const auto& f : functions)
        handlers.SetClick(f.name, [this, move = f.move](const TKeySender*) {
            if (TMarker* marker = ActiveMarker())
                (marker->*move)();
        });
}

void TMarkerKeys::RegisterProperties(TKeyHandlers& handlers)
{
    handlers.SetClick("btMarkerCoupleClick", [this](const TKeySender*) {
        // Coupling belongs to the channel's whole list of traces, so this needs an active channel
        // but no active trace or marker.
        if (TRangeView* channel = targets_.ActiveChannel())
            channel->Measurements().SetMarkerCouple(!channel->Measurements().MarkerCouple());
    });
    handlers.SetClick("btActiveOnlyClick", [this](const TKeySender*) {
        if (TRangeView* channel = targets_.ActiveChannel())
            channel->SetOneMeasurementMarkers(!channel->OneMeasurementMarkers());
    });
    handlers.SetClick("btMarkerAlignClick", [this](const TKeySender* sender) {
        // The tag is checked before the cast, because narrowing to eight bits would turn 256 into
        // 0, a valid alignment.
        if (TRangeView* channel = targets_.ActiveChannel(); channel && sender && sender->tag >= 0 && sender->tag <= 2)
            channel->SetMarkerAlign(static_cast<uint8_t>(sender->tag));
    });

    // Digits: the display settings clamp them.
    handlers.SetGetValue("btStimulusPrecisionGetValue",
                         [] { return ViewProperties ? ViewProperties->GetArgumentDigits() : 0.0; });
    // The digit settings are global, so these callbacks capture nothing and act on every trace's
    // captions, with or without an active one.
    handlers.SetSetValue("btStimulusPrecisionSetValue", [](double value) {
        // The pointer is tested first, and SetArgumentDigits gets a number only when Typed
        // accepted it: 6.8 sets 6, while NaN changes nothing.
        if (int digits = 0; ViewProperties && Typed(value, digits))
            ViewProperties->SetArgumentDigits(digits);
    });
    handlers.SetGetValue("btResponsePrecisionGetValue",
                         [] { return ViewProperties ? ViewProperties->GetValueDigits() : 0.0; });
    handlers.SetSetValue("btResponsePrecisionSetValue", [](double value) {
        if (int digits = 0; ViewProperties && Typed(value, digits))
            ViewProperties->SetValueDigits(digits);
    });

    // The table's place in percent; the list keeps it within 0..100.
    handlers.SetGetValue("btMarkerListXPosGetValue", [this] {
        const TMarkerList* list = ActiveMarkers();
        return list ? list->GetTableX() : 0.0;
    });
    handlers.SetSetValue("btMarkerListXPosSetValue", [this](double value) {
        // The list is looked up a second time for the call; Typed changes only `percent`, so the
        // null test made first still holds.
        if (int percent = 0; ActiveMarkers() && Typed(value, percent))
            ActiveMarkers()->SetTableX(percent);
    });
    handlers.SetGetValue("btMarkerListYPosGetValue", [this] {
        const TMarkerList* list = ActiveMarkers();
        return list ? list->GetTableY() : 0.0;
    });
    handlers.SetSetValue("btMarkerListYPosSetValue", [this](double value) {
        if (int percent = 0; ActiveMarkers() && Typed(value, percent))
            ActiveMarkers()->SetTableY(percent);
    });
    // One step is one digit for the precision keys and one percent for the position keys.
    for (const char* key : {"btStimulusPrecision", "btResponsePrecision", "btMarkerListXPos", "btMarkerListYPos"})
        handlers.SetIncrement(std::string(key) + "Increment", StepBy);
}

void TMarkerKeys::RegisterMath(TKeyHandlers& handlers)
{
    // A switch of the list, pressed: the inverse of what `on` reads.
    auto toggle = [this](bool (*on)(const TMarkerList&), void (TMarkerList::*set)(bool)) {
        // The inner callback outlives this function, so it copies `on` and `set`. `on` is a
        // function and not a field pointer because the filter switch reads PassbandValid(), which
        // is computed by a call; lambdas without captures convert to it.
        return [this, on, set](const TKeySender*) {
            if (TMarkerList* list = ActiveMarkers())
                (list->*set)(!on(*list));
        };
    };
    handlers.SetClick("btStatisticsONClick",
                      toggle([](const TMarkerList& l) { return l.Statistics; }, &TMarkerList::SetStatistics));
    handlers.SetClick("btStatRangeONClick",
                      toggle([](const TMarkerList& l) { return l.StatRange; }, &TMarkerList::SetStatRange));
    handlers.SetClick("btFlatnessONClick",
                      toggle([](const TMarkerList& l) { return l.Flatness; }, &TMarkerList::SetFlatness));
    handlers.SetClick("btBandwidthSearchONClick", toggle([](const TMarkerList& l) { return l.BandwidthSearch; },
                                                         &TMarkerList::SetBandwidthSearch));
    // The key shows the filter figures as on only while their passband exists.
    handlers.SetClick("btRFFilterStatsONClick",
                      toggle([](const TMarkerList& l) { return l.PassbandValid(); }, &TMarkerList::SetRFFilterStats));
    handlers.SetClick("btBandwidthTypeClick", [this](const TKeySender*) {
        // A two-way switch: 0 becomes 1, and any other value goes back to 0.
        if (TMarkerList* list = ActiveMarkers())
            list->SetBandwidthType(list->BandwidthType == 0 ? 1 : 0);
    });
    handlers.SetClick("btBandwidthRefClick", [this](const TKeySender*) {
        if (TMarkerList* list = ActiveMarkers())
            list->SetBandwidthRef(list->BandwidthRef == 0 ? 1 : 0);
    });

    // The ends of the statistics, flatness, passband and stopband ranges are each chosen by the
    // pressed key's tag. UpdateMathKeys checks the key carrying the stored number on the matching
    // page.
    const struct {
        const char* name;
        void (TMarkerList::*set)(int);
    } choices[] = {
        {"btStatStartMarkerClick", &TMarkerList::SetStatStart},
        {"btStatStopMarkerClick", &TMarkerList::SetStatStop},
        {"btFlatnessStartClick", &TMarkerList::SetFlatnessStart},
        {"btFlatnessStopClick", &TMarkerList::SetFlatnessStop},
        {"btPassbandStartClick", &TMarkerList::SetPassbandStart},
        {"btPassbandStopClick", &TMarkerList::SetPassbandStop},
        {"btStopbandStartClick", &TMarkerList::SetStopbandStart},
        {"btStopbandStopClick", &TMarkerList::SetStopbandStop},
    };
    for (const auto& choice : choices)
        handlers.SetClick(choice.name, [this, set = choice.set](const TKeySender* sender) {
            if (TMarkerList* list = ActiveMarkers(); list && sender)
                (list->*set)(sender->tag);
        });

    handlers.SetGetValue("btBWValueGetValue", [this] {
        const TMarkerList* list = ActiveMarkers();
        return list ? list->BandwidthValue : 0.0;
    });
    handlers.SetSetValue("btBWValueSetValue", [this](double value) {
        if (TMarkerList* list = ActiveMarkers(); list && std::isfinite(value))
            list->SetBandwidthValue(value);
    });
}

void TMarkerKeys::UpdateMarkerKeys()
{
    const TMeasurement* trace = ActiveTrace();
    const TMarkerList* list = trace ? trace->Markers() : nullptr;
    // Without a trace or list nothing is written, so the keys keep what they last showed.
    if (!list)
        return;
    UpdateMathKeys(*trace, *list);
    // This may stop early when the list is empty, but only its own work ends; the reference and
    // table position keys below are still updated.
    UpdateMarkerPages(*trace, *list);

    view_.SetKeySubCaption("btReferenceMarker", OnOffText(list->EnableReference));
    // The key and the menu item show the same flag and are set together, so that they cannot
    // disagree.
    view_.SetMenuChecked("miReferenceMarker", list->EnableReference);
    view_.SetKeySubCaption("btMarkerListXPos", FormatInt(list->GetTableX()) + " %");
    view_.SetKeySubCaption("btMarkerListYPos", FormatInt(list->GetTableY()) + " %");
}

// Uses only the list, so it also runs when no marker is active. A function's state appears twice,
// on the key that leads to its page and on the switch in that page, whose name ends in ON.
void TMarkerKeys::UpdateMathKeys(const TMeasurement& trace, const TMarkerList& list)
{
    const std::string statistics = OnOffText(list.Statistics);
    view_.SetKeySubCaption("btStatistics", statistics);
    view_.SetKeySubCaption("btStatisticsON", statistics);
    view_.SetKeySubCaption("btStatRangeON", OnOffText(list.StatRange));
    // Only the enabled state depends on a valid range. The caption still shows the stored switch,
    // which can be on while the key is disabled.
    view_.SetKeyEnabled("btStatRangeON", list.StatRangeValid());
    view_.CheckKeyByTag("bbStatStart", list.StatStart);
    view_.CheckKeyByTag("bbStatStop", list.StatStop);

    const std::string flatness = OnOffText(list.Flatness);
    view_.SetKeySubCaption("btFlatness", flatness);
    view_.SetKeySubCaption("btFlatnessON", flatness);
    view_.SetKeyEnabled("btFlatnessON", list.FlatnessRangeValid());
    view_.CheckKeyByTag("bbFlatnessStart", list.FlatnessStart);
    view_.CheckKeyByTag("bbFlatnessStop", list.FlatnessStop);

    const std::string bandwidth = OnOffText(list.BandwidthSearch);
    view_.SetKeySubCaption("btBandwidthSearch", bandwidth);
    view_.SetKeySubCaption("btBandwidthSearchON", bandwidth);
    // 0 reads as bandpass and anything else as notch, the same split that the click handler uses
    // when it toggles.
    view_.SetKeySubCaption("btBandwidthType",
                           list.BandwidthType == 0 ? Pick("Bandpass", "Пропуск.") : Pick("Notch", "Загражд."));
    view_.SetKeySubCaption("btBandwidthRef", list.BandwidthRef == 0 ? Pick("Max", "Макс.") : Pick("Marker", "Маркер"));
    view_.SetKeySubCaption("btBWValue", ResponseText(trace, list.BandwidthValue));

    // The caption and the click handler both read PassbandValid(), so a press inverts exactly what
    // the key shows.
    const std::string filter = OnOffText(list.PassbandValid());
    view_.SetKeySubCaption("btRFFilterStats", filter);
    view_.SetKeySubCaption("btRFFilterStatsON", filter);
    view_.CheckKeyByTag("bbPassbandStart", list.PassbandStart);
    view_.CheckKeyByTag("bbPassbandStop", list.PassbandStop);
    view_.CheckKeyByTag("bbStopbandStart", list.StopbandStart);
    view_.CheckKeyByTag("bbStopbandStop", list.StopbandStop);
}

void TMarkerKeys::UpdateMarkerPages(const TMeasurement& trace, const TMarkerList& list)
{
    const TMarker* marker = list.GetActiveMarker(); // none only for an empty list
    if (!marker) {
        // The pages that act on a marker give way to the Markers page.
        if (view_.IsPageShown("bbMarkerFunctions"))
            view_.ReturnFromPage("bbMarkerFunctions");
        if (view_.IsPageShown("bbMarkerSearch"))
            view_.ReturnFromPage("bbMarkerSearch");
        // The two peak pages lie below the search page, so the return names bbMarkerSearch and not
        // the page in view.
        if (view_.IsPageShown("bbSearchPeak") || view_.IsPageShown("bbPeakPolarity"))
            view_.ReturnFromPage("bbMarkerSearch");
        // This also reaches the main menu, whose Active Marker, Marker Search and Marker Functions
        // items open their pages only while these keys are enabled.
        for (const char* key : kMarkerPageKeys)
            view_.SetKeyEnabled(key, false);
        // No marker is active: the Active Marker key's value line goes blank.
        for (const char* key : kActiveMarkerKeys)
            view_.SetKeyChecked(key, false);
        view_.SetKeyChecked(kReferenceMarkerKey, false);
        // Everything below reads the active marker and must not run without one.
        return;
    }
    for (const char* key : kMarkerPageKeys)
        view_.SetKeyEnabled(key, true);

    view_.CheckKeyByTag("bbActiveMarker", list.ActiveMarker);
    const int count = list.GetCount();
    // Marker numbers run from 0 without gaps, so the count alone decides: with 3 markers, keys 0
    // to 2 are enabled and 3 to 14 disabled.
    for (int i = 0; i < kNormalKeys; ++i)
        view_.SetKeyEnabled(kActiveMarkerKeys[i], i < count);
    view_.SetKeyEnabled(kReferenceMarkerKey, list.EnableReference);

    view_.SetKeySubCaption("btSearchRangeOn", OnOffText(marker->SearchRangeOn));
    view_.SetKeySubCaption("btMarkerTracking", OnOffText(marker->Tracking));
    // Range ends are formatted as stimuli, while the excursion and target below use the response
    // unit and digits. This matches the unit factors given to their editors.
    view_.SetKeySubCaption("btSearchStart", StimulusText(trace, marker->SearchStart));
    view_.SetKeySubCaption("btSearchStop", StimulusText(trace, marker->SearchStop));
    view_.SetKeySubCaption("btPeakExcursion", ResponseText(trace, marker->PeakExcursion));
    view_.CheckKeyByTag("bbPeakPolarity", marker->PeakPolarity);
    view_.SetKeySubCaption("btTargetValue", ResponseText(trace, marker->TargetValue));
    view_.CheckKeyByTag("bbTargetTrasition", marker->TargetTrans);
    // Only the page that holds the current kind is updated. For a maximum search that is
    // bbMarkerSearch, and the checks on the peak and target pages are not touched.
    if (const char* page = SearchPage(marker->MarkerSearch))
        view_.CheckKeyByTag(page, marker->MarkerSearch);
}

} // namespace zl
