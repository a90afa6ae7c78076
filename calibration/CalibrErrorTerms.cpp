// The error-term solution of a calibration set: the methods the standards
// held allow, then the terms of every calibration point.
#include "calibration/Calibr.h"

#include "acquisition/Device.h"
#include "acquisition/SweepControl.h"
#include "calibration/CalKit.h"
#include "calibration/CalKitsModule.h"
#include "calibration/ErrorTermSolvers.h"
#include "model/ReceiverIndices.h"

#include <cmath>

namespace zl {

namespace {

size_t Index(int i) { return static_cast<size_t>(i); }

bool Finite(const TComplex& z) { return std::isfinite(z.real()) && std::isfinite(z.imag()); }

bool ReferenceReceiverPresent()
{
    return Device ? Device->HasReceiver(Device->ReferenceReceiver) : true;
}

// Point i of a standard's sweep, or null.
const TFPoint* StdPoint(const FOwned<TRange>& sweep, int i) { return sweep ? sweep->Point(i) : nullptr; }

// The terms of one port are all finite, or the port is cleared.
class PortTerms {
public:
    explicit PortTerms(TCalRange& terms) : terms_(terms) {}

    bool ReflectionFinite(int port) const
    {
        for (int i = 0; i < terms_.PointCount(); ++i) {
            const TCalPoint* p = terms_.CalPoint(i);
            const size_t k = Index(port);
            if (!Finite(p->ReflectionTracking[k]) || !Finite(p->Directivity[k]) || !Finite(p->SourceMatch[k]) ||
                !Finite(p->AbsNormA[k]) || !Finite(p->AbsNormR))
                return false;
        }
        return true;
    }

    bool TransmissionFinite(int port) const
    {
        for (int i = 0; i < terms_.PointCount(); ++i) {
            const TCalPoint* p = terms_.CalPoint(i);
            if (!Finite(p->TransmissionTracking[Index(port)]) || !Finite(p->AbsNormB[Index(port)]))
                return false;
        }
        return true;
    }

    void ClearReflection(int port)
    {
        for (int i = 0; i < terms_.PointCount(); ++i) {
            TCalPoint* p = terms_.CalPoint(i);
            p->SetReflectionTracking(port, {});
            p->SetDirectivity(port, {});
            p->SetSourceMatch(port, {});
            p->SetAbsNormA(port, {});
            p->SetAbsNormR({});
        }
    }

