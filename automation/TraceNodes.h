/*
 * Declares free functions with one shared signature: each takes the call by reference and returns
 * a TAutoValue, the shape that the Property and Method entries of a node table accept. Most names
 * come as a Get and a Put, which a table can bind as the read and the write side of one property.
 * The rest stand alone, as a read-only value or as an action. No object is passed besides the
 * call, so what a function works on has to come from the TCall or from program-wide state.
 */
#pragma once

#include "automation/NodeTable.h"

// The bodies of the trace and time-domain members below CALCulate, which
// the CALCulate branch names in its table.
namespace zl::trace_nodes {

// CALCulate:PARameter
TAutoValue GetCount(TCall& c);
TAutoValue PutCount(TCall& c);
TAutoValue GetDefine(TCall& c);
TAutoValue PutDefine(TCall& c);
TAutoValue Select(TCall& c);
TAutoValue GetSourcePort(TCall& c);
TAutoValue PutSourcePort(TCall& c);

// CALCulate:SELected and its trace nodes
TAutoValue GetFormat(TCall& c);
TAutoValue PutFormat(TCall& c);
// This and the next three have no Put beside them, so a table can offer them for reading only.
TAutoValue GetFormattedData(TCall& c);
TAutoValue GetFormattedMemory(TCall& c);
TAutoValue GetCorrectedData(TCall& c);
TAutoValue GetCorrectedMemory(TCall& c);
TAutoValue GetMathFunction(TCall& c);
TAutoValue PutMathFunction(TCall& c);
TAutoValue Memorize(TCall& c);
TAutoValue GetSmoothingAperture(TCall& c);
TAutoValue PutSmoothingAperture(TCall& c);
TAutoValue GetSmoothingState(TCall& c);
TAutoValue PutSmoothingState(TCall& c);
TAutoValue GetElectricalDelay(TCall& c);
TAutoValue PutElectricalDelay(TCall& c);
TAutoValue GetPhaseOffset(TCall& c);
TAutoValue PutPhaseOffset(TCall& c);
TAutoValue GetConversionFunction(TCall& c);
TAutoValue PutConversionFunction(TCall& c);
TAutoValue GetConversionState(TCall& c);
TAutoValue PutConversionState(TCall& c);

// CALCulate:SELected:TRANsform:TIME and its IMPulse and STEP
TAutoValue GetTransformCenter(TCall& c);
TAutoValue PutTransformCenter(TCall& c);
TAutoValue GetBeta(TCall& c);
TAutoValue PutBeta(TCall& c);
// There is no matching Get: it can be bound as a method, not as the write side of a readable
// property.
TAutoValue SetLowPassFrequencies(TCall& c);
TAutoValue GetTransformSpan(TCall& c);
TAutoValue PutTransformSpan(TCall& c);
TAutoValue GetTransformStart(TCall& c);
TAutoValue PutTransformStart(TCall& c);
TAutoValue GetTransformState(TCall& c);
TAutoValue PutTransformState(TCall& c);
TAutoValue GetStimulus(TCall& c);
TAutoValue PutStimulus(TCall& c);
TAutoValue GetTransformStop(TCall& c);
TAutoValue PutTransformStop(TCall& c);
TAutoValue GetTransformType(TCall& c);
TAutoValue PutTransformType(TCall& c);
TAutoValue GetImpulseWidth(TCall& c);
TAutoValue PutImpulseWidth(TCall& c);

// CALCulate:SELected:FILTer:GATE:TIME
TAutoValue GetGateCenter(TCall& c);
TAutoValue PutGateCenter(TCall& c);
TAutoValue GetGateShape(TCall& c);
TAutoValue PutGateShape(TCall& c);
TAutoValue GetGateSpan(TCall& c);
TAutoValue PutGateSpan(TCall& c);
TAutoValue GetGateStart(TCall& c);
TAutoValue PutGateStart(TCall& c);
TAutoValue GetGateState(TCall& c);
TAutoValue PutGateState(TCall& c);
TAutoValue GetGateStop(TCall& c);
TAutoValue PutGateStop(TCall& c);
TAutoValue GetGateType(TCall& c);
TAutoValue PutGateType(TCall& c);

} // namespace zl::trace_nodes
