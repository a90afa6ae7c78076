/*
 * Declares the functions that carry out marker and analysis calls, all with one signature so that
 * a node table can bind any of them. The item number and the value come out of the TCall. Setters
 * and actions return an empty value, and errors leave as exceptions.
 */
#pragma once

#include "automation/NodeTable.h"

// The bodies of the marker, marker search, bandwidth, analysis function and
// marker statistics members below CALCulate:SELected.
namespace zl::marker_nodes {

// CALCulate:SELected:MARKer and its REFerence
TAutoValue Activate(TCall& c);
TAutoValue GetCouple(TCall& c);
TAutoValue PutCouple(TCall& c);
// True only if the addressed marker itself exists; most other marker members accept the last
// marker in its place.
TAutoValue GetState(TCall& c);
TAutoValue PutState(TCall& c);
TAutoValue GetX(TCall& c);
TAutoValue PutX(TCall& c);
TAutoValue GetY(TCall& c);
TAutoValue PutSet(TCall& c);
// The count of the marker list, which the setter reaches by adding or deleting markers one at a
// time.
TAutoValue GetMarkerCount(TCall& c);
TAutoValue PutMarkerCount(TCall& c);
TAutoValue GetReferenceState(TCall& c);
TAutoValue PutReferenceState(TCall& c);

// CALCulate:SELected:MARKer:FUNCtion
TAutoValue Execute(TCall& c);
// In the response units of SI, as is the target value below.
TAutoValue GetPeakExcursion(TCall& c);
TAutoValue PutPeakExcursion(TCall& c);
TAutoValue GetPeakPolarity(TCall& c);
TAutoValue PutPeakPolarity(TCall& c);
TAutoValue GetTarget(TCall& c);
TAutoValue PutTarget(TCall& c);
TAutoValue GetTracking(TCall& c);
TAutoValue PutTracking(TCall& c);
TAutoValue GetTransition(TCall& c);
TAutoValue PutTransition(TCall& c);
TAutoValue GetSearchType(TCall& c);
TAutoValue PutSearchType(TCall& c);

// CALCulate:SELected:MARKer:FUNCtion:DOMain
TAutoValue GetSearchStart(TCall& c);
// Acts on the active marker, whatever number the call carries.
TAutoValue PutSearchStart(TCall& c);
TAutoValue GetSearchState(TCall& c);
TAutoValue PutSearchState(TCall& c);
TAutoValue GetSearchStop(TCall& c);
TAutoValue PutSearchStop(TCall& c);
// Constantly false, but still needs an active marker.
TAutoValue GetSearchCouple(TCall& c);
TAutoValue PutSearchCouple(TCall& c);

// CALCulate:SELected:MARKer:BWIDth
TAutoValue GetBandwidthData(TCall& c);
// Whether the search is switched on; the data member computes its figures without looking at this.
TAutoValue GetBandwidthState(TCall& c);
TAutoValue PutBandwidthState(TCall& c);
TAutoValue GetThreshold(TCall& c);
TAutoValue PutThreshold(TCall& c);
TAutoValue GetBandwidthType(TCall& c);
TAutoValue PutBandwidthType(TCall& c);
TAutoValue GetBandwidthRef(TCall& c);
TAutoValue PutBandwidthRef(TCall& c);

// CALCulate:SELected:FUNCtion and its DOMain
TAutoValue GetFunctionData(TCall& c);
// Has to run before the data and points members have new results to show.
TAutoValue ExecuteFunction(TCall& c);
TAutoValue GetFunctionExcursion(TCall& c);
TAutoValue PutFunctionExcursion(TCall& c);
TAutoValue GetFunctionPoints(TCall& c);
TAutoValue GetFunctionPolarity(TCall& c);
TAutoValue PutFunctionPolarity(TCall& c);
// Passed without the SI conversion that the marker's own target gets.
TAutoValue GetFunctionTarget(TCall& c);
TAutoValue PutFunctionTarget(TCall& c);
TAutoValue GetFunctionTransition(TCall& c);
TAutoValue PutFunctionTransition(TCall& c);
TAutoValue GetFunctionType(TCall& c);
TAutoValue PutFunctionType(TCall& c);
TAutoValue GetDomainCouple(TCall& c);
TAutoValue PutDomainCouple(TCall& c);
TAutoValue GetDomainStart(TCall& c);
TAutoValue PutDomainStart(TCall& c);
TAutoValue GetDomainState(TCall& c);
TAutoValue PutDomainState(TCall& c);
TAutoValue GetDomainStop(TCall& c);
TAutoValue PutDomainStop(TCall& c);

// CALCulate:SELected:MSTatistics, its DOMain and DOMain:MARKer
TAutoValue GetStatisticsData(TCall& c);
// While this is off, the data member keeps answering with the last figures.
TAutoValue GetStatisticsState(TCall& c);
TAutoValue PutStatisticsState(TCall& c);
TAutoValue GetStatRangeState(TCall& c);
TAutoValue PutStatRangeState(TCall& c);
TAutoValue GetStatStart(TCall& c);
// Takes a floating-point value but stores an integer.
TAutoValue PutStatStart(TCall& c);
TAutoValue GetStatStop(TCall& c);
TAutoValue PutStatStop(TCall& c);

} // namespace zl::marker_nodes
