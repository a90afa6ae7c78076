/*
 * Binds the frequency-offset soft keys to the active range through named click, get, set,
 * increment and unit callbacks. Register builds closures that ask targets_ for the range at the
 * moment of use, so a change of the active channel needs no new registration. Typed values and
 * switches go to a setter of the range, while the step callbacks only alter the number handed to
 * them. The closures keep a pointer to this object, so it has to outlive the handlers that store
 * them.
 */
#include "ui/keys/FrequencyOffsetKeys.h"

#include "calibration/CalibratorModule.h"
#include "model/Numeric.h"
#include "model/Range.h"
#include "platform/Saturate.h"
#include "ui/keys/KeyHandlers.h"
#include "ui/keys/KeyTargets.h"
#include "ui/keys/SoftKeyView.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace zl {

namespace {

// Offsets are held in MHz, so one step is 10 Hz.
constexpr double kOffsetStep = 0.00001; // MHz
constexpr double kMaxAdjust = 0.5;      // MHz
constexpr double kWholeStepLimit = 100;
constexpr const char* kPeriodPage = "bbFOMAdjustPeriod";
constexpr const char* kPeriodNames[] = {"3", "10", "30", "100", "300"};

} // namespace

void TFrequencyOffsetKeys::Register(TKeyHandlers& handlers)
{
    // The default goes in only where AdjustNow is still empty; an action assigned before Register
    // is kept.
    if (!AdjustNow)
        AdjustNow = [] {
            if (CalibratorModule)
                CalibratorModule->FrequencyOffsetAdjust();
        };

    // Runs `change` on the active range, for typed values only when finite.
    auto onRange = [this](auto change) {
        return [this, change](double value) {
            if (TRange* range = targets_.ActiveRange(); range && std::isfinite(value))
                change(*range, value);
        };
    };
    auto param = [this](auto read) {
        // The parameters are read anew at each call, and without a range the key reads 0.
        return [this, read] {
            const TRange* range = targets_.ActiveRange();
            return range ? read(range->Params()) : 0.0;
        };
    };

    // Ports count from 0 in the range but from 1 in the key names: port 0 serves
    // "btFOMMult1GetValue".
    for (int port = 0; port < 2; ++port) {
        const std::string n = std::to_string(port + 1);
        const auto i = static_cast<size_t>(port);
        handlers.SetGetValue("btFOMMult" + n + "GetValue",
                             param([i](const RangeParam& p) { return double(p.FOMMultiplier[i]); }));
        handlers.SetSetValue("btFOMMult" + n + "SetValue", onRange([port](TRange& r, double v) {
                                 r.SetFOMMultiplier(port, SaturateToInt(v));
                             }));
        handlers.SetGetValue("btFOMDiv" + n + "GetValue",
                             param([i](const RangeParam& p) { return double(p.FOMDivider[i]); }));
        handlers.SetSetValue("btFOMDiv" + n + "SetValue",
                             onRange([port](TRange& r, double v) { r.SetFOMDivider(port, SaturateToInt(v)); }));
        handlers.SetGetValue("btFOMOffset" + n + "GetValue",
                             param([i](const RangeParam& p) { return p.FOMOffset[i]; }));
        handlers.SetSetValue("btFOMOffset" + n + "SetValue",
                             onRange([port](TRange& r, double v) { r.SetFOMOffset(port, v); }));
        handlers.SetUnitFactor("btFOMOffset" + n + "GetValue", [] { return kUnitMHz; });
    }
    // Multipliers and dividers alike: whole steps; the divider's setter keeps it at 1 or more.
    handlers.SetIncrement("btFOMMultIncrement", [](double& value, int n) {
        // A fractional value lands on a whole number: 2.4 stepped by 1 gives 3.4, rounded to 3. At
        // 100 a further step up stays at 100.
        value = std::clamp(std::round(value + n), -kWholeStepLimit, kWholeStepLimit);
    });
    handlers.SetIncrement("btFOMOffsetIncrement", [](double& value, int n) {
        RoundToStep(value, n, kOffsetStep);
        const double span = TRange::GetUpperFrequencyLimit() - TRange::GetLowerFrequencyLimit();
        // A stepped offset may reach the full width of the frequency limits in either direction,
        // but no further.
        value = std::clamp(value, -span, span);
    });

    // One key serves both ports: the selected port picks the element, and a port other than 1
    // falls back to element 0, which keeps the index inside the pair.
    handlers.SetGetValue("btFOMAdjValueGetValue",
                         param([](const RangeParam& p) { return p.FOMAdjValue[p.FOMAdjPort == 1 ? 1 : 0]; }));
    handlers.SetSetValue("btFOMAdjValueSetValue", onRange([](TRange& r, double v) {
                             r.SetFOMAdjValue(r.Params().FOMAdjPort == 1 ? 1 : 0, v);
                         }));
    handlers.SetUnitFactor("btFOMAdjValueGetValue", [] { return kUnitMHz; });
    handlers.SetIncrement("btFOMAdjValueIncrement", [](double& value, int n) {
        RoundToStep(value, n, kOffsetStep);
        value = std::clamp(value, -kMaxAdjust, kMaxAdjust);
    });

    auto toggle = [this](void (TRange::*set)(bool), bool RangeParam::*field) {
        return [this, set, field](const TKeySender*) {
            // The present state is read at the press and its inverse sent, so the key follows
            // changes made elsewhere.
            if (TRange* range = targets_.ActiveRange())
                (range->*set)(!(range->Params().*field));
        };
    };
    handlers.SetClick("btFOMStatusClick", toggle(&TRange::SetFOMState, &RangeParam::FOMState));
    handlers.SetClick("btFOMAdjustONClick", toggle(&TRange::SetFOMAdjust, &RangeParam::FOMAdjust));
    handlers.SetClick("btFOMAutoAdjustClick", toggle(&TRange::SetFOMAutoAdjust, &RangeParam::FOMAutoAdjust));
    handlers.SetClick("btFOMAdjPortClick", [this](const TKeySender*) {
        if (TRange* range = targets_.ActiveRange())
            range->SetFOMAdjPort(range->Params().FOMAdjPort == 0 ? 1 : 0);
    });
    // The loop value is both the period code given to the range and the index into kPeriodNames,
    // so code 2 belongs to "btFOMAdjPeriod30sClick". Raising kMaxFOMAdjPeriod above 4 needs more
    // names in that array.
    for (uint8_t period = 0; period <= kMaxFOMAdjPeriod; ++period)
        handlers.SetClick(std::string("btFOMAdjPeriod") + kPeriodNames[period] + "sClick",
                          [this, period](const TKeySender*) {
                              TRange* range = targets_.ActiveRange();
                              if (!range)
                                  return;
                              range->SetFOMAdjPeriod(period);
                              // With the mode off the range keeps its period: the pressed key must not show otherwise.
                              view_.CheckKeyByTag(kPeriodPage, FOMAdjPeriodInEffect(range->Params().FOMAdjPeriod));
                          });
    // AdjustNow is looked up at the press, so an action assigned after Register also takes effect.
    handlers.SetClick("btFOMAdjImmediateClick", [this](const TKeySender*) { AdjustNow(); });
}

} // namespace zl
