/*
 * Get and put handlers for the time-domain transform and gating settings of a channel's active
 * trace. Each handler finds the trace anew through ActiveTrace, which throws when the channel has
 * none, and nothing is kept between calls. Puts convert the client's value and pass it to a
 * TMeasurement setter, while gets either call an accessor or read the trace's Settings. The
 * templates carry the shared steps, and the named functions below fix the member each one uses.
 */
#include "automation/TraceNodes.h"

#include "automation/AutoCall.h"
#include "automation/AutoErrors.h"
#include "automation/TraceAccess.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/RangeView.h"

#include <string_view>

namespace zl::trace_nodes {

// The time-domain members of the active trace.
//
// Seconds on both sides: the trace keeps its windows in seconds.

namespace {

// The accessor is a template argument, not a run-time one, so each instantiation keeps the plain
// TAutoValue(TCall&) shape of a handler.
template <double (TMeasurement::*Get)() const>
TAutoValue GetSeconds(TCall& c)
{
    return (ActiveTrace(c).*Get)();
}

// The trace is resolved before the value is read, so with no active trace that error is the one
// thrown, even if the value is bad too. An empty result is the answer to a put.
template <void (TMeasurement::*Set)(double)>
TAutoValue PutSeconds(TCall& c)
{
    (ActiveTrace(c).*Set)(ReadDouble(c.Value()));
    return {};
}

// For settings that cross as words: the text goes to the trace's setter as it came, and no check
// of the word is made here.
template <void (TMeasurement::*Set)(std::string_view)>
TAutoValue PutText(TCall& c)
{
    (ActiveTrace(c).*Set)(ReadText(c.Value()));
    return {};
}

// The on/off counterpart of PutSeconds, with ReadBool doing the conversion.
template <void (TMeasurement::*Set)(bool)>
TAutoValue PutSwitch(TCall& c)
{
    (ActiveTrace(c).*Set)(ReadBool(c.Value()));
    return {};
}

} // namespace

TAutoValue GetTransformCenter(TCall& c) { return GetSeconds<&TMeasurement::GetTransformCenter>(c); }
TAutoValue PutTransformCenter(TCall& c) { return PutSeconds<&TMeasurement::SetTransformCenter>(c); }
TAutoValue GetBeta(TCall& c) { return ActiveTrace(c).Settings().Beta; }
// PutSeconds scales nothing, so it serves for this setter as for any other that takes a double.
TAutoValue PutBeta(TCall& c) { return PutSeconds<&TMeasurement::SetBeta>(c); }

// An action without a value: c serves just to find the trace.
TAutoValue SetLowPassFrequencies(TCall& c)
{
    ActiveTrace(c).SetLowPassFrequencies();
    return {};
}

TAutoValue GetTransformSpan(TCall& c) { return GetSeconds<&TMeasurement::GetTransformSpan>(c); }
TAutoValue PutTransformSpan(TCall& c) { return PutSeconds<&TMeasurement::SetTransformSpan>(c); }
// Start and stop are read from the stored settings, whereas center and span go through accessors.
// Puts of all four use setters.
TAutoValue GetTransformStart(TCall& c) { return ActiveTrace(c).Settings().TransformStart; }
TAutoValue PutTransformStart(TCall& c) { return PutSeconds<&TMeasurement::SetTransformStart>(c); }
TAutoValue GetTransformState(TCall& c) { return ActiveTrace(c).Settings().EnableTransform; }
TAutoValue PutTransformState(TCall& c) { return PutSwitch<&TMeasurement::SetEnableTransform>(c); }
TAutoValue GetStimulus(TCall& c) { return ActiveTrace(c).GetResponseStimulusText(); }
TAutoValue PutStimulus(TCall& c) { return PutText<&TMeasurement::SetResponseStimulusText>(c); }
TAutoValue GetTransformStop(TCall& c) { return ActiveTrace(c).Settings().TransformStop; }
TAutoValue PutTransformStop(TCall& c) { return PutSeconds<&TMeasurement::SetTransformStop>(c); }
TAutoValue GetTransformType(TCall& c) { return ActiveTrace(c).GetResponseTypeText(); }
TAutoValue PutTransformType(TCall& c) { return PutText<&TMeasurement::SetResponseTypeText>(c); }
TAutoValue GetImpulseWidth(TCall& c) { return GetSeconds<&TMeasurement::GetImpulseWidth>(c); }
TAutoValue PutImpulseWidth(TCall& c) { return PutSeconds<&TMeasurement::SetImpulseWidth>(c); }

TAutoValue GetGateCenter(TCall& c) { return GetSeconds<&TMeasurement::GetGatingCenter>(c); }
TAutoValue PutGateCenter(TCall& c) { return PutSeconds<&TMeasurement::SetGatingCenter>(c); }
TAutoValue GetGateShape(TCall& c) { return ActiveTrace(c).GetGatingShapeText(); }
TAutoValue PutGateShape(TCall& c) { return PutText<&TMeasurement::SetGatingShapeText>(c); }
TAutoValue GetGateSpan(TCall& c) { return GetSeconds<&TMeasurement::GetGatingSpan>(c); }
TAutoValue PutGateSpan(TCall& c) { return PutSeconds<&TMeasurement::SetGatingSpan>(c); }
TAutoValue GetGateStart(TCall& c) { return ActiveTrace(c).Settings().GatingStart; }
TAutoValue PutGateStart(TCall& c) { return PutSeconds<&TMeasurement::SetGatingStart>(c); }
TAutoValue GetGateState(TCall& c) { return ActiveTrace(c).Settings().EnableGating; }
TAutoValue PutGateState(TCall& c) { return PutSwitch<&TMeasurement::SetEnableGating>(c); }
TAutoValue GetGateStop(TCall& c) { return ActiveTrace(c).Settings().GatingStop; }
TAutoValue PutGateStop(TCall& c) { return PutSeconds<&TMeasurement::SetGatingStop>(c); }
TAutoValue GetGateType(TCall& c) { return ActiveTrace(c).GetGatingTypeText(); }
TAutoValue PutGateType(TCall& c) { return PutText<&TMeasurement::SetGatingTypeText>(c); }


} // namespace zl::trace_nodes
