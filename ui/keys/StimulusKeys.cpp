/*
 * Ties the sweep soft keys to the active range in both directions. Register installs the click and
 * value handlers, and each of them asks targets_ for the active range at the moment it runs, so a
 * change of active range needs no new registration. The value keys share one table, kValueKeys,
 * whose function pointers read, set and step the range. In the other direction
 * UpdateStimulusButtons copies the range's parameters to the view as texts, checks and enabled
 * states. The handlers do not call it themselves, so key texts written here change when it next
 * runs.
 */
#include "ui/keys/StimulusKeys.h"

#include "display/LangModule.h"
#include "model/MeasureUnits.h"
#include "model/Numeric.h"
#include "model/Range.h"
#include "model/Segment.h"
#include "platform/NumberText.h"
#include "platform/Saturate.h"
#include "ui/keys/KeyHandlers.h"
#include "ui/keys/KeyTargets.h"
#include "ui/keys/KeyTexts.h"
#include "ui/keys/SegmentTableView.h"
#include "ui/keys/SoftKeyView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>

namespace zl {

namespace {

// This step and kSpanStep are lower bounds for the decade-based step of StepFrequency, not fixed
// increments.
constexpr double kFrequencyStep = 0.001; // MHz
constexpr double kSpanStep = 0.01;       // MHz
constexpr double kPowerSpan = kMaxSourcePower - kMinSourcePower;
constexpr double kSlopeStep = 0.05;     // dB/GHz
constexpr double kMaxSlope = 2.0;       // dB/GHz
constexpr double kDelayResolution = 0.005; // ms

bool PowerSweep(const TRange& range) { return range.Params().SweepMode == kSweepPow; }

// The nearest multiple of `m` (halves up); `m` of 0 leaves the value.
double RoundToMultiple(double value, double m)
{
    // Halves go towards plus infinity, also below zero: with m = 1, 2.5 gives 3 and -2.5 gives
    // floor(-2.0) = -2. The test on m avoids a division by zero when StepWhole is called with n =
    // 0.
    return m > 0.0 ? std::floor(value / m + 0.5) * m : value;
}

// Steps of the frequency-like keys: by the value's decade, never below `minimumStep`.
void StepFrequency(double& value, int n, double minimumStep, double lower, double upper)
{
    // Rounding comes first and the clamp last, because a rounded step may land outside the limits.
    RoundToStep(value, n, minimumStep);
    value = std::clamp(value, lower, upper);
}

// Whole steps of `n` units, landing on a multiple of the step.
void StepWhole(double& value, int n, double lower, double upper)
{
    // The size of n is both the step and the grid. From 14 with n = 10, 24 / 10 + 0.5 = 2.9 floors
    // to 2 and gives 20; with n = -10, 4 rounds to 0. The clamp follows the rounding, so a result
    // at a limit need not be a multiple of the step.
    value = std::clamp(RoundToMultiple(value + n, std::abs(n)), lower, upper);
}

// Start, stop and centre: a frequency, or a power in 1 dB steps in a power sweep.
void StepSweepEnd(const TRange& range, double& value, int n)
{
    // The power branch adds n without rounding, so a fraction survives: -5.5 dBm with n = 1
    // becomes -4.5, if that is within the limits.
    if (PowerSweep(range))
        value = std::clamp(value + n, kMinSourcePower, kMaxSourcePower);
    else
        StepFrequency(value, n, kFrequencyStep, TRange::GetLowerFrequencyLimit(), TRange::GetUpperFrequencyLimit());
}

// A span is a width, not a position: it may shrink to 0 and grow to the distance between the upper
// and lower limits, which is why it does not share the limits of StepSweepEnd.
void StepSpan(const TRange& range, double& value, int n)
{
    if (PowerSweep(range))
        value = std::clamp(value + n, 0.0, kPowerSpan);
    else
        StepFrequency(value, n, kSpanStep, 0.0, TRange::GetUpperFrequencyLimit() - TRange::GetLowerFrequencyLimit());
}

// Converting a double outside the range of int with a plain cast is undefined in C++, so counts
// entered as numbers go through SaturateToInt.
int Truncated(double value) { return SaturateToInt(value); }

// Units of the values, for prefix letters: a sweep end is a frequency, or a
// power (none) in a power sweep.
double SweepEndUnit(const TRange& range) { return PowerSweep(range) ? 0.0 : kUnitMHz; }
// The range is unused here and in DelayUnit; the parameter is there to match the `unit` pointer of
// TRangeValueKey.
double FrequencyUnit(const TRange&) { return kUnitMHz; }
double DelayUnit(const TRange&) { return kUnitMs; }

// A value key of the family: how it reads, sets and steps the active range,
// and the unit of its value (none: counts, dBm, dB/GHz).
struct TRangeValueKey {
    // Stem of the handler names: "btStart" is registered as "btStartGetValue", "btStartSetValue"
    // and "btStartIncrement".
    const char* name;
    double (*get)(const TRange&);
    void (*set)(TRange&, double);
    // Changes only the number passed in; the range is const here and serves to choose between
    // power and frequency rules. A stepped value reaches the range through `set`.
    void (*step)(const TRange&, double&, int);
    // Null means that no unit handler is registered for the key. A function that returns 0 means
    // that the key has a handler but its value has no unit at present, as for a sweep end in a
    // power sweep.
    double (*unit)(const TRange&) = nullptr;
};

// The lambdas capture nothing, which lets them convert to plain function pointers; what they need
// must come through their arguments. The setters pass the value on without clamping it, while the
// limits written in this table apply to stepping.
const TRangeValueKey kValueKeys[] = {
    {"btStart",
     [](const TRange& r) { return PowerSweep(r) ? r.Params().MinPower : r.Params().MinFrequency; },
     [](TRange& r, double v) { PowerSweep(r) ? r.SetStartPower(v) : r.SetStartFrequency(v); },
     StepSweepEnd,
     SweepEndUnit},
    {"btStop",
     [](const TRange& r) { return PowerSweep(r) ? r.Params().MaxPower : r.Params().MaxFrequency; },
     [](TRange& r, double v) { PowerSweep(r) ? r.SetStopPower(v) : r.SetStopFrequency(v); },
     StepSweepEnd,
     SweepEndUnit},
    {"btCenter",
     [](const TRange& r) { return PowerSweep(r) ? r.GetCenterPower() : r.GetCenterFrequency(); },
     [](TRange& r, double v) { PowerSweep(r) ? r.SetCenterPower(v) : r.SetCenterFrequency(v); },
     StepSweepEnd,
     SweepEndUnit},
    {"btSpan",
     [](const TRange& r) { return PowerSweep(r) ? r.GetSpanPower() : r.GetSpanFrequency(); },
     [](TRange& r, double v) { PowerSweep(r) ? r.SetSpanPower(v) : r.SetSpanFrequency(v); },
     StepSpan,
     SweepEndUnit},
    {"btPoints",
     [](const TRange& r) { return static_cast<double>(r.Params().NPoints); },
     [](TRange& r, double v) { r.SetPoints(Truncated(v)); },
     [](const TRange&, double& v, int n) { StepWhole(v, n, kMinPoints, kMaxPoints); }},
    {"btOutputPower",
     [](const TRange& r) { return r.Params().OutputPower; },
     [](TRange& r, double v) { r.SetOutputPower(v); },
     [](const TRange&, double& v, int n) { StepWhole(v, n, kMinSourcePower, kMaxSourcePower); }},
    {"btPowerSlope",
     [](const TRange& r) { return r.Params().PowerSlope; },
     [](TRange& r, double v) { r.SetPowerSlope(v); },
     [](const TRange&, double& v, int n) {
         // The grid stays at kSlopeStep whatever n is, unlike in StepWhole. From 0.12 with n = 1,
         // 0.17 / 0.05 + 0.5 = 3.9 floors to 3, giving 0.15.
         v = std::clamp(RoundToMultiple(v + n * kSlopeStep, kSlopeStep), 0.0, kMaxSlope);
     }},
    {"btFixedFreq",
     [](const TRange& r) { return r.Params().FixedFreq; },
     [](TRange& r, double v) { r.SetCWFrequency(v); },
     [](const TRange&, double& v, int n) {
         // StepSweepEnd would not do here: in a power sweep, the mode in which this key is
         // enabled, it would step the value as a power.
         StepFrequency(v, n, kFrequencyStep, TRange::GetLowerFrequencyLimit(), TRange::GetUpperFrequencyLimit());
     },
     FrequencyUnit},
    {"btMeasDelay",
     [](const TRange& r) { return r.Params().CommonDelay; },
     [](TRange& r, double v) { r.SetMeasDelay(v); },
     [](const TRange&, double& v, int n) {
         // Whole milliseconds from a value on the delay's own resolution.
         v = RoundToMultiple(v, kDelayResolution);
         // The earlier rounding can decide the result: 0.4999 first becomes 0.5, and with n = 1
         // the sum 1.5 rounds to 2. Without it 1.4999 would round to 1.
         StepWhole(v, n, 0.0, kMaxMeasDelay);
     },
     DelayUnit},
    {"btAverFactor",
     [](const TRange& r) { return static_cast<double>(r.Params().AverageFactor); },
     [](TRange& r, double v) { r.SetAverageFactor(Truncated(v)); },
     [](const TRange&, double& v, int n) { v += n; }},
};

} // namespace

// The handlers capture `this`, so this object must stay alive for as long as the registry may call
// them.
void TStimulusKeys::Register(TKeyHandlers& handlers)
{
    RegisterValueKeys(handlers);
    // The pressed key's tag is the sweep mode itself, the same number UpdateSweepKeys passes to
    // CheckKeyByTag, so the tags of the page must match the mode values. The page closes even when
    // there is no range or sender.
    handlers.SetClick("btSweepModeClick", [this](const TKeySender* sender) {
        if (TRange* range = targets_.ActiveRange(); range && sender)
            range->SetSweepType(static_cast<uint8_t>(sender->tag));
        view_.ReturnFromPage("bbSweepMode");
    });
    // Here the tag is the bandwidth in Hz, not an index into a list.
    handlers.SetClick("btIFBWClick", [this](const TKeySender* sender) {
        if (TRange* range = targets_.ActiveRange(); range && sender)
            range->SetIFBandwidth(sender->tag);
        view_.ReturnFromPage("bbIFBW");
    });
    // The new state is the inverse of the range's own flag, not of what the key shows, so the
    // range remains the source of truth.
    handlers.SetClick("btAverEnabledClick", [this](const TKeySender*) {
        if (TRange* range = targets_.ActiveRange())
            range->SetAverageEnabled(!range->Params().AverageEnabled);
    });
}

void TStimulusKeys::RegisterValueKeys(TKeyHandlers& handlers)
{
    for (const TRangeValueKey& key : kValueKeys) {
        const std::string name = key.name;
        // The function pointer is copied into the closure, so the handler does not depend on the
        // loop's reference. Without an active range the key reads 0.
        handlers.SetGetValue(name + "GetValue", [this, get = key.get] {
            const TRange* range = targets_.ActiveRange();
            return range ? get(*range) : 0.0;
        });
        handlers.SetSetValue(name + "SetValue", [this, set = key.set](double value) {
            if (TRange* range = targets_.ActiveRange())
                set(*range, value);
        });
        handlers.SetIncrement(name + "Increment", [this, step = key.step](double& value, int n) {
            const TRange* range = targets_.ActiveRange();
            // With no range, or with a NaN or infinite value, the caller's number is left as it
            // was.
            if (range && std::isfinite(value))
                step(*range, value, n);
        });
        // The factor is registered under the getter's name, which pairs it with the value it
        // scales. It is worked out per call because the same key changes between MHz and no unit
        // with the sweep mode.
        if (key.unit)
            handlers.SetUnitFactor(name + "GetValue", [this, unit = key.unit] {
                const TRange* range = targets_.ActiveRange();
                return range ? unit(*range) : 0.0;
            });
    }
}

void TStimulusKeys::UpdateStimulusButtons()
{
    const TRange* range = targets_.ActiveRange();
    // Without an active range the keys keep what they last showed.
    if (!range)
        return;
    UpdateSweepKeys(*range);
    UpdateFrequencyOffsetKeys(*range);
    UpdateFixtureKeys(*range);
    const RangeParam& p = range->Params();
    view_.SetKeyChecked("btAverEnabled", p.AverageEnabled);
    view_.SetKeySubCaption("btAverFactor", FormatInt(p.AverageFactor));
}

void TStimulusKeys::UpdateSweepKeys(const TRange& range)
{
    const RangeParam& p = range.Params();

    view_.SetKeySubCaption("btSegmMode", p.SegmentCenterPriority ? Pick("Center / Span", "Центр / Полоса")
                                                                   : Pick("Start / Stop", "Старт / Стоп"));
    // The segment table is optional. The pointer is taken from targets_ again because `range` is
    // const here.
    if (segmentTable_)
        segmentTable_->SetRange(targets_.ActiveRange());
    view_.SetKeyChecked("btListIFBW", p.SegmentListIFBW);
    view_.SetKeyChecked("btListPower", p.SegmentListPower);
    view_.SetKeyChecked("btListDelay", p.SegmentListDelay);
    // Adding stops once the segments together hold kMaxPoints points, and deleting needs two
    // segments so that one is left.
    view_.SetKeyEnabled("btSegmAdd", range.GetSegmentTotalPoints() < kMaxPoints);
    view_.SetKeyEnabled("btSegmDelete", range.GetSegmentCount() >= 2);
    // The calibration grid a state may bring has no key: none is checked.
    if (p.SweepMode == kSweepCalGrid)
        view_.CheckNoKey("bbSweepMode");
    else
        view_.CheckKeyByTag("bbSweepMode", p.SweepMode);

    const bool powerSweep = p.SweepMode == kSweepPow;
    if (powerSweep) {
        // Each call starts from its own index of 0, so the text of one key does not influence the
        // next.
        auto power = [](double dbm) {
            unsigned index = 0;
            return FormatWithUnit(dbm, index, PowerUnits, UseEnglishTexts());
        };
        view_.SetKeySubCaption("btStart", power(p.MinPower));
        view_.SetKeySubCaption("btStop", power(p.MaxPower));
        view_.SetKeySubCaption("btCenter", power(range.GetCenterPower()));
        view_.SetKeySubCaption("btSpan", power(range.GetSpanPower()));
    } else {
        view_.SetKeySubCaption("btStart", FrequencyText(p.MinFrequency));
        view_.SetKeySubCaption("btStop", FrequencyText(p.MaxFrequency));
        view_.SetKeySubCaption("btCenter", FrequencyText(range.GetCenterFrequency()));
        view_.SetKeySubCaption("btSpan", FrequencyText(range.GetSpanFrequency()));
    }
    // A power sweep runs at one fixed frequency, so that key is usable and the fixed output power
    // and slope are not; in the other modes it is the reverse.
    view_.SetKeyEnabled("btFixedFreq", powerSweep);
    view_.SetKeyEnabled("btOutputPower", !powerSweep);
    view_.SetKeyEnabled("btPowerSlope", !powerSweep);

    view_.SetKeyCaption("btOutputPower", Pick("Output Power", "Вых. мощность"));
    view_.SetKeySubCaption("btOutputPower", GeneralText(p.OutputPower, Pick("dBm", "дБм")));
    view_.SetKeyCaption("btPowerSlope", Pick("Power Slope", "Наклон мощн"));
    view_.SetKeySubCaption("btPowerSlope", GeneralText(p.PowerSlope, Pick("dB/GHz", "дБ/ГГц")));
    view_.SetKeySubCaption("btFixedFreq", FrequencyText(p.FixedFreq));
    view_.SetKeySubCaption("btPoints", FormatInt(p.NPoints));
    // A bandwidth no key carries (from the bus or a state) is told as it is.
    if (std::find(std::begin(kSegmentIFBandwidths), std::end(kSegmentIFBandwidths), p.CommonIFBW) !=
        std::end(kSegmentIFBandwidths)) {
        view_.CheckKeyByTag("bbIFBW", p.CommonIFBW);
    } else {
        view_.CheckNoKey("bbIFBW");
        const std::string bandwidth = FrequencyText(p.CommonIFBW * 1e-6);
        // These texts must follow CheckNoKey, which clears the choice shown by the page and by the
        // key leading to it. The bandwidth is in Hz and FrequencyText takes MHz, hence the factor:
        // 1000 Hz is passed as 0.001.
        view_.SetTitleSubCaption("bbIFBW", bandwidth);
        view_.SetKeySubCaption("btIFBW", bandwidth);
    }
    view_.SetKeySubCaption("btMeasDelay", GeneralText(p.CommonDelay, Pick("ms", "мс")));
}

void TStimulusKeys::UpdateFrequencyOffsetKeys(const TRange& range)
{
    const RangeParam& p = range.Params();
    view_.SetKeySubCaption("btFOMStatus", OnOffText(p.FOMState));
    view_.SetKeySubCaption("btFrequencyOffset", OnOffText(p.FOMState));

    // Frequency offset and the time-domain, gating and fixture entries exclude each other.
    const bool free = !p.FOMState;
    // Both lists depend on FOMState alone and are written on each update, so switching the offset
    // off enables the entries again.
    for (const char* item : {"miTimeDomain", "miGating", "miFixtureSimulator"})
        view_.SetMenuEnabled(item, free);
    for (const char* key : {"btTime", "btTimeDomainOn", "btGating", "btGatingOn", "btFixtureSim", "btPortZConv",
                            "btPortZConvOn", "btDeEmbedding", "btEmbedding"})
        view_.SetKeyEnabled(key, free);

    // Arrays count ports from 0 and key names from 1: "btFOMMult1" shows FOMMultiplier[0].
    for (int port = 0; port < 2; ++port) {
        const std::string n = std::to_string(port + 1);
        view_.SetKeySubCaption("btFOMMult" + n, FormatInt(p.FOMMultiplier[static_cast<size_t>(port)]));
        view_.SetKeySubCaption("btFOMDiv" + n, FormatInt(p.FOMDivider[static_cast<size_t>(port)]));
        view_.SetKeySubCaption("btFOMOffset" + n, FrequencyText(p.FOMOffset[static_cast<size_t>(port)]));
    }
    view_.SetKeySubCaption("btFOMAdjustON", OnOffText(p.FOMAdjust));
    view_.SetKeySubCaption("btFOMAdjust", OnOffText(p.FOMAdjust));
    // Widening to 64 bits before adding 1 keeps the sum from overflowing, whatever port number is
    // stored.
    view_.SetKeySubCaption("btFOMAdjPort", FormatInt(int64_t{p.FOMAdjPort} + 1));
    // A port value other than 1 reads entry 0, so the index stays within 0 and 1.
    view_.SetKeySubCaption("btFOMAdjValue", FrequencyText(p.FOMAdjValue[p.FOMAdjPort == 1 ? 1 : 0]));
    view_.SetKeySubCaption("btFOMAutoAdjust", OnOffText(p.FOMAutoAdjust));
    view_.CheckKeyByTag("bbFOMAdjustPeriod", FOMAdjPeriodInEffect(p.FOMAdjPeriod));
    for (int port = 0; port < 2; ++port) {
        const std::string n = std::to_string(port + 1);
        // These keys show derived values: the range's own frequency ends passed through
        // FOMPortFrequency for each port.
        view_.SetKeySubCaption("btFOMStart" + n, FrequencyText(range.FOMPortFrequency(port, p.MinFrequency)));
        view_.SetKeySubCaption("btFOMStop" + n, FrequencyText(range.FOMPortFrequency(port, p.MaxFrequency)));
    }
}

// Shows the port impedance conversion and the de-embedding and embedding networks of both ports.
// The file names are fetched once, so a port's enabled state and its file text come from the same
// answer.
void TStimulusKeys::UpdateFixtureKeys(const TRange& range)
{
    const RangeParam& p = range.Params();
    const char* ohm = Pick("Ohm", "Ом");
    view_.SetKeySubCaption("btPortZConvOn", OnOffText(p.ZConvEnabled));
    view_.SetKeySubCaption("btPortZConv", OnOffText(p.ZConvEnabled));
    view_.SetKeySubCaption("btPort1ConvZ0", GeneralText(p.ZConvValue[0], ohm));
    view_.SetKeySubCaption("btPort2ConvZ0", GeneralText(p.ZConvValue[1], ohm));

    // Only a loaded network counts, as on the bus: a name kept while its file
    // is gone shows as none.
    const std::string deemb[2] = {range.DeembeddingFileName(0), range.DeembeddingFileName(1)};
    const std::string emb[2] = {range.EmbeddingFileName(0), range.EmbeddingFileName(1)};
    // An empty name means no loaded network, so there is nothing for the key to switch on.
    view_.SetKeyEnabled("btDeembPort1On", !deemb[0].empty());
    view_.SetKeyEnabled("btDeembPort2On", !deemb[1].empty());
    view_.SetKeyEnabled("btEmbPort1On", !emb[0].empty());
    view_.SetKeyEnabled("btEmbPort2On", !emb[1].empty());
    // The text follows the stored flag and does not look at the file name, so it is independent of
    // the enabled state set above.
    view_.SetKeySubCaption("btDeembPort1On", OnOffText(p.DeembEnabled[0]));
    view_.SetKeySubCaption("btDeembPort2On", OnOffText(p.DeembEnabled[1]));
    view_.SetKeySubCaption("btEmbPort1On", OnOffText(p.EmbEnabled[0]));
    view_.SetKeySubCaption("btEmbPort2On", OnOffText(p.EmbEnabled[1]));
    // The summary keys read as on when either port is on: port 1 off and port 2 on still shows on.
    view_.SetKeySubCaption("btDeEmbedding", OnOffText(p.DeembEnabled[0] || p.DeembEnabled[1]));
    view_.SetKeySubCaption("btEmbedding", OnOffText(p.EmbEnabled[0] || p.EmbEnabled[1]));
    view_.SetKeySubCaption("btDeembPort1File", FileNameText(deemb[0]));
    view_.SetKeySubCaption("btDeembPort2File", FileNameText(deemb[1]));
    view_.SetKeySubCaption("btEmbPort1File", FileNameText(emb[0]));
    view_.SetKeySubCaption("btEmbPort2File", FileNameText(emb[1]));
}

} // namespace zl
