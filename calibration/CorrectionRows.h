#pragma once

#include "acquisition/ScannerCalibrator.h"
#include "model/CalRange.h"
#include "model/Complex.h"
#include "model/Range.h"

#include <array>
#include <cstdint>
#include <vector>

namespace zl {

class TCalibr;

// Every term of a calibration set at one frequency, for both port indices.
struct TTermsRow {
    double Frequency = 0.0;
    std::array<TComplex, 2> ReflectionTracking{};
    std::array<TComplex, 2> Directivity{};
    std::array<TComplex, 2> SourceMatch{};
    std::array<TComplex, 2> TransmissionTracking{};
    std::array<TComplex, 2> AbsNormA{};
    std::array<TComplex, 2> AbsNormB{};
    TComplex AbsNormR{};

    // The terms a set interpolates at `mhz`, exactly as it does per point.
    static TTermsRow At(const TCalRange& terms, double mhz);
    TCalTerms CalTerms(int r, int t) const;
    TNormTerms NormTerms(int a, int b, int c) const;
};

// The sets' terms resampled onto one range's points, kept with the range.
// A row is taken only while its set's terms and its point's frequency are
// the ones it was made from; otherwise the whole range is resampled once.
class TCorrectionRows final : public TRange::TPointCache {
public:
    enum Slot { Factory, User, SlotCount };

    // The row of `point` in `set`'s terms, or null when the point names no
    // range or index, or its frequency is not its range point's: then the
    // caller interpolates.
    static const TTermsRow* Find(Slot slot, const TCalRange& terms, const TCorrectionPoint& point);

private:
    struct Table {
        uint64_t Serial = 0;
        std::vector<TTermsRow> Rows;
    };
    void Resample(Table& table, const TCalRange& terms, const TRange& range);

    std::array<Table, SlotCount> tables_;
};

} // namespace zl
