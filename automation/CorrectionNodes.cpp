#include "automation/AutoCall.h"
#include "automation/AutoErrors.h"
#include "automation/AutomationTable.h"
#include "automation/TraceAccess.h"
#include "acquisition/Device.h"
#include "calibration/CalKit.h"
#include "calibration/CalKits.h"
#include "calibration/CalKitsModule.h"
#include "calibration/CalStd.h"
#include "calibration/CalibrationHost.h"
#include "calibration/CalibratorModule.h"
#include "calibration/SweepHold.h"
#include "calibration/WaitSweep.h"
#include "model/CalRange.h"
#include "model/ReceiverIndices.h"
#include "model/TextRoutines.h"
#include "platform/MainLoop.h"
#include "traces/MeasureList.h"
#include "traces/Measurement.h"
#include "traces/RangeView.h"

#include <array>
#include <memory>
#include <optional>
#include <strings.h>
#include <vector>

namespace zl {

namespace {

// ---- Shared ---------------------------------------------------------------

TCalibr& UserSet() { return RequireCalibrator().GetUserCalibration(); }

TCalKits& Kits()
{
    if (!CalKitsModule || !CalKitsModule->Kits)
        throw ScpiError(0);
    return *CalKitsModule->Kits;
}
TCalKit& CurrentKit()
{
    TCalKit* kit = Kits().CurrentKit();
    if (!kit)
        throw ScpiError(0);
    return *kit;
}

int ReflectionPort() { return Device ? Device->ReflectionReceiver : kReflectionReceiver; }
int TransmissionPort() { return Device ? Device->TransmissionReceiver : kTransmissionReceiver; }

// Bus ports count from 1.
constexpr int kPort1 = 1;
constexpr int kPort2 = 2;

const char* MethodKeyword(int code)
{
    static constexpr std::array<const char*, CalMethod::Count> kKeywords = {"NONE",  "RESPT", "RESPO",
                                                                           "RESPS", "SOLT1", "1PATH"};
    return code > 0 && code < CalMethod::Count ? kKeywords[static_cast<size_t>(code)] : "NONE";
}

// A port argument that must be port 1.
void RequirePort1(const TAutoValue& value)
{
    if (ReadInt32(value) != kPort1)
        throw DataOutOfRange();
}

struct PortPair {
    int receiver = 0;
    int source = 0;
};
// A receiving and a source port: exactly two elements, else 220.
PortPair ReadPair(const TAutoValue& value)
{
    const std::vector<double>* pair = ReadNumbers(value);
    if (!pair || pair->size() != 2)
        throw ScpiError(kErrParameter);
    return {ElementToInt32((*pair)[0]), ElementToInt32((*pair)[1])};
}
// Only [2, 1] is accepted.
void RequireThruPair(const TAutoValue& value)
{
    const PortPair p = ReadPair(value);
    if (p.receiver != kPort2 || p.source != kPort1)
        throw DataOutOfRange();
}

void SelectMethod(int port, int method) { UserSet().SetCollectionMethod(port, method); }

// ---- SENSe:CORRection ------------------------------------------------------

TAutoValue GetState(TCall&) { return !RequireCalibrator().UserCorrectionOff(); }
TAutoValue PutState(TCall& c)
{
    RequireCalibrator().SetUserCorrectionOff(!ReadBool(c.Value()));
    return {};
}
TAutoValue Clear(TCall&)
{
    RequireCalibrator().ClearUserCalibration();
    return {};
}

// The method in force for trace Tr as its channel's points receive it: S11
// reads port 1's, every other parameter (transmission, absolute levels,
// power) port 2's.
TAutoValue GetType(TCall& c)
{
    const TMeasureList& list = c.View().Measurements();
    const int trace = ReadInt32(c.Arg(0));
    if (trace < 1 || trace > list.MeasurementCount())
        throw ScpiError(kErrTraceIndex);
    const TMeasurement* m = list.GetMeasurement(trace - 1);
    const bool reflection = m && m->Settings().MeasMode == kMeasS11;
    const int port = reflection ? 0 : 1;
    return TTextPorts{MethodKeyword(RequireCalibrator().AppliedUserMethod(c.View().Range(), port)),
                      reflection ? kPort1 : kPort2, kPort1};
}

// ---- COLLect ---------------------------------------------------------------------

// Setters that take an array and keep nothing: the isolation standard, the
// second port's SOLT, the isolation data.
TAutoValue IgnoreNumbers(TCall& c)
{
    RequireNumbers(c.Value());
    return {};
}

// Where the measurement of one standard for a caller on the bus stands.
struct AcquireRun {
    // From the call until the measurement takes the sweep over.
    std::unique_ptr<TSweepHold> claim;
    bool measuring = false;
};

// A measurement that did not complete stored nothing: an error, not a
// standard silently left unmeasured. A cancelled or given-up one says so.
void RequireMeasured(TSweepEnd end)
{
    if (end == TSweepEnd::Completed)
        return;
    const std::string reason = SweepEndText(end, true);
    throw reason.empty() ? ScpiError(kErrExecution) : ExecutionError(reason);
}

// Measures over the active channel's sweep once the call has returned, so
// the bus is not held inside the progress window's loop; the client gets
// its answer when the measurement ended. The sweep is claimed at the call,
// in the order the calls came: a second procedure asked for before this one
// has begun is refused at once, and never starts inside this one's wait.
// ABORt, or the caller leaving the bus, gives the measurement up, also
// before it has begun; so does Esc in the progress window: nothing is
// stored, the answer says why, and the sweep is the user's again.
TAutoValue Acquire(TCall& c, int t0, int t1)
{
    TCalibratorModule& cal = RequireCalibrator();
    MainLoop* loop = cal.Host ? cal.Host->Loop() : nullptr;
    if (!loop) {
        RequireMeasured(cal.MeasureStandards(t0, t1, false));
        return {};
    }
    auto run = std::make_shared<AcquireRun>();
    run->claim = std::make_unique<TSweepHold>(SweepHolder::StandardMeasurement);
    TReplyFn reply = c.Defer();
    c.WhenCallerLeaves([run] {
        if (run->claim || run->measuring)
            TSweepHold::GiveUp();
    });
    loop->Post([reply, t0, t1, run] {
        try {
            const bool givenUp = TSweepHold::GivenUp();
            // The claim ends where the measurement takes its own hold, with
            // nothing run in between.
            run->claim.reset();
            if (givenUp)
                RequireMeasured(TSweepEnd::GivenUp);
            if (!CalibratorModule)
                throw ScpiError(0);
            run->measuring = true;
            const struct Measured {
                AcquireRun& run;
                ~Measured() { run.measuring = false; }
            } measured{*run};
            RequireMeasured(CalibratorModule->MeasureStandards(t0, t1, false));
            reply(TAutoReply::Empty());
        } catch (...) {
            reply(TAutoReply::FromException(std::current_exception()));
        }
    });
    return {};
}

template <int Type>
TAutoValue AcquireReflection(TCall& c)
{
    RequirePort1(c.Value());
    return Acquire(c, Type, -1);
}
TAutoValue AcquireThru(TCall& c)
{
    RequireThruPair(c.Value());
    return Acquire(c, -1, CalStdType::Thru);
}

TAutoValue CollectClear(TCall&)
{
    UserSet().ClearMeasuredStandards();
    RequireCalibrator().NotifyChange();
    return {};
}
TAutoValue Save(TCall&)
{
    TCalibr& set = UserSet();
    const int port = set.CurrentPort;
    const int method = port >= 0 && port < kCalPorts ? set.CollectMethod[static_cast<size_t>(port)] : 0;
    if (const std::optional<CalRefusal> refusal =
            set.ComputeErrorTerms(ReflectionPort(), TransmissionPort(), method, false))
        throw ExecutionError(CalRefusalText(*refusal, true));
    RequireCalibrator().NotifyChange();
    return {};
}

// ---- Method selection --------------------------------------------------------------

TAutoValue MethodEResponse(TCall& c)
{
    const PortPair p = ReadPair(c.Value());
    if (p.receiver != kPort2)
        throw DataOutOfRange();
    if (p.source == p.receiver)
        throw ScpiError(kErrParameter);
    if (p.source != kPort1)
        throw DataOutOfRange();
    SelectMethod(0, CalMethod::OnePath);
    SelectMethod(1, CalMethod::OnePath);
    return {};
}
TAutoValue MethodSolt1(TCall& c)
{
    RequirePort1(c.Value());
    SelectMethod(0, CalMethod::Solt1);
    return {};
}
TAutoValue MethodType(TCall&)
{
    const TCalibr& set = UserSet();
    const int port = set.CurrentPort;
    return std::string(MethodKeyword(port >= 0 && port < kCalPorts ? set.CollectMethod[static_cast<size_t>(port)] : 0));
}
TAutoValue ResponseOpen(TCall& c)
{
    RequirePort1(c.Value());
    SelectMethod(0, CalMethod::RespO);
    return {};
}
TAutoValue ResponseShort(TCall& c)
{
    RequirePort1(c.Value());
    SelectMethod(0, CalMethod::RespS);
    return {};
}
TAutoValue CollectResponseThru(TCall& c)
{
    RequireThruPair(c.Value());
    SelectMethod(1, CalMethod::RespT);
    return {};
}
// The coefficient node's twin accepts any other source port.
TAutoValue CoefficientResponseThru(TCall& c)
{
    const PortPair p = ReadPair(c.Value());
    if (p.receiver != kPort2)
        throw DataOutOfRange();
    if (p.source == kPort2)
        throw ScpiError(kErrParameter);
    SelectMethod(1, CalMethod::RespT);
    return {};
}

// ---- COLLect:DATA: arguments checked, nothing kept ---------------------------------

TAutoValue Nothing(TCall&) { return {}; }
TAutoValue NoNumbers(TCall&) { return std::vector<double>{}; }
TAutoValue DataPort1(TCall& c)
{
    if (c.ArgCount() > 1)
        RequireNumbers(c.Value());
    RequirePort1(c.Arg(0));
    return c.ArgCount() > 1 ? TAutoValue{} : TAutoValue{std::vector<double>{}};
}
TAutoValue DataThruPair(TCall& c)
{
    if (c.ArgCount() > 2)
        RequireNumbers(c.Value());
    if (ReadInt32(c.Arg(0)) != kPort2 || ReadInt32(c.Arg(1)) != kPort1)
        throw DataOutOfRange();
    return c.ArgCount() > 2 ? TAutoValue{} : TAutoValue{std::vector<double>{}};
}

// ---- COEFficient ------------------------------------------------------------------

enum class Term { ES, ER, ED, ET, EL, EX, Unknown };

Term TermOf(const std::string& name)
{
    static constexpr std::pair<const char*, Term> kTerms[] = {{"ES", Term::ES}, {"ER", Term::ER}, {"ED", Term::ED},
                                                              {"ET", Term::ET}, {"EL", Term::EL}, {"EX", Term::EX}};
    for (const auto& [text, term] : kTerms)
        if (strcasecmp(name.c_str(), text) == 0)
            return term;
    return Term::Unknown;
}

TAutoValue GetCoefficientData(TCall& c)
{
    const Term term = TermOf(ReadText(c.Arg(0)));
    const int rpt = ReadInt32(c.Arg(1));
    const int spt = ReadInt32(c.Arg(2));
    const bool reflection = term == Term::ES || term == Term::ER || term == Term::ED;
    const bool transmission = term == Term::EL || term == Term::ET || term == Term::EX;
    if ((reflection && rpt != spt) || (transmission && rpt == spt))
        throw ScpiError(kErrParameter);
    if (rpt < kPort1 || rpt > kPort2 || spt < kPort1 || spt > kPort2)
        throw DataOutOfRange();
    const TCalRange* terms = UserSet().ErrorTerms.get();
    const int n = terms ? terms->PointCount() : 0;
    std::vector<double> data(static_cast<size_t>(2 * n), 0.0);
    const size_t source = static_cast<size_t>(spt - 1);
    const size_t receiver = static_cast<size_t>(rpt - 1);
    for (int i = 0; i < n; ++i) {
        const TCalPoint* p = terms->CalPoint(i);
        if (!p)
            continue;
        TComplex value;
        switch (term) {
        case Term::ES: value = p->SourceMatch[source]; break;
        case Term::ER: value = p->ReflectionTracking[source]; break;
        case Term::ED: value = p->Directivity[source]; break;
        case Term::ET: value = p->TransmissionTracking[receiver]; break;
        default: continue;
        }
        data[static_cast<size_t>(2 * i)] = value.real();
        data[static_cast<size_t>(2 * i + 1)] = value.imag();
    }
    return data;
}
TAutoValue PutCoefficientData(TCall& c)
{
    if (!ReadNumbers(c.Value()))
        throw ScpiError(kErrParameter);
    return {};
}

// ---- Answers without acting ---------------------------------------------------------

TAutoValue False(TCall&) { return false; }
TAutoValue ZeroDouble(TCall&) { return 0.0; }
TAutoValue ZeroInt(TCall&) { return int64_t{0}; }

// ---- IMPedance ---------------------------------------------------------------------

TAutoValue GetSystemZ0(TCall&) { return CurrentSystemZ0(); }
TAutoValue PutSystemZ0(TCall& c)
{
    if (!CalKitsModule)
        throw ScpiError(0);
    CalKitsModule->SetSystemZ0(ReadDouble(c.Value()));
    return {};
}

// ---- CKIT ---------------------------------------------------------------------------

TAutoValue GetKitLabel(TCall&) { return CurrentKit().Name; }
TAutoValue PutKitLabel(TCall& c)
{
    CurrentKit().SetName(ReadText(c.Value()));
    return {};
}
TAutoValue ResetKit(TCall&)
{
    if (!CalKitsModule)
        throw ScpiError(0);
    CalKitsModule->RestoreCurrentKit();
    return {};
}
TAutoValue GetKitSelect(TCall&) { return int64_t{Kits().CurrentKitIndex + 1}; }
TAutoValue PutKitSelect(TCall& c)
{
    // A number outside the list (the lowest integer included) changes nothing.
    const int64_t index = int64_t{ReadInt32(c.Value())} - 1;
    TCalKits& kits = Kits();
    if (index >= 0 && index < kits.KitCount())
        kits.SetCurrentKit(static_cast<int>(index));
    return {};
}

// Standard ItemIndex of the current kit (the suffix is checked by the path).
TCalStd& KitStandard(TCall& c)
{
    TCalStd* s = CurrentKit().Standard(c.ItemIndex());
    if (!s)
        throw ScpiError(kErrHeaderSuffix);
    return *s;
}

constexpr std::array<double, 4> kCScale = {1e-15, 1e-27, 1e-36, 1e-45};
constexpr std::array<double, 4> kLScale = {1e-12, 1e-24, 1e-33, 1e-42};

template <int I>
TAutoValue GetC(TCall& c)
{
    return KitStandard(c).GetC(I) / kCScale[I];
}
template <int I>
TAutoValue PutC(TCall& c)
{
    KitStandard(c).SetC(I, ReadDouble(c.Value()) * kCScale[I]);
    return {};
}
template <int I>
TAutoValue GetL(TCall& c)
{
    return KitStandard(c).GetL(I) / kLScale[I];
}
template <int I>
TAutoValue PutL(TCall& c)
{
    KitStandard(c).SetL(I, ReadDouble(c.Value()) * kLScale[I]);
    return {};
}
template <int I>
TAutoValue GetOffset(TCall& c)
{
    return KitStandard(c).GetOffset(I);
}
template <int I>
TAutoValue PutOffset(TCall& c)
{
    KitStandard(c).SetOffset(I, ReadDouble(c.Value()));
    return {};
}
TAutoValue GetStdLabel(TCall& c) { return KitStandard(c).Name; }
// Stored directly, without an event, as the kit editor of other programs expects.
TAutoValue PutStdLabel(TCall& c)
{
    KitStandard(c).Name = BlankControlCharacters(ReadText(c.Value()));
    return {};
}
TAutoValue GetStdType(TCall& c)
{
    KitStandard(c);
    return TCalKit::GetStandardTypeText(c.ItemIndex());
}

} // namespace

void AddCorrectionNodes(TNodeTable& t)
{
    using enum TAutoType;
    using enum TSuffixRule;
    const std::vector<TArg> port{{"Pt", Int32}};
    const std::vector<TArg> portPair{{"Rpt", Int32}, {"Spt", Int32}};

    t.Node("SENSe:CORRection")
        .Property("STATe", Bool, GetState, PutState)
        .RefusedWhileHeld()
        .Child("COLLect")
        .Method("CLEar", Clear)
        .RefusedWhileHeld()
        .Child("COEFficient")
        .Child("EXTension")
        .Child("IMPedance")
        .Get("TYPE", TextPorts, GetType, {{"Tr", Int32}})
        .Child("RECeiver", AnyPort);

    t.Node("SENSe:CORRection:COLLect")
        .Child("ACQuire")
        .Child("CKIT")
        .Child("METHod")
        .Method("CLEar", CollectClear)
        .Method("SAVE", Save)
        .RefusedWhileHeld()
        .Child("DATA");
    // Each accepted standard is measured with sweeps of its own.
    t.Node("SENSe:CORRection:COLLect:ACQuire")
        .Put("ISOLation", Numbers, IgnoreNumbers)
        .Put("LOAD", Int32, AcquireReflection<CalStdType::Load>)
        .Deferred()
        .RefusedWhileHeld()
        .Put("OPEN", Int32, AcquireReflection<CalStdType::Open>)
        .Deferred()
        .RefusedWhileHeld()
        .Put("SHORt", Int32, AcquireReflection<CalStdType::Short>)
        .Deferred()
        .RefusedWhileHeld()
        .Put("THRU", IntPair, AcquireThru)
        .Deferred()
        .RefusedWhileHeld();
    t.Node("SENSe:CORRection:COLLect:METHod")
        .Child("RESPonse")
        .Put("ERESponse", IntPair, MethodEResponse)
        .Put("SOLT1", Int32, MethodSolt1)
        .Put("SOLT2", Numbers, IgnoreNumbers)
        .Get("TYPE", Text, MethodType);
    t.Node("SENSe:CORRection:COLLect:METHod:RESPonse")
        .Put("OPEN", Int32, ResponseOpen)
        .Put("SHORt", Int32, ResponseShort)
        .Put("THRU", IntPair, CollectResponseThru);
    t.Node("SENSe:CORRection:COLLect:DATA")
        .Property("ISOLation", Numbers, portPair, NoNumbers, IgnoreNumbers)
        .Property("LOAD", Numbers, port, DataPort1, DataPort1)
        .Property("OPEN", Numbers, port, DataPort1, DataPort1)
        .Property("SHORt", Numbers, port, DataPort1, DataPort1)
        .Child("THRU");
    t.Node("SENSe:CORRection:COLLect:DATA:THRU")
        .Property("MATCh", Numbers, portPair, DataThruPair, DataThruPair)
        .Property("TRANsmission", Numbers, portPair, DataThruPair, DataThruPair);

    const std::vector<TArg> term{{"Str", Text}, {"Rpt", Int32}, {"Spt", Int32}};
    t.Node("SENSe:CORRection:COEFficient")
        .Property("DATA", Numbers, term, GetCoefficientData, PutCoefficientData)
        .Child("METHod")
        .Method("SAVE", Save)
        .RefusedWhileHeld();
    t.Node("SENSe:CORRection:COEFficient:METHod")
        .Put("ERESponse", IntPair, MethodEResponse)
        .Child("RESPonse")
        .Put("SOLT1", Int32, MethodSolt1)
        .Put("SOLT2", Numbers, IgnoreNumbers);
    t.Node("SENSe:CORRection:COEFficient:METHod:RESPonse")
        .Put("OPEN", Int32, ResponseOpen)
        .Put("SHORt", Int32, ResponseShort)
        .Put("THRU", IntPair, CoefficientResponseThru);

    t.Node("SENSe:CORRection:EXTension").Child("PORT", AnyPort).Property("STATe", Bool, False, Nothing);
    t.Node("SENSe:CORRection:EXTension:PORT")
        .Property("TIME", Double, ZeroDouble, Nothing)
        .Child("INCLude", AnyIncluded)
        .Property("LDC", Double, ZeroDouble, Nothing)
        .Property("LOSS", Double, {{"Ls", Int32}}, ZeroDouble, Nothing)
        .Property("FREQuency", Double, {{"Fq", Int32}}, ZeroDouble, Nothing);
    t.Node("SENSe:CORRection:EXTension:PORT:INCLude").Property("STATe", Bool, False, Nothing);
    t.Node("SENSe:CORRection:RECeiver").Child("COLLect").Property("STATe", Bool, False, Nothing);
    t.Node("SENSe:CORRection:RECeiver:COLLect").Put("ACQuire", Int32, Nothing);

    t.Node("SENSe:CORRection:IMPedance").Child("INPut");
    // The system impedance, and the kit in use that sets it, re-refer the
    // channels (their fixture simulation and conversions) and decide what a
    // measured standard stands for: they wait for a procedure to end. A
    // standard is kept as measured and the kit enters only when the terms
    // are computed, so the kits' values and names are edited meanwhile.
    t.Node("SENSe:CORRection:IMPedance:INPut")
        .Property("MAGNitude", Double, GetSystemZ0, PutSystemZ0)
        .RefusedWhileHeld();

    t.Node("SENSe:CORRection:COLLect:CKIT")
        .Child("ORDer")
        .Property("LABel", Text, GetKitLabel, PutKitLabel)
        .Method("RESet", ResetKit)
        .Property("SELect", Int32, GetKitSelect, PutKitSelect)
        .RefusedWhileHeld()
        .Child("STAN", Standard);
    const std::vector<TArg> kitPort{{"Cpt", Int32}};
    const std::vector<TArg> kitPorts{{"Cpt_m", Int32}, {"Cpt_n", Int32}};
    t.Node("SENSe:CORRection:COLLect:CKIT:ORDer")
        .Property("LOAD", Int32, kitPort, ZeroInt, Nothing)
        .Property("OPEN", Int32, kitPort, ZeroInt, Nothing)
        .Property("SHORt", Int32, kitPort, ZeroInt, Nothing)
        .Property("THRU", Int32, kitPorts, ZeroInt, Nothing);
    t.Node("SENSe:CORRection:COLLect:CKIT:STAN")
        .Property("ARBitrary", Double, ZeroDouble, Nothing)
        .Property("C0", Double, GetC<0>, PutC<0>)
        .Property("C1", Double, GetC<1>, PutC<1>)
        .Property("C2", Double, GetC<2>, PutC<2>)
        .Property("C3", Double, GetC<3>, PutC<3>)
        .Property("Delay", Double, GetOffset<0>, PutOffset<0>)
        .Property("L0", Double, GetL<0>, PutL<0>)
        .Property("L1", Double, GetL<1>, PutL<1>)
        .Property("L2", Double, GetL<2>, PutL<2>)
        .Property("L3", Double, GetL<3>, PutL<3>)
        .Property("LABel", Text, GetStdLabel, PutStdLabel)
        .Property("LOSS", Double, GetOffset<2>, PutOffset<2>)
        .Property("TYPE", Text, GetStdType, Nothing)
        .Property("Z0", Double, GetOffset<1>, PutOffset<1>);

    // Declared only: no getter hands them out.
    t.DeclaredNode("SENSe:CORRection:COLLect:ECAL")
        .Child("ORIentation")
        .Child("UTHRu")
        .Get("INFormation", Text)
        .Property("PATH", Int32, kitPort)
        .Put("SOLT1", Int32)
        .Put("SOLT2", Numbers)
        .Property("UCHar", Text);
    t.DeclaredNode("SENSe:CORRection:COLLect:ECAL:ORIentation").Property("STATe", Bool);
    t.DeclaredNode("SENSe:CORRection:COLLect:ECAL:UTHRu").Property("STATe", Bool);
}

} // namespace zl
