#pragma once

#include "automation/NodeTable.h"

// The bodies of the limit-line and ripple-limit members below
// CALCulate:SELected, which the CALCulate branch names in its table.
namespace zl::limit_nodes {

// CALCulate:SELected:LIMit and its DISPlay, REPort and OFFSet
TAutoValue GetLimitData(TCall& c);
TAutoValue PutLimitData(TCall& c);
TAutoValue GetLimitFail(TCall& c);
TAutoValue GetLimitState(TCall& c);
TAutoValue PutLimitState(TCall& c);
TAutoValue GetLimitDisplay(TCall& c);
TAutoValue PutLimitDisplay(TCall& c);
TAutoValue GetLimitReportAll(TCall& c);
TAutoValue GetLimitReportData(TCall& c);
TAutoValue GetLimitReportPoints(TCall& c);
TAutoValue GetLimitAmplitudeOffset(TCall& c);
TAutoValue PutLimitAmplitudeOffset(TCall& c);
TAutoValue LimitMarkerOffset(TCall& c);
TAutoValue GetLimitStimulusOffset(TCall& c);
TAutoValue PutLimitStimulusOffset(TCall& c);

// CALCulate:SELected:RLIMit and its DISPlay and REPort
TAutoValue GetRippleData(TCall& c);
TAutoValue PutRippleData(TCall& c);
TAutoValue GetRippleFail(TCall& c);
TAutoValue GetRippleState(TCall& c);
TAutoValue PutRippleState(TCall& c);
TAutoValue GetRippleLine(TCall& c);
TAutoValue PutRippleLine(TCall& c);
TAutoValue GetRippleSelect(TCall& c);
TAutoValue PutRippleSelect(TCall& c);
TAutoValue GetRippleValue(TCall& c);
TAutoValue PutRippleValue(TCall& c);
TAutoValue GetRippleReport(TCall& c);

} // namespace zl::limit_nodes
