/*
 * Connects the soft keys of the time-domain transform and gate to the active trace, and the
 * distance unit and velocity factor keys to the response targets. Register stores lambdas that
 * look the trace up when they run, so one registration serves whichever trace is active later.
 * UpdateTimeDomainKeys goes the other way and writes the current settings into captions, checks
 * and menu marks through the view. Both directions share the window key table, whose order the
 * refresh relies on. The stored lambdas hold a pointer to this object, so it must outlive the
 * handlers.
 */
#include "ui/keys/TimeDomainKeys.h"

#include "display/LangModule.h"
#include "model/MeasureUnits.h"
#include "model/Numeric.h"
#include "model/Range.h"
#include "platform/NumberText.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/RangeView.h"
#include "ui/keys/ActiveTrace.h"
#include "ui/keys/KeyHandlers.h"
#include "ui/keys/KeyTexts.h"
#include "ui/keys/ResponseTargets.h"
#include "ui/keys/SoftKeyView.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>

namespace zl {

namespace {

constexpr double kTimeStep = 0.01;      // smallest step of a time-domain value
constexpr double kVelocityStep = 0.001; // smallest step of the velocity factor
constexpr double kMinVelocity = 0.001;
constexpr double kMaxVelocity = 1.0;
constexpr double kNanoseconds = 1e9;

// The index is local and starts at 0, so no unit choice carries over from one text to the next.
std::string UnitText(double value, TMeasureUnits table)
{
    unsigned index = 0;
    return FormatWithUnit(value, index, table, UseEnglishTexts());
}

// The four value keys of the transform's or the gate's window.
struct TWindowKey {
    // Both the key's own name and the stem of its handler names: btTDStart gives
    // btTDStartGetValue, btTDStartSetValue and btTDStartIncrement.
    const char* name;
    double (TMeasurement::*get)() const;
    void (TMeasurement::*set)(double);
};

// The order matters: the refresh takes the first four entries as the transform's window and the
// last four as the gate's, so a ninth entry in the middle would be refreshed by neither loop.
const TWindowKey kWindowKeys[] = {
    {"btTDStart", &TMeasurement::GetTransformStartDisplay, &TMeasurement::SetTransformStartDisplay},
    {"btTDStop", &TMeasurement::GetTransformStopDisplay, &TMeasurement::SetTransformStopDisplay},
    {"btTDCenter", &TMeasurement::GetTransformCenterDisplay, &TMeasurement::SetTransformCenterDisplay},
    {"btTDSpan", &TMeasurement::GetTransformSpanDisplay, &TMeasurement::SetTransformSpanDisplay},
    {"btGatingStart", &TMeasurement::GetGatingStartDisplay, &TMeasurement::SetGatingStartDisplay},
    {"btGatingStop", &TMeasurement::GetGatingStopDisplay, &TMeasurement::SetGatingStopDisplay},
    {"btGatingCenter", &TMeasurement::GetGatingCenterDisplay, &TMeasurement::SetGatingCenterDisplay},
    {"btGatingSpan", &TMeasurement::GetGatingSpanDisplay, &TMeasurement::SetGatingSpanDisplay},
};

// Two switches are keys of both their page and bbAnalysis.
void ShowSwitch(ISoftKeyView& view, const char* key, const char* analysisKey, const char* item, bool on)
{
    view.SetKeySubCaption(key, OnOffText(on));
    view.SetKeySubCaption(analysisKey, OnOffText(on));
    view.SetMenuChecked(item, on);
}

// Whether the sweep already is the harmonic grid of the lowpass transforms.
bool IsLowPassGrid(const TRange& range)
{
    // The grid fits when the stop frequency is NPoints times the start frequency; on a linear
    // sweep, point k then lies at k times the start. With 200 points starting at 5, the stop must
    // be 1000. The tolerance is relative, so rounding in the product does not spoil the match.
    const RangeParam& p = range.Params();
    const double harmonic = p.NPoints * p.MinFrequency;
    return std::abs(p.MaxFrequency - harmonic) <= 1e-12 * std::min(p.MaxFrequency, harmonic);
}

} // namespace

// Null without an active trace, so callers ask again on each run and test the result.
TMeasurement* TTimeDomainKeys::ActiveTrace() const { return ActiveTraceOf(targets_.ActiveChannel()); }

void TTimeDomainKeys::Register(TKeyHandlers& handlers)
{
    // The new state is the inverse of the trace's own setting, not of what the key happens to
    // show.
    handlers.SetClick("btTimeDomainOnClick", [this](const TKeySender*) {
        if (TMeasurement* trace = ActiveTrace())
            trace->SetEnableTransform(!trace->Settings().EnableTransform);
    });
    handlers.SetClick("btGatingOnClick", [this](const TKeySender*) {
        if (TMeasurement* trace = ActiveTrace())
            trace->SetEnableGating(!trace->Settings().EnableGating);
    });
    // A choice from a sub-page runs the setter and goes back; the unit page stays.
    auto choice = [this](void (TMeasurement::*set)(int), const char* page) {
        // The page is left even when there is no trace or sender and the setter was skipped.
        // Capturing the bare page pointer works because the callers below pass string literals.
        return [this, set, page](const TKeySender* sender) {
            if (TMeasurement* trace = ActiveTrace(); trace && sender)
                (trace->*set)(sender->tag);
            view_.ReturnFromPage(page);
        };
    };
    handlers.SetClick("btResponseTypeClick", choice(&TMeasurement::SetResponseType, "bbResponseType"));
    handlers.SetClick("btKaiserWindowClick", choice(&TMeasurement::SetKaiserWindow, "bbKaiserWindow"));
    handlers.SetClick("btGatingTypeClick", choice(&TMeasurement::SetGatingType, "bbGatingType"));
    handlers.SetClick("btShapeEditClick", choice(&TMeasurement::SetGatingShape, "bbGatingShape"));
    handlers.SetClick("btFreqLowPassClick", [this](const TKeySender*) {
        if (TMeasurement* trace = ActiveTrace())
            trace->SetLowPassFrequencies();
    });
    handlers.SetClick("TimeDomainUnitClick", [this](const TKeySender* sender) {
        if (sender)
            targets_.SetDistanceUnit(sender->tag);
    });
    RegisterWindows(handlers);
}

void TTimeDomainKeys::RegisterWindows(TKeyHandlers& handlers)
{
    for (const TWindowKey& key : kWindowKeys) {
        const std::string name = key.name;
        // The member pointer is copied into the lambda, so the handler does not depend on the loop
        // variable.
        handlers.SetGetValue(name + "GetValue", [this, get = key.get] {
            const TMeasurement* trace = ActiveTrace();
            return trace ? (trace->*get)() : 0.0;
        });
        handlers.SetSetValue(name + "SetValue", [this, set = key.set](double value) {
            // Infinite and NaN entries are dropped before they reach the trace.
            if (TMeasurement* trace = ActiveTrace(); trace && std::isfinite(value))
                (trace->*set)(value);
        });
        // Works on the editor's number alone; the trace changes only when the key's SetValue
        // handler runs.
        handlers.SetIncrement(name + "Increment", [](double& value, int n) {
            if (std::isfinite(value))
                RoundToStep(value, n, kTimeStep);
        });
        // Filed under the GetValue name because MakeKey looks the unit factor up by the key's
        // onGetValue name.
        handlers.SetUnitFactor(name + "GetValue", [this] {
            const TMeasurement* trace = ActiveTrace();
            return trace ? trace->TimeDisplayUnitFactor() : 0.0;
        });
    }

    handlers.SetGetValue("btKaiserBetaGetValue", [this] {
        const TMeasurement* trace = ActiveTrace();
        return trace ? trace->Settings().Beta : 0.0;
    });
    handlers.SetSetValue("btKaiserBetaSetValue", [this](double value) {
        if (TMeasurement* trace = ActiveTrace(); trace && std::isfinite(value))
            trace->SetBeta(value);
    });
    // The editor takes nanoseconds; the value line shows the time table.
    handlers.SetGetValue("btImpulseWidthGetValue", [this] {
        const TMeasurement* trace = ActiveTrace();
        return trace ? trace->GetImpulseWidth() * kNanoseconds : 0.0;
    });
    // Undoes the getter's scaling: an entry of 3.5 reaches the trace as 3.5e-9 seconds.
    handlers.SetSetValue("btImpulseWidthSetValue", [this](double value) {
        if (TMeasurement* trace = ActiveTrace(); trace && std::isfinite(value))
            trace->SetImpulseWidth(value / kNanoseconds);
    });
    handlers.SetUnitFactor("btImpulseWidthGetValue", [] { return kUnitNs; });

    handlers.SetGetValue("btVelocityFactorGetValue", [this] { return targets_.GetVelocityFactor(); });
    handlers.SetSetValue("btVelocityFactorSetValue", [this](double value) { targets_.SetVelocityFactor(value); });
    handlers.SetIncrement("btVelocityFactorIncrement", [](double& value, int n) {
        // Left untouched, because the clamp below would turn an infinity into one of the limits.
        if (!std::isfinite(value))
            return;
        RoundToStep(value, n, kVelocityStep);
        // The limits apply after the step: a result above 1.0 stops at 1.0, and one that reaches 0
        // ends at 0.001, which keeps the factor above zero.
        value = std::clamp(value, kMinVelocity, kMaxVelocity);
    });
}

std::string TTimeDomainKeys::DistanceText(double value) const
{
    switch (MetricSystemOf(targets_.GetDistanceUnit())) {
    case MetricSystem::Metric: return UnitText(value, MetricUnits);
    case MetricSystem::Imperial: return UnitText(value, ImperialUnits);
    case MetricSystem::Time: break;
    }
    // The value arrives in nanoseconds while the time table takes seconds, so 2.5 becomes 2.5e-9
    // before formatting.
    return UnitText(value / kNanoseconds, TimeUnits);
}

void TTimeDomainKeys::UpdateTimeDomainKeys()
{
    TRangeView* channel = targets_.ActiveChannel();
    const TMeasurement* trace = ActiveTrace();
    // Without a channel and a trace the keys keep their last texts and checks.
    if (!channel || !trace)
        return;
    const TTraceSettings& s = trace->Settings();

    ShowSwitch(view_, "btTimeDomainOn", "btTime", "miTimeDomain", s.EnableTransform);
    view_.CheckKeyByTag("bbKaiserWindow", trace->GetKaiserWindow());
    // The keys show what runs: a state may hold codes no key offers.
    view_.CheckKeyByTag("bbResponseType", TransformTypeOf(s.ResponseType));
    view_.SetKeySubCaption("btKaiserBeta", FormatFloatDecimals(s.Beta, 0, 3));
    // Whole picoseconds.
    view_.SetKeySubCaption("btImpulseWidth",
                           UnitText(std::floor(trace->GetImpulseWidth() * 1e12 + 0.5) * 1e-12, TimeUnits));
    // These are the getters that also feed the editors, so a caption and its editor start from the
    // same number.
    for (const TWindowKey& key : std::span(kWindowKeys).first(4))
        view_.SetKeySubCaption(key.name, DistanceText((trace->*key.get)()));
    view_.CheckKeyByTag("bbTimeDomainUnit", static_cast<int>(MetricSystemOf(targets_.GetDistanceUnit())));
    // Offered only while the sweep differs from the harmonic grid; the test reads the channel's
    // range, not the trace.
    view_.SetKeyEnabled("btFreqLowPass", !IsLowPassGrid(channel->Range()));

    view_.CheckKeyByTag("bbGatingType", GateTypeOf(s.GatingType));
    view_.CheckKeyByTag("bbGatingShape", s.GatingShape);
    ShowSwitch(view_, "btGatingOn", "btGating", "miGating", s.EnableGating);
    for (const TWindowKey& key : std::span(kWindowKeys).last(4))
        view_.SetKeySubCaption(key.name, DistanceText((trace->*key.get)()));
}

} // namespace zl
