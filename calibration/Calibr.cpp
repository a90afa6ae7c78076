/*
 * Keeps the measured standards of a calibration and applies its error terms to measured points.
 * StoreStandard copies sweeps into slots by standard type and port, and those held together must
 * share settings and points, or the older ones are dropped. CorrectPoint and NormalizeReadings
 * work in place on the caller's values with terms looked up by frequency or passed in, and leave a
 * value as it was when its term or result is unusable. The slots, their flags and the terms are
 * shared by the methods without locking.
 */
#include "calibration/Calibr.h"

#include "calibration/SweepGrid.h"
#include "model/ReceiverIndices.h"

#include <algorithm>

namespace zl {

namespace {

// A complex value counts only above this magnitude (compared squared).
constexpr double kUsableNorm = 1e-18 * 1e-18;

// And only when finite: huge terms make a quotient or a product overflow,
// and an infinite term or result would pass the magnitude test.
bool Usable(const TComplex& z) { return std::norm(z) > kUsableNorm && IsFinite(z); }

// A negative index would become a huge one, so callers check the range first or loop within it.
size_t Index(int i) { return static_cast<size_t>(i); }

} // namespace

TCalibr::TCalibr(TCalSetKind kind) : Kind(kind) {}
TCalibr::~TCalibr() = default;

void TCalibr::Clear()
{
    // Remembered before the reset, so that a set without terms raises no event. The event comes
    // last, when handlers already see the set cleared.
    const bool hadTerms = static_cast<bool>(ErrorTerms);
    ErrorTerms.reset();
    DropAllStandards();
    Method = {};
    collectedAfresh_ = false;
    if (hadTerms && OnTermsChange)
        OnTermsChange();
}

// Does not check the slot and leaves the measured flag and the time alone; DropAllStandards clears
// the flag itself.
void TCalibr::DropStandard(int type, int port)
{
    Standards[Index(type)][Index(port)].reset();
    Stored[Index(type)][Index(port)] = false;
}

void TCalibr::DropAllStandards()
{
    for (int type = 0; type < CalStdType::Count; ++type)
        for (int port = 0; port < kCalPorts; ++port) {
            DropStandard(type, port);
            Measured[Index(type)][Index(port)] = false;
        }
}

bool TCalibr::HeldOver(const TRange& range) const
{
    // Empty slots are passed over, so a set without standards fits any range.
    for (const auto& ports : Standards)
        for (const FOwned<TRange>& sweep : ports)
            if (sweep && !SameGrid(*sweep, range))
                return false;
    return true;
}

void TCalibr::ClearMeasuredStandards() { Measured = {}; }

bool TCalibr::IsStandardMeasured(int type, int port) const
{
    return IsCalSlot(type, port) && Measured[Index(type)][Index(port)];
}

void TCalibr::SetStandardMeasured(int type, int port, bool on)
{
    if (IsCalSlot(type, port))
        Measured[Index(type)][Index(port)] = on;
}

bool TCalibr::IsStandardStored(int type, int port) const
{
    return IsCalSlot(type, port) && Stored[Index(type)][Index(port)] && Standards[Index(type)][Index(port)];
}

TDateTime TCalibr::EarliestStandardTime() const
{
    bool any = false;
    TDateTime earliest = 0.0;
    for (int type = 0; type < CalStdType::Count; ++type)
        for (int port = 0; port < kCalPorts; ++port) {
            // Dropping a standard leaves its time behind, so only slots that hold a sweep count.
            if (!Standards[Index(type)][Index(port)])
                continue;
            const TDateTime t = StandardTime[Index(type)][Index(port)];
            // The flag, not a zero time, marks the first hit; comparing with the initial 0.0 would
            // keep every later time out.
            if (!any || t < earliest)
                earliest = t;
            any = true;
        }
    return earliest;
}

std::string CalMethodTag(int method)
{
    switch (method) {
    case CalMethod::RespT: return "RT";
    case CalMethod::RespO: return "RO";
    case CalMethod::RespS: return "RS";
    case CalMethod::Solt1: return "F1";
    case CalMethod::OnePath: return "OP";
    default: return {};
    }
}

std::string TCalibr::GetMethodTag(int port) const
{
    return port < 0 || port >= kCalPorts ? std::string() : CalMethodTag(Method[Index(port)]);
}

void TCalibr::SetCollectionMethod(int port, int method)
{
    if (port < 0 || port >= kCalPorts)
        return;
    CollectMethod[Index(port)] = static_cast<uint8_t>(method);
    CurrentPort = port;
}

void TCalibr::StoreStandard(int type, int port, TDateTime time, const TRange& range)
{
    if (!IsCalSlot(type, port))
        return;
    // Survives the drop below, which does not touch times.
    StandardTime[Index(type)][Index(port)] = time;
    // The settings of the calibration grid name no points: the points decide too.
    if (!range.SameParams(Segments, Params) || !HeldOver(range)) {
        // Must run before GetParams overwrites the settings being compared. Dropping also empties
        // the target slot, so a fresh copy with the new points is made below.
        DropAllStandards();
        collectedAfresh_ = true;
    }
    range.GetParams(Params, Segments);

    FOwned<TRange>& copy = Standards[Index(type)][Index(port)];
    // A slot still filled at this point has the same points as the range, so its sweep is reused
    // and only its values are overwritten.
    if (!copy) {
        copy = CreateOwned<TRange>(nullptr, range);
        Stored[Index(type)][Index(port)] = true;
    }
    const int n = std::min(range.PointCount(), copy->PointCount());
    for (int i = 0; i < n; ++i) {
        const TFPoint* from = range.Point(i);
        TFPoint* to = copy->Point(i);
        if (!from || !to)
            continue;
        to->AbsValue = from->AbsValue;
        to->RefValue = from->RefValue;
        // The terms correct what a point measures, before its fixture
        // simulation: a standard is what was measured.
        to->MeasuredSParam = from->MeasuredSParam;
        // Runs for a fresh copy too, replacing the SParam that came with it.
        to->SParam = from->MeasuredSParam;
    }
}

void TCalibr::CorrectPoint(int r, TComplex& m11, TComplex& m21, int t, double mhz) const
{
    if (ErrorTerms)
        CorrectPoint(r, m11, m21, t, ErrorTerms->CalTermsAt(r, t, mhz));
}

TCorrectionTaken TCalibr::CorrectPoint(int r, TComplex& m11, TComplex& m21, int t, const TCalTerms& e) const
{
    TCorrectionTaken taken;
    // The transmission step needs the raw reflection, but m11 may be overwritten before it.
    const TComplex m11In = m11;
    if (r >= 0) {
        const TComplex d = m11 - e.Directivity;
        // Solves m11 = D + R * x / (1 - S * x) for x, with D directivity, R reflection tracking
        // and S source match. For D 0.1, R 0.9, S 0.2 and m11 0.55: d is 0.45, den 0.99 and x
        // about 0.4545.
        const TComplex den = e.ReflectionTracking + e.SourceMatch * d;
        if (Usable(den)) {
            const TComplex x = d / den;
            // A result of zero is not taken either: when m11 equals the directivity, it stays as
            // it came.
            if (Usable(x)) {
                m11 = x;
                taken.Reflection = true;
            }
        }
    }
    if (t >= 0 && Usable(e.TransmissionTracking)) {
        TComplex y = (m21 - e.Isolation) / e.TransmissionTracking;
        // Takes the source match seen through the thru out; 1 for response
        // calibrations, skipped without reflection terms.
        if (r >= 0 && r < kCalPorts && ReferenceOk[Index(r)] && Usable(e.ReflectionTracking))
            y /= 1.0 + e.SourceMatch * (m11In - e.Directivity) / e.ReflectionTracking;
        if (Usable(y)) {
            m21 = y;
            taken.Transmission = true;
        }
    }
    return taken;
}

bool TCalibr::CorrectsSomePoint(int port) const
{
    if (!ErrorTerms || port < 0 || port >= kCalPorts)
        return false;
    const bool reflection = port == kReflectionReceiver;
    // A negative t leaves transmission out. For the other port the reflection index is still
    // passed, so the source match part of the transmission correction is tried as well.
    const int t = reflection ? -1 : kTransmissionReceiver;
    for (int i = 0; i < ErrorTerms->PointCount(); ++i) {
        // The terms a point of a sweep at this frequency is corrected with.
        const TCalTerms e = ErrorTerms->CalTermsAt(kReflectionReceiver, t, ErrorTerms->CalPoint(i)->Frequency);
        // With directivity 1, reflection tracking 1 and source match 0, +1 gives 0 and is not
        // taken, but -1 gives -2 and is.
        for (const double measured : {1.0, -1.0}) {
            TComplex m11(measured, 0.0), m21(measured, 0.0);
            const TCorrectionTaken taken = CorrectPoint(kReflectionReceiver, m11, m21, t, e);
            if (reflection ? taken.Reflection : taken.Transmission)
                return true;
        }
    }
    return false;
}

void TCalibr::ClearPortTerms(size_t port)
{
    if (!ErrorTerms)
        return;
    for (int i = 0; i < ErrorTerms->PointCount(); ++i) {
        TCalPoint* p = ErrorTerms->CalPoint(i);
        // Zero tracking and source match make den zero, so CorrectPoint given such terms takes
        // neither value. The port is not checked here and must be 0 or 1.
        p->ReflectionTracking[port] = p->Directivity[port] = p->SourceMatch[port] = p->TransmissionTracking[port] = {};
    }
}

void TCalibr::NormalizeReadings(int a, TComplex& readingA, int b, TComplex& readingB, int c, TComplex& readingR,
                                double mhz) const
{
    if (ErrorTerms)
        NormalizeReadings(a, readingA, b, readingB, c, readingR, ErrorTerms->NormTermsAt(a, b, c, mhz));
}

void TCalibr::NormalizeReadings(int a, TComplex& readingA, int b, TComplex& readingB, int c, TComplex& readingR,
                                const TNormTerms& n) const
{
    // Each reading is handled on its own: a negative index or an unusable term skips that division
    // and leaves the other two unaffected.
    if (a >= 0 && Usable(n.A))
        readingA /= n.A;
    if (b >= 0 && Usable(n.B))
        readingB /= n.B;
    if (c >= 0 && Usable(n.R))
        readingR /= n.R;
}

} // namespace zl
