#pragma once

#include "model/BasePoint.h"
#include "model/Complex.h"

#include <array>

namespace zl {

// The error terms of a calibration at one frequency, a member of a
// TCalRange. Power and IF bandwidth are 0. The per-port terms are indexed by
// the device's port index, 0 or 1; a setter given another index changes
// nothing.
class TCalPoint final : public TBasePoint {
public:
    TCalPoint(TFObject* owner, double frequency) : TBasePoint(owner, frequency, 0.0, 0) {}

    std::array<TComplex, 2> ReflectionTracking{};
    std::array<TComplex, 2> Directivity{};
    std::array<TComplex, 2> SourceMatch{};
    std::array<TComplex, 2> TransmissionTracking{};
    // Absolute readings of receivers A and B are divided by these.
    std::array<TComplex, 2> AbsNormA{};
    std::array<TComplex, 2> AbsNormB{};
    TComplex AbsNormR{};

    void SetReflectionTracking(int index, const TComplex& value) { Store(ReflectionTracking, index, value); }
    void SetDirectivity(int index, const TComplex& value) { Store(Directivity, index, value); }
    void SetSourceMatch(int index, const TComplex& value) { Store(SourceMatch, index, value); }
    void SetTransmissionTracking(int index, const TComplex& value) { Store(TransmissionTracking, index, value); }
    void SetAbsNormA(int index, const TComplex& value) { Store(AbsNormA, index, value); }
    void SetAbsNormB(int index, const TComplex& value) { Store(AbsNormB, index, value); }
    void SetAbsNormR(const TComplex& value) { AbsNormR = value; }

protected:
    void Init() override {}

private:
    static void Store(std::array<TComplex, 2>& terms, int index, const TComplex& value)
    {
        if (index == 0 || index == 1)
            terms[static_cast<size_t>(index)] = value;
    }
};

} // namespace zl