    void ClearTransmission(int port)
    {
        for (int i = 0; i < terms_.PointCount(); ++i) {
            TCalPoint* p = terms_.CalPoint(i);
            p->SetTransmissionTracking(port, {});
            p->SetAbsNormB(port, {});
        }
    }

private:
    TCalRange& terms_;
};

} // namespace

void TCalibr::ComputeErrorTerms(int r, int t, int method, bool ideal)
{
    ErrorTerms.reset();
    const bool referencePresent = ReferenceReceiverPresent();
    for (int port : {r, t})
        if (port >= 0 && port < kCalPorts)
            ReferenceOk[Index(port)] = referencePresent;

    // Ports outside 0..1 have no standards, methods or terms.
    const int rp = r >= 0 && r < kCalPorts ? r : -1;
    const int tp = t >= 0 && t < kCalPorts ? t : -1;
    auto held = [this](int type, int port) { return IsStandardStored(type, port); };
    auto heldSol = [&](int port) {
        return held(CalStdType::Short, port) && held(CalStdType::Open, port) && held(CalStdType::Load, port);
    };
    auto dropAll = [this](int port) {
        for (int type = 0; type < CalStdType::Count; ++type)
            DropStandard(type, port);
    };
    auto transmissionSide = [&] {
        if (tp < 0)
            return;
        if (Method[Index(tp)] == CalMethod::OnePath)
            DropStandard(CalStdType::Thru, tp);
        Method[Index(tp)] = held(CalStdType::Thru, tp) ? CalMethod::RespT : CalMethod::None;
    };
    // A response method of the reflection port: `kept` decides, the other
    // reflect standard goes, and a Load goes unless it was just measured.
    auto response = [&](int kept, int dropped, uint8_t code) {
        if (rp >= 0) {
            Method[Index(rp)] = held(kept, rp) ? code : CalMethod::None;
            if (held(dropped, rp))
                DropStandard(dropped, rp);
            if (held(CalStdType::Load, rp) && !IsStandardMeasured(CalStdType::Load, rp))
                DropStandard(CalStdType::Load, rp);
        }
        transmissionSide();
    };

    switch (method) {
    case CalMethod::None:
        for (int port : {tp, rp})
            if (port >= 0) {
                dropAll(port);
                Method[Index(port)] = CalMethod::None;
            }
        break;
    case CalMethod::RespT:
        if (rp >= 0) {
            if (Method[Index(rp)] == CalMethod::OnePath)
                dropAll(rp);
            uint8_t m = CalMethod::None;
            if (heldSol(rp) && ReferenceOk[Index(rp)])
                m = CalMethod::Solt1;
            else if (held(CalStdType::Open, rp))
                m = CalMethod::RespO;
            else if (held(CalStdType::Short, rp))
                m = CalMethod::RespS;
            Method[Index(rp)] = m;
        }
        if (tp >= 0)
            Method[Index(tp)] = held(CalStdType::Thru, tp) ? CalMethod::RespT : CalMethod::None;
        break;
    case CalMethod::RespO:
        response(CalStdType::Open, CalStdType::Short, CalMethod::RespO);
        break;
    case CalMethod::RespS:
        response(CalStdType::Short, CalStdType::Open, CalMethod::RespS);
        break;
    case CalMethod::Solt1:
        if (rp >= 0)
            Method[Index(rp)] = heldSol(rp) && ReferenceOk[Index(rp)] ? CalMethod::Solt1 : CalMethod::None;
        transmissionSide();
        break;
    case CalMethod::OnePath:
        if (rp >= 0 && tp >= 0) {
            const bool ok = heldSol(rp) && held(CalStdType::Thru, tp) && ReferenceOk[Index(rp)] &&
                            ReferenceOk[Index(tp)];
            Method[Index(rp)] = Method[Index(tp)] = ok ? CalMethod::OnePath : CalMethod::None;
        }
        break;
    default:
        break;
    }

    // Methods kept by an unknown code may have lost their standards since.
    if (rp >= 0) {
        uint8_t& m = Method[Index(rp)];
        if ((m == CalMethod::RespO && !held(CalStdType::Open, rp)) ||
            (m == CalMethod::RespS && !held(CalStdType::Short, rp)) ||
            ((m == CalMethod::Solt1 || m == CalMethod::OnePath) && !heldSol(rp)))
            m = CalMethod::None;
    }
    if (tp >= 0) {
        uint8_t& m = Method[Index(tp)];
        if (((m == CalMethod::RespT || m == CalMethod::OnePath) && !held(CalStdType::Thru, tp)) ||
            (m == CalMethod::OnePath && (rp < 0 || Method[Index(rp)] != CalMethod::OnePath)))
            m = CalMethod::None;
    }

    const TCalKit* kit = CalKitsModule ? CalKitsModule->CurrentKit() : nullptr;
    if (!kit) {
        // Nothing to solve against.
        for (int port : {rp, tp})
            if (port >= 0)
                Method[Index(port)] = CalMethod::None;
    }
    FOwned<TCalRange> terms;
    const uint8_t reflection = rp >= 0 ? Method[Index(rp)] : CalMethod::None;

    // Reflection terms.
    if (reflection == CalMethod::RespO || reflection == CalMethod::RespS) {
        const bool open = reflection == CalMethod::RespO;
        const FOwned<TRange>& sweep = Standards[Index(open ? CalStdType::Open : CalStdType::Short)][Index(rp)];
        const FOwned<TRange>& load = Standards[Index(CalStdType::Load)][Index(rp)];
        const bool withLoad = held(CalStdType::Load, rp);
        terms = CreateOwned<TCalRange>(nullptr, *sweep);
        for (int i = 0; i < terms->PointCount(); ++i) {
            const TFPoint* m = sweep->Point(i);
            TCalPoint* p = terms->CalPoint(i);
            const TComplex measured = m->SParam[Index(rp)];
            ReflectionTerms e;
            if (ideal) {
                e.ER = measured;
            } else if (const TFPoint* l = withLoad ? StdPoint(load, i) : nullptr) {
                e = open ? SolveOpenLoad(*kit, l->SParam[Index(rp)], measured, m->Frequency)
                         : SolveShortLoad(*kit, l->SParam[Index(rp)], measured, m->Frequency);
            } else {
                e.ER = open ? SolveOpen(*kit, measured, m->Frequency) : SolveShort(*kit, measured, m->Frequency);
            }
            p->SetDirectivity(rp, e.ED);
            p->SetReflectionTracking(rp, e.ER);
            p->SetAbsNormA(rp, std::abs(m->AbsValue[Index(rp)]));
            p->SetAbsNormR(std::abs(m->RefValue));
        }
    } else if (reflection == CalMethod::Solt1 || reflection == CalMethod::OnePath) {
        const FOwned<TRange>& shortSweep = Standards[Index(CalStdType::Short)][Index(rp)];
        const FOwned<TRange>& openSweep = Standards[Index(CalStdType::Open)][Index(rp)];
        const FOwned<TRange>& loadSweep = Standards[Index(CalStdType::Load)][Index(rp)];
        terms = CreateOwned<TCalRange>(nullptr, *shortSweep);
        for (int i = 0; i < terms->PointCount(); ++i) {
            const TFPoint* s = StdPoint(shortSweep, i);
            const TFPoint* o = StdPoint(openSweep, i);
            const TFPoint* l = StdPoint(loadSweep, i);
            // A point missing from one of the sweeps cannot be solved.
            ReflectionTerms e{TComplex(NAN, NAN), {}, {}};
            if (s && o && l)
                e = SolveThreeStandards(*kit, l->SParam[Index(rp)], o->SParam[Index(rp)], s->SParam[Index(rp)],
                                        s->Frequency);
            TCalPoint* p = terms->CalPoint(i);
            p->SetReflectionTracking(rp, e.ER);
            p->SetDirectivity(rp, e.ED);
            p->SetSourceMatch(rp, e.ES);
        }
    }
    if (terms && !PortTerms(*terms).ReflectionFinite(rp)) {
        PortTerms(*terms).ClearReflection(rp);
        Method[Index(rp)] = CalMethod::None;
        if (reflection == CalMethod::OnePath)
            Method[Index(tp)] = CalMethod::None;
    }

    // Transmission terms.
    const uint8_t transmission = tp >= 0 ? Method[Index(tp)] : CalMethod::None;
    if (transmission == CalMethod::RespT || transmission == CalMethod::OnePath) {
        const FOwned<TRange>& thru = Standards[Index(CalStdType::Thru)][Index(tp)];
        if (!terms)
            terms = CreateOwned<TCalRange>(nullptr, *thru);
        for (int i = 0; i < terms->PointCount(); ++i) {
            const TFPoint* m = thru->Point(i);
            TCalPoint* p = terms->CalPoint(i);
            TComplex et(NAN, NAN); // a point missing from the Thru's sweep
            if (m && transmission == CalMethod::RespT) {
                et = ideal ? m->SParam[Index(tp)] : SolveThru(*kit, m->SParam[Index(tp)], m->Frequency);
                p->SetAbsNormB(tp, std::abs(m->AbsValue[Index(tp)]));
            } else if (m) {
                const ReflectionTerms e{p->ReflectionTracking[Index(rp)], p->Directivity[Index(rp)],
                                        p->SourceMatch[Index(rp)]};
                et = SolveThruOnePath(*kit, e, m->SParam[Index(tp)], m->SParam[Index(rp)], m->Frequency);
            }
            p->SetTransmissionTracking(tp, et);
        }
        if (!PortTerms(*terms).TransmissionFinite(tp)) {
            PortTerms(*terms).ClearTransmission(tp);
            Method[Index(tp)] = CalMethod::None;
            if (transmission == CalMethod::OnePath) {
                PortTerms(*terms).ClearReflection(rp);
                Method[Index(rp)] = CalMethod::None;
            }
        }
    }

    const bool anyMethod = (rp >= 0 && Method[Index(rp)] != CalMethod::None) ||
                           (tp >= 0 && Method[Index(tp)] != CalMethod::None);
    if (terms && anyMethod)
        ErrorTerms = std::move(terms);

    CalTime = EarliestStandardTime();
    KitName = kit ? kit->Name : std::string();
    ClearMeasuredStandards();
    // Averages taken with the old terms would mix with the new ones.
    if (SweepControl)
        SweepControl->ClearAveraging();
}

} // namespace zl
