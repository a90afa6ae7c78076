// The error-term solution of a calibration set: the methods the standards
// held allow, then the terms of every calibration point.
#include "calibration/Calibr.h"

#include "acquisition/Device.h"
#include "calibration/CalKit.h"
#include "calibration/CalKitsModule.h"
#include "calibration/ErrorTermSolvers.h"
#include "calibration/StandardResponses.h"
#include "calibration/SweepGrid.h"
#include "model/ReceiverIndices.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace zl {

namespace {

constexpr double kHzPerMHz = 1e6;

size_t Index(int i) { return static_cast<size_t>(i); }

bool Finite(const TComplex& z) { return std::isfinite(z.real()) && std::isfinite(z.imag()); }

bool ReferenceReceiverPresent()
{
    return Device ? Device->HasReceiver(Device->ReferenceReceiver) : true;
}

// Point i of a standard's sweep, or null.
const TFPoint* StdPoint(const FOwned<TRange>& sweep, int i) { return sweep ? sweep->Point(i) : nullptr; }

// Points `first` to `first` + kBlock - 1 (below `count`) of a standard's
// sweep, null where it lacks one, fetched together ahead of their use: side
// by side their reads from memory overlap, where one at a time each would
// wait between the solve's calculations.
constexpr int kBlock = 64;
using PointBlock = std::array<const TFPoint*, kBlock>;

void FetchBlock(const FOwned<TRange>& sweep, int first, int count, PointBlock& block)
{
    for (int i = first; i < std::min(count, first + kBlock); ++i)
        block[Index(i - first)] = StdPoint(sweep, i);
}

bool ReflectionFinite(const TCalPoint& p, int port)
{
    const size_t k = Index(port);
    return Finite(p.ReflectionTracking[k]) && Finite(p.Directivity[k]) && Finite(p.SourceMatch[k]) &&
           Finite(p.AbsNormA[k]) && Finite(p.AbsNormR);
}

bool TransmissionFinite(const TCalPoint& p, int port)
{
    return Finite(p.TransmissionTracking[Index(port)]) && Finite(p.AbsNormB[Index(port)]);
}

// Standards too alike to solve (a NaN condition is left to the finite test).
bool Alike(double condition) { return condition > kMaxStandardsCondition; }

} // namespace

