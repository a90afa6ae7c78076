/*
 * Enters the CALCulate branch into the node table it is given, binding each member's name and
 * value type to the functions that serve it. Running it only fills the table; the bound functions
 * run later, when the server resolves a request to a node and invokes a member. A parent lists a
 * child by keyword, and a separate statement with the child's full path gives that child its
 * members, so the two spellings have to agree. Paths are written without indices: one entry serves
 * each trace or marker number.
 */
#include "automation/AutomationTable.h"
#include "automation/MarkerNodes.h"
#include "automation/LimitNodes.h"
#include "automation/TraceNodes.h"

namespace zl {

// The trace, marker, limit and fixture nodes: each member with its type and
// the function that serves it. The traces' functions are in TraceNodes.cpp
// and TimeDomainNodes.cpp, the markers' and the analysis functions' in
// MarkerNodes.cpp, the limit lines' in LimitNodes.cpp; the fixture
// simulator's nodes come whole from FixtureNodes.cpp.
void AddCalculateNodes(TNodeTable& t)
{
    using enum TAutoType;
    using enum TSuffixRule;
    using namespace trace_nodes;
    using namespace marker_nodes;

    // PARameter carries the Trace suffix rule, so its path can end in a trace index that is
    // checked on each call. SELected is listed without a rule: the members below it are reached
    // without a trace number in that step.
    t.Node("CALCulate").Child("PARameter", Trace).Child("SELected").Child("FSIMulator");
    // A refusal flag belongs to the member just before it, so COUNt, DEFine and SPORt carry it and
    // SELect does not. A member inserted between a property and its flag would take the flag over.
    t.Node("CALCulate:PARameter")
        .Property("COUNt", Int32, GetCount, PutCount)
        .RefusedWhileHeld()
        .Property("DEFine", Text, GetDefine, PutDefine)
        .RefusedWhileHeld()
        .Method("SELect", Select)
        .Property("SPORt", Int32, GetSourcePort, PutSourcePort)
        .RefusedWhileHeld();

    // Only MARKer gets a suffix rule here. Each of the other children is a plain keyword, and
    // every child listed has its own statement further down.
    t.Node("CALCulate:SELected")
        .Property("FORMat", Text, GetFormat, PutFormat)
        .Child("DATA")
        .Child("LIMit")
        .Child("MARKer", Marker)
        .Child("MATH")
        .Child("MSTatistics")
        .Child("SMOothing")
        .Child("RLIMit")
        .Child("CORRection")
        .Child("FILTer")
        .Child("FUNCtion")
        .Child("TRANsform")
        .Child("CONVersion");
    // These four have a getter and no setter, so the bus can read the arrays but not write them
    // through these members.
    t.Node("CALCulate:SELected:DATA")
        .Get("FDATa", Numbers, GetFormattedData)
        .Get("FMEMory", Numbers, GetFormattedMemory)
        .Get("SDATa", Numbers, GetCorrectedData)
        .Get("SMEMory", Numbers, GetCorrectedMemory);
    // MEMorize is a method because it is an action with no value to read back, while FUNCtion is a
    // setting with both directions.
    t.Node("CALCulate:SELected:MATH")
        .Property("FUNCtion", Text, GetMathFunction, PutMathFunction)
        .Method("MEMorize", Memorize);
    t.Node("CALCulate:SELected:SMOothing")
        .Property("APERture", Double, GetSmoothingAperture, PutSmoothingAperture)
        .Property("STATe", Bool, GetSmoothingState, PutSmoothingState);
    // CORRection has no members of its own; it is only a path step to the two nodes below, which
    // hold one property each.
    t.Node("CALCulate:SELected:CORRection").Child("EDELay").Child("OFFSet");
    t.Node("CALCulate:SELected:CORRection:EDELay").Property("TIME", Double, GetElectricalDelay, PutElectricalDelay);
    t.Node("CALCulate:SELected:CORRection:OFFSet").Property("PHASe", Double, GetPhaseOffset, PutPhaseOffset);
    t.Node("CALCulate:SELected:CONVersion")
        .Property("FUNCtion", Text, GetConversionFunction, PutConversionFunction)
        .Property("STATe", Bool, GetConversionState, PutConversionState);

    // Time domain.
    t.Node("CALCulate:SELected:TRANsform").Child("TIME");
    // Child returns to the same node, not to the new child, so KBESsel after IMPulse and STIMulus
    // after STEP are still members of TIME. The refusal flag here covers LPFRequency alone.
    t.Node("CALCulate:SELected:TRANsform:TIME")
        .Property("CENTer", Double, GetTransformCenter, PutTransformCenter)
        .Child("IMPulse")
        .Property("KBESsel", Double, GetBeta, PutBeta)
        .Method("LPFRequency", SetLowPassFrequencies)
        .RefusedWhileHeld()
        .Property("SPAN", Double, GetTransformSpan, PutTransformSpan)
        .Property("STARt", Double, GetTransformStart, PutTransformStart)
        .Property("STATe", Bool, GetTransformState, PutTransformState)
        .Child("STEP")
        .Property("STIMulus", Text, GetStimulus, PutStimulus)
        .Property("STOP", Double, GetTransformStop, PutTransformStop)
        .Property("TYPE", Text, GetTransformType, PutTransformType);
    t.Node("CALCulate:SELected:TRANsform:TIME:IMPulse").Property("WIDTh", Double, GetImpulseWidth, PutImpulseWidth);
    // RTIMe is bound to the same two functions as WIDTh under IMPulse, so a change to either
    // function reaches both members.
    t.Node("CALCulate:SELected:TRANsform:TIME:STEP").Property("RTIMe", Double, GetImpulseWidth, PutImpulseWidth);
    t.Node("CALCulate:SELected:FILTer").Child("GATE");
    t.Node("CALCulate:SELected:FILTer:GATE").Child("TIME");
    // The names largely repeat those of TRANsform:TIME, but each is bound to a gate function of
    // its own, so the gate and the transform are served separately.
    t.Node("CALCulate:SELected:FILTer:GATE:TIME")
        .Property("CENTer", Double, GetGateCenter, PutGateCenter)
        .Property("SHAPe", Text, GetGateShape, PutGateShape)
        .Property("SPAN", Double, GetGateSpan, PutGateSpan)
        .Property("STARt", Double, GetGateStart, PutGateStart)
        .Property("STATe", Bool, GetGateState, PutGateState)
        .Property("STOP", Double, GetGateStop, PutGateStop)
        .Property("TYPE", Text, GetGateType, PutGateType);

    // Analysis functions and statistics.
    t.Node("CALCulate:SELected:FUNCtion")
        .Get("DATA", Numbers, GetFunctionData)
        .Child("DOMain")
        .Method("EXECute", ExecuteFunction)
        .Property("PEXCursion", Double, GetFunctionExcursion, PutFunctionExcursion)
        .Get("POINts", Int32, GetFunctionPoints)
        .Property("PPOLarity", Text, GetFunctionPolarity, PutFunctionPolarity)
        .Property("TARGet", Double, GetFunctionTarget, PutFunctionTarget)
        .Property("TTRansition", Text, GetFunctionTransition, PutFunctionTransition)
        .Property("TYPE", Text, GetFunctionType, PutFunctionType);
    // DOMain also occurs under MSTatistics and under MARKer:FUNCtion. Only the full path tells the
    // three apart, and each has its own set of functions.
    t.Node("CALCulate:SELected:FUNCtion:DOMain")
        .Property("COUPle", Bool, GetDomainCouple, PutDomainCouple)
        .Property("STARt", Double, GetDomainStart, PutDomainStart)
        .Property("STATe", Bool, GetDomainState, PutDomainState)
        .Property("STOP", Double, GetDomainStop, PutDomainStop);
    t.Node("CALCulate:SELected:MSTatistics")
        .Get("DATA", Numbers, GetStatisticsData)
        .Property("STATe", Bool, GetStatisticsState, PutStatisticsState)
        .Child("DOMain");
    // This STATe is served by the range functions, apart from the STATe one level up that belongs
    // to the statistics themselves.
    t.Node("CALCulate:SELected:MSTatistics:DOMain")
        .Child("MARKer")
        .Property("STATe", Bool, GetStatRangeState, PutStatRangeState);
    // This MARKer is listed without the Marker suffix rule that SELected gives to its own MARKer
    // child; STARt and STOP are two properties of one node.
    t.Node("CALCulate:SELected:MSTatistics:DOMain:MARKer")
        .Property("STARt", Double, GetStatStart, PutStatStart)
        .Property("STOP", Double, GetStatStop, PutStatStop);

    // Fills in the FSIMulator child that CALCulate listed at the top. AutomationTable does not
    // call this function itself, so without this line the child would be listed but its nodes
    // never added.
    AddFixtureSimulatorNodes(t);

    // Markers.
    t.Node("CALCulate:SELected:MARKer")
        .Method("ACTivate", Activate)
        .Child("BWIDth")
        .Property("COUPle", Bool, GetCouple, PutCouple)
        .Child("REFerence")
        .Property("STATe", Bool, GetState, PutState)
        .Property("X", Double, GetX, PutX)
        .Get("Y", Numbers, GetY)
        .Child("FUNCtion")
        .Put("SET_", Text, PutSet)
        .RefusesSomeWhileHeld()
        .Property("COUNt", Int32, GetMarkerCount, PutMarkerCount);
    // The index belongs to the MARKer step, so a path here can still name one marker, as in
    // MARKer2 followed by REFerence.
    t.Node("CALCulate:SELected:MARKer:REFerence").Property("STATe", Bool, GetReferenceState, PutReferenceState);
    // These members resemble those of SELected:FUNCtion but use other functions: TARGet is
    // GetTarget here and GetFunctionTarget there. Both namespaces are opened in this function, so
    // a name declared in both would become ambiguous at its use.
    t.Node("CALCulate:SELected:MARKer:FUNCtion")
        .Child("DOMain")
        .Method("EXECute", Execute)
        .Property("PEXCursion", Double, GetPeakExcursion, PutPeakExcursion)
        .Property("PPOLarity", Text, GetPeakPolarity, PutPeakPolarity)
        .Property("TARGet", Double, GetTarget, PutTarget)
        .Property("TRACking", Bool, GetTracking, PutTracking)
        .Property("TTRansition", Text, GetTransition, PutTransition)
        .Property("TYPE", Text, GetSearchType, PutSearchType);
    t.Node("CALCulate:SELected:MARKer:FUNCtion:DOMain")
        .Property("STARt", Double, GetSearchStart, PutSearchStart)
        .Property("STATe", Bool, GetSearchState, PutSearchState)
        .Property("STOP", Double, GetSearchStop, PutSearchStop)
        .Property("COUPle", Bool, GetSearchCouple, PutSearchCouple);
    // REFerence is a text property in this node, whereas directly under MARKer the same keyword is
    // a child node.
    t.Node("CALCulate:SELected:MARKer:BWIDth")
        .Get("DATA", Numbers, GetBandwidthData)
        .Property("STATe", Bool, GetBandwidthState, PutBandwidthState)
        .Property("THReshold", Double, GetThreshold, PutThreshold)
        .Property("TYPE", Text, GetBandwidthType, PutBandwidthType)
        .Property("REFerence", Text, GetBandwidthRef, PutBandwidthRef);

    // Limit and ripple lines.
    t.Node("CALCulate:SELected:LIMit")
        .Property("DATA", Numbers, limit_nodes::GetLimitData, limit_nodes::PutLimitData)
        .Get("FAIL", Bool, limit_nodes::GetLimitFail)
        .Property("STATe", Bool, limit_nodes::GetLimitState, limit_nodes::PutLimitState)
        .Child("DISPlay")
        .Child("REPort")
        .Child("OFFSet");
    // Display has its own getter and setter, apart from the STATe of LIMit itself.
    t.Node("CALCulate:SELected:LIMit:DISPlay")
        .Property("STATe", Bool, limit_nodes::GetLimitDisplay, limit_nodes::PutLimitDisplay);
    // The report is read-only: two arrays and a count, none of which has a setter.
    t.Node("CALCulate:SELected:LIMit:REPort")
        .Get("ALL", Numbers, limit_nodes::GetLimitReportAll)
        .Get("DATA", Numbers, limit_nodes::GetLimitReportData)
        .Get("POINts", Int32, limit_nodes::GetLimitReportPoints);
    // MARKer is a method in this node, neither a child nor indexed; the two offsets beside it are
    // ordinary properties.
    t.Node("CALCulate:SELected:LIMit:OFFSet")
        .Property("AMPLitude", Double, limit_nodes::GetLimitAmplitudeOffset, limit_nodes::PutLimitAmplitudeOffset)
        .Method("MARKer", limit_nodes::LimitMarkerOffset)
        .Property("STIMulus", Double, limit_nodes::GetLimitStimulusOffset, limit_nodes::PutLimitStimulusOffset);
    t.Node("CALCulate:SELected:RLIMit")
        .Property("DATA", Numbers, limit_nodes::GetRippleData, limit_nodes::PutRippleData)
        .Child("DISPlay")
        .Get("FAIL", Bool, limit_nodes::GetRippleFail)
        .Child("REPort")
        .Property("STATe", Bool, limit_nodes::GetRippleState, limit_nodes::PutRippleState);
    // SELect is an Int32 property here, unlike the method of that name under PARameter.
    t.Node("CALCulate:SELected:RLIMit:DISPlay")
        .Property("LINE", Bool, limit_nodes::GetRippleLine, limit_nodes::PutRippleLine)
        .Property("SELect", Int32, limit_nodes::GetRippleSelect, limit_nodes::PutRippleSelect)
        .Property("Value", Text, limit_nodes::GetRippleValue, limit_nodes::PutRippleValue);
    t.Node("CALCulate:SELected:RLIMit:REPort").Get("DATA", Numbers, limit_nodes::GetRippleReport);

    // Declared only: no getter hands them out.
    t.DeclaredNode("CALCulate:TRACe").Child("DATA");
    // Same names and types as CALCulate:SELected:DATA, but registered without functions; the
    // served members are the ones there. CALCulate does not list TRACe among its children above.
    t.DeclaredNode("CALCulate:TRACe:DATA")
        .Get("FDATa", Numbers)
        .Get("FMEMory", Numbers)
        .Get("SDATa", Numbers)
        .Get("SMEMory", Numbers);
}

} // namespace zl
