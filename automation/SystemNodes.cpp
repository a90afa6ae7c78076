#include "automation/AutoCall.h"
#include "automation/AutoErrors.h"
#include "automation/AutomationTable.h"
#include "automation/MainWindowChannels.h"
#include "automation/TraceAccess.h"
#include "calibration/CalibratorModule.h"
#include "model/Range.h"
#include "platform/LocalTimeSetter.h"
#include "platform/NumberText.h"
#include "platform/ProgramClock.h"
#include "traces/MeasureList.h"
#include "traces/RangeView.h"

#include <cmath>
#include <string>
#include <vector>

namespace zl {

namespace {

// What a client sizes its loops with: constants of the tree, not the model's.
constexpr int kMostChannels = 4;
constexpr int kMostTraces = 8;
constexpr int kPorts = 2;
constexpr int kMostPoints = 10001;
constexpr double kHzPerMHz = 1e6;

TAutoValue Nothing(TCall&) { return {}; }
TAutoValue Zero(TCall&) { return int64_t{0}; }
TAutoValue Off(TCall&) { return false; }
template <int N>
TAutoValue Constant(TCall&) { return int64_t{N}; }


// ---- SYSTem ----------------------------------------------------------------

TAutoValue Preset(TCall& c)
{
    c.Channels().Preset();
    return {};
}

TAutoValue GetCorrection(TCall&) { return !RequireCalibrator().SystemCorrectionOff(); }
TAutoValue PutCorrection(TCall& c)
{
    RequireCalibrator().SetSystemCorrectionOff(!ReadBool(c.Value()));
    return {};
}

TAutoValue GetDate(TCall&)
{
    const LocalTime now = ProgramClock().Now();
    return std::vector<double>{double(now.year), double(now.month), double(now.day)};
}
TAutoValue GetTime(TCall&)
{
    const LocalTime now = ProgramClock().Now();
    return std::vector<double>{double(now.hour), double(now.minute), double(now.second)};
}

// The three elements of a date or time: one dimension, three elements, or 220.
const std::vector<double>& ThreeElements(const TAutoValue& value)
{
    const std::vector<double>* elements = ReadNumbers(value);
    if (!elements || elements->size() != 3)
        throw ScpiError(kErrParameter);
    return *elements;
}

// An element converted to its field's type, rounded; outside the type's
// range it is refused with a message naming it.
int Field(double element, const char* name, double lowest, double highest)
{
    const double rounded = std::round(element);
    if (!(rounded >= lowest && rounded <= highest))
        throw AbortError(0, std::string("The ") + name + " " + FormatFloatShortest(element) + " is outside " +
                                FormatFloatShortest(lowest) + ".." + FormatFloatShortest(highest));
    return static_cast<int>(rounded);
}

// A date or time that does not exist, or one the system refuses, changes
// nothing and is not reported.
void SetClock(const LocalTime& time)
{
    if (IsValidLocalTime(time))
        LocalTimeSetter().SetLocalTime(time);
}

TAutoValue PutDate(TCall& c)
{
    const std::vector<double>& e = ThreeElements(c.Value());
    LocalTime time = ProgramClock().Now();
    time.year = Field(e[0], "year", -2147483648.0, 2147483647.0);
    time.month = Field(e[1], "month", -128, 127);
    time.day = Field(e[2], "day", -128, 127);
    SetClock(time);
    return {};
}
TAutoValue PutTime(TCall& c)
{
    const std::vector<double>& e = ThreeElements(c.Value());
    LocalTime time = ProgramClock().Now();
    time.hour = Field(e[0], "hour", 0, 255);
    time.minute = Field(e[1], "minute", 0, 255);
    time.second = Field(e[2], "second", 0, 255);
    time.millisecond = 0;
    SetClock(time);
    return {};
}

// ---- SERVice ---------------------------------------------------------------

TAutoValue ActiveChannel(TCall& c) { return int64_t{c.Channels().ActiveViewIndex() + 1}; }
TAutoValue ActiveTrace(TCall& c) { return int64_t{c.View().Measurements().ActiveMeasurement() + 1}; }
TAutoValue UpperLimit(TCall&) { return TRange::GetUpperFrequencyLimit() * kHzPerMHz; }
TAutoValue LowerLimit(TCall&) { return TRange::GetLowerFrequencyLimit() * kHzPerMHz; }

// The eight members of a status register node in the order of
// STATus:OPERation. No register stands behind them: reads give 0.
void AddOperationRegisters(TNodeBuilder node)
{
    using enum TAutoType;
    node.Get("CONDition", Int32, Zero)
        .Property("ENABle", Int32, Zero, Nothing)
        .Get("EVENt", Int32, Zero)
        .Property("NTRansition", Int32, Zero, Nothing)
        .Property("PTRansition", Int32, Zero, Nothing);
}

// The same eight in the order of the limit nodes, EVENt last.
void AddLimitRegisters(TNodeBuilder node)
{
    using enum TAutoType;
    node.Get("CONDition", Int32, Zero)
        .Property("ENABle", Int32, Zero, Nothing)
        .Property("NTRansition", Int32, Zero, Nothing)
        .Property("PTRansition", Int32, Zero, Nothing)
        .Get("EVENt", Int32, Zero);
}

} // namespace

// System, status and service nodes: preset, the computer's clock, the
// system correction, status registers without registers, and the counts
// and limits a client sizes its loops with.
void AddSystemNodes(TNodeTable& t)
{
    using enum TAutoType;
    using enum TSuffixRule;

    t.Node("SYSTem")
        .Method("PRESet", Preset)
        .RefusedWhileHeld()
        .Method("LOCal", Nothing)
        .Method("REMote", Nothing)
        .Method("RWLock", Nothing)
        .Child("BEEPer")
        .Child("CORRection")
        .Property("DATE", Numbers, GetDate, PutDate)
        .Property("TIME", Numbers, GetTime, PutTime);
    t.Node("SYSTem:BEEPer").Child("COMPlete").Child("WARNing");
    t.Node("SYSTem:BEEPer:COMPlete").Method("IMMediate", Nothing).Property("STATe", Bool, Off, Nothing);
    t.Node("SYSTem:BEEPer:WARNing").Method("IMMediate", Nothing).Property("STATe", Bool, Off, Nothing);
    t.Node("SYSTem:CORRection").Property("STATe", Bool, GetCorrection, PutCorrection).RefusedWhileHeld();

    t.Node("STATus").Method("PRESet", Nothing).Child("OPERation").Child("QUEStionable");
    AddOperationRegisters(t.Node("STATus:OPERation"));
    TNodeBuilder questionable = t.Node("STATus:QUEStionable");
    AddOperationRegisters(questionable);
    questionable.Child("LIMit").Child("RLIMit");
    for (const char* line : {"STATus:QUEStionable:LIMit", "STATus:QUEStionable:RLIMit"}) {
        TNodeBuilder node = t.Node(line);
        AddLimitRegisters(node);
        node.Child("CHANnel", AnyChannel);
        AddOperationRegisters(t.Node(std::string(line) + ":CHANnel"));
    }

    t.Node("SERVice").Child("CHANnel", ServiceChannel).Child("PORT").Child("SWEep");
    t.Node("SERVice:CHANnel")
        .Child("TRACe")
        .Get("ACTive", Int32, ActiveChannel)
        .Get("COUNt", Int32, Constant<kMostChannels>);
    t.Node("SERVice:CHANnel:TRACe").Get("ACTive", Int32, ActiveTrace).Get("COUNt", Int32, Constant<kMostTraces>);
    t.Node("SERVice:PORT").Get("COUNt", Int32, Constant<kPorts>);
    t.Node("SERVice:SWEep").Child("FREQuency").Get("POINts", Int32, Constant<kMostPoints>);
    t.Node("SERVice:SWEep:FREQuency").Get("MAXimum", Double, UpperLimit).Get("MINimum", Double, LowerLimit);

    // Declared only: no getter hands them out.
    t.DeclaredNode("SYSTem:TEMPerature").Get("SENSor", Double, nullptr, {{"Idx", Int32}});
    t.DeclaredNode("SYSTem:COMMunicate").Child("ECAL");
    t.DeclaredNode("SYSTem:COMMunicate:ECAL")
        .Child("TEMPerature")
        .Property("IMPedance", Text, {{"ePt", Int32}})
        .Method("THRU", nullptr, {{"ePt1", Int32}, {"ePt2", Int32}});
    t.DeclaredNode("SYSTem:COMMunicate:ECAL:TEMPerature").Get("SENSor", Double);
}

} // namespace zl