std::optional<CalRefusal> TCalibr::ComputeErrorTerms(int r, int t, int method, bool ideal)
{
    // The methods, reference flags and standards kept are settled on copies
    // and taken only once every point has solved: a refused computation
    // leaves the calibration in use and the standards to measure again.
    const bool referencePresent = ReferenceReceiverPresent();
    std::array<bool, kCalPorts> referenceOk = ReferenceOk;
    for (int port : {r, t})
        if (port >= 0 && port < kCalPorts)
            referenceOk[Index(port)] = referencePresent;
    std::array<uint8_t, kCalPorts> methods{};
    if (!collectedAfresh_)
        methods = Method;
    PerStandard<bool> kept{};
    for (int type = 0; type < CalStdType::Count; ++type)
        for (int port = 0; port < kCalPorts; ++port)
            kept[Index(type)][Index(port)] = IsStandardStored(type, port);

    // Ports outside 0..1 have no standards, methods or terms.
    const int rp = r >= 0 && r < kCalPorts ? r : -1;
    const int tp = t >= 0 && t < kCalPorts ? t : -1;
    auto held = [&kept](int type, int port) { return kept[Index(type)][Index(port)]; };
    auto drop = [&kept](int type, int port) { kept[Index(type)][Index(port)] = false; };
    auto heldSol = [&](int port) {
        return held(CalStdType::Short, port) && held(CalStdType::Open, port) && held(CalStdType::Load, port);
    };
    auto dropAll = [&](int port) {
        for (int type = 0; type < CalStdType::Count; ++type)
            drop(type, port);
    };
    auto transmissionSide = [&] {
        if (tp < 0)
            return;
        if (methods[Index(tp)] == CalMethod::OnePath)
            drop(CalStdType::Thru, tp);
        methods[Index(tp)] = held(CalStdType::Thru, tp) ? CalMethod::RespT : CalMethod::None;
    };
    // A response method of the reflection port: `keptType` decides, the other
    // reflect standard goes, and a Load goes unless it was just measured.
    auto response = [&](int keptType, int dropped, uint8_t code) {
        if (rp >= 0) {
            methods[Index(rp)] = held(keptType, rp) ? code : CalMethod::None;
            drop(dropped, rp);
            if (!IsStandardMeasured(CalStdType::Load, rp))
                drop(CalStdType::Load, rp);
        }
        transmissionSide();
    };

    switch (method) {
    case CalMethod::None:
        for (int port : {tp, rp})
            if (port >= 0) {
                dropAll(port);
                methods[Index(port)] = CalMethod::None;
            }
        break;
    case CalMethod::RespT:
        if (rp >= 0) {
            if (methods[Index(rp)] == CalMethod::OnePath)
                dropAll(rp);
            uint8_t m = CalMethod::None;
            if (heldSol(rp) && referenceOk[Index(rp)])
                m = CalMethod::Solt1;
            else if (held(CalStdType::Open, rp))
                m = CalMethod::RespO;
            else if (held(CalStdType::Short, rp))
                m = CalMethod::RespS;
            methods[Index(rp)] = m;
        }
        if (tp >= 0)
            methods[Index(tp)] = held(CalStdType::Thru, tp) ? CalMethod::RespT : CalMethod::None;
        break;
    case CalMethod::RespO:
        response(CalStdType::Open, CalStdType::Short, CalMethod::RespO);
        break;
    case CalMethod::RespS:
        response(CalStdType::Short, CalStdType::Open, CalMethod::RespS);
        break;
    case CalMethod::Solt1:
        if (rp >= 0)
            methods[Index(rp)] = heldSol(rp) && referenceOk[Index(rp)] ? CalMethod::Solt1 : CalMethod::None;
        transmissionSide();
        break;
    case CalMethod::OnePath:
        if (rp >= 0 && tp >= 0) {
            const bool ok = heldSol(rp) && held(CalStdType::Thru, tp) && referenceOk[Index(rp)] &&
                            referenceOk[Index(tp)];
            methods[Index(rp)] = methods[Index(tp)] = ok ? CalMethod::OnePath : CalMethod::None;
        }
        break;
    default:
        break;
    }

    // Methods kept by an unknown code may have lost their standards since.
    if (rp >= 0) {
        uint8_t& m = methods[Index(rp)];
        if ((m == CalMethod::RespO && !held(CalStdType::Open, rp)) ||
            (m == CalMethod::RespS && !held(CalStdType::Short, rp)) ||
            ((m == CalMethod::Solt1 || m == CalMethod::OnePath) && !heldSol(rp)))
            m = CalMethod::None;
    }
    if (tp >= 0) {
        uint8_t& m = methods[Index(tp)];
        if (((m == CalMethod::RespT || m == CalMethod::OnePath) && !held(CalStdType::Thru, tp)) ||
            (m == CalMethod::OnePath && (rp < 0 || methods[Index(rp)] != CalMethod::OnePath)))
            m = CalMethod::None;
    }

    // Readings are paired by point index: standards of two sweeps would pair
    // different frequencies, and the terms would belong to neither.
    const TRange* grid = nullptr;
    for (int type = 0; type < CalStdType::Count; ++type)
        for (int port = 0; port < kCalPorts; ++port) {
            if (!held(type, port))
                continue;
            const TRange& sweep = *Standards[Index(type)][Index(port)];
            if (!grid)
                grid = &sweep;
            else if (!SameGrid(*grid, sweep))
                return CalRefusal{CalRefusal::Reason::MixedSweeps, 0.0};
        }

    const TCalKit* kit = CalKitsModule ? CalKitsModule->CurrentKit() : nullptr;
    if (!kit) {
        // Nothing to solve against.
        for (int port : {rp, tp})
            if (port >= 0)
                methods[Index(port)] = CalMethod::None;
    }
    // The standards' actual responses, each computed once a point for the
    // check and the solve alike.
    std::optional<TKitResponses> actual;
    if (kit)
        actual.emplace(*kit);
    FOwned<TCalRange> terms;
    std::vector<TCalPoint*> points; // the terms' points, looked up once for both passes
    auto makeTerms = [&terms, &points](const TRange& sweep) {
        terms = CreateOwned<TCalRange>(nullptr, sweep);
        points.resize(static_cast<size_t>(terms->PointCount()));
        for (size_t i = 0; i < points.size(); ++i)
            points[i] = terms->CalPoint(static_cast<int>(i));
    };
    auto refused = [&points](CalRefusal::Reason reason, int i) {
        return CalRefusal{reason, points[Index(i)]->Frequency};
    };
    const uint8_t reflection = rp >= 0 ? methods[Index(rp)] : CalMethod::None;

    // Reflection terms.
    if (reflection == CalMethod::RespO || reflection == CalMethod::RespS) {
        const bool open = reflection == CalMethod::RespO;
        const FOwned<TRange>& sweep = Standards[Index(open ? CalStdType::Open : CalStdType::Short)][Index(rp)];
        const FOwned<TRange>& load = Standards[Index(CalStdType::Load)][Index(rp)];
        const bool withLoad = held(CalStdType::Load, rp);
        makeTerms(*sweep);
        for (int i = 0; i < terms->PointCount(); ++i) {
            const TFPoint* m = sweep->Point(i);
            TCalPoint* p = points[Index(i)];
            const TComplex measured = m->SParam[Index(rp)];
            ReflectionTerms e;
            if (ideal) {
                e.ER = measured;
            } else {
                const double hz = m->Frequency * kHzPerMHz;
                const TComplex a = open ? actual->Open(hz) : actual->Short(hz);
                if (const TFPoint* l = withLoad ? StdPoint(load, i) : nullptr) {
                    const TComplex mL = l->SParam[Index(rp)];
                    const TComplex L = actual->Load(hz);
                    if (Alike(WithLoadCondition(mL, L, measured, a)))
                        return refused(CalRefusal::Reason::Alike, i);
                    e = SolveWithLoad(mL, L, measured, a);
                } else {
                    e.ER = measured / a;
                }
            }
            p->SetDirectivity(rp, e.ED);
            p->SetReflectionTracking(rp, e.ER);
            p->SetAbsNormA(rp, std::abs(m->AbsValue[Index(rp)]));
            p->SetAbsNormR(std::abs(m->RefValue));
            if (!ReflectionFinite(*p, rp))
                return refused(CalRefusal::Reason::NotFinite, i);
        }
    } else if (reflection == CalMethod::Solt1 || reflection == CalMethod::OnePath) {
        const FOwned<TRange>& shortSweep = Standards[Index(CalStdType::Short)][Index(rp)];
        const FOwned<TRange>& openSweep = Standards[Index(CalStdType::Open)][Index(rp)];
        const FOwned<TRange>& loadSweep = Standards[Index(CalStdType::Load)][Index(rp)];
        makeTerms(*shortSweep);
        const int count = terms->PointCount();
        PointBlock shortPoints, openPoints, loadPoints;
        for (int i = 0; i < count; ++i) {
            const size_t k = Index(i % kBlock);
            if (k == 0) {
                FetchBlock(shortSweep, i, count, shortPoints);
                FetchBlock(openSweep, i, count, openPoints);
                FetchBlock(loadSweep, i, count, loadPoints);
            }
            const TFPoint* s = shortPoints[k];
            const TFPoint* o = openPoints[k];
            const TFPoint* l = loadPoints[k];
            // A point missing from one of the sweeps cannot be solved.
            if (!s || !o || !l)
                return refused(CalRefusal::Reason::NotFinite, i);
            const TComplex mL = l->SParam[Index(rp)], mO = o->SParam[Index(rp)], mS = s->SParam[Index(rp)];
            const double hz = s->Frequency * kHzPerMHz;
            const ActualReflections a{actual->Short(hz), actual->Open(hz), actual->Load(hz)};
            if (Alike(ThreeStandardsCondition(a, mL, mO, mS)))
                return refused(CalRefusal::Reason::Alike, i);
            const ReflectionTerms e = SolveThreeStandards(a, mL, mO, mS);
            TCalPoint* p = points[Index(i)];
            p->SetReflectionTracking(rp, e.ER);
            p->SetDirectivity(rp, e.ED);
            p->SetSourceMatch(rp, e.ES);
            if (!ReflectionFinite(*p, rp))
                return refused(CalRefusal::Reason::NotFinite, i);
        }
    }

    // Transmission terms.
    const uint8_t transmission = tp >= 0 ? methods[Index(tp)] : CalMethod::None;
    if (transmission == CalMethod::RespT || transmission == CalMethod::OnePath) {
        const FOwned<TRange>& thru = Standards[Index(CalStdType::Thru)][Index(tp)];
        if (!terms)
            makeTerms(*thru);
        const int count = terms->PointCount();
        PointBlock thruPoints;
        for (int i = 0; i < count; ++i) {
            if (i % kBlock == 0)
                FetchBlock(thru, i, count, thruPoints);
            const TFPoint* m = thruPoints[Index(i % kBlock)];
            TCalPoint* p = points[Index(i)];
            TComplex et(NAN, NAN); // a point missing from the Thru's sweep
            if (m && transmission == CalMethod::RespT) {
                et = ideal ? m->SParam[Index(tp)] : m->SParam[Index(tp)] / actual->Thru(m->Frequency * kHzPerMHz);
                p->SetAbsNormB(tp, std::abs(m->AbsValue[Index(tp)]));
            } else if (m) {
                const ReflectionTerms e{p->ReflectionTracking[Index(rp)], p->Directivity[Index(rp)],
                                        p->SourceMatch[Index(rp)]};
                et = SolveThruOnePath(actual->Thru(m->Frequency * kHzPerMHz), e, m->SParam[Index(tp)],
                                      m->SParam[Index(rp)]);
            }
            p->SetTransmissionTracking(tp, et);
            if (!TransmissionFinite(*p, tp))
                return refused(CalRefusal::Reason::NotFinite, i);
        }
    }

    for (int type = 0; type < CalStdType::Count; ++type)
        for (int port = 0; port < kCalPorts; ++port)
            if (IsStandardStored(type, port) && !held(type, port))
                DropStandard(type, port);
    Method = methods;
    collectedAfresh_ = false;
    ReferenceOk = referenceOk;
    const bool anyMethod = (rp >= 0 && Method[Index(rp)] != CalMethod::None) ||
                           (tp >= 0 && Method[Index(tp)] != CalMethod::None);
    ErrorTerms.reset();
    if (terms && anyMethod)
        ErrorTerms = std::move(terms);

    CalTime = EarliestStandardTime();
    KitName = kit ? kit->Name : std::string();
    ClearMeasuredStandards();
    // The averages are of what the receivers read, which new terms leave
    // alone: they go on, corrected anew, and a held sweep measures nothing.
    if (OnTermsChange)
        OnTermsChange();
    return std::nullopt;
}

} // namespace zl
