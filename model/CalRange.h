#pragma once

#include "model/CalPoint.h"
#include "model/Complex.h"
#include "model/Range.h"

#include <cstdint>

namespace zl {

// The error terms at one frequency. Isolation is not calibrated: always 0.
struct TCalTerms {
    TComplex ReflectionTracking;
    TComplex Directivity;
    TComplex SourceMatch;
    TComplex TransmissionTracking;
    TComplex Isolation;
};

// The receiver normalisation terms at one frequency.
struct TNormTerms {
    TComplex A;
    TComplex B;
    TComplex R;
};

// The error terms of a calibration: a copy of the calibrated sweep's
// settings with one TCalPoint per point of that sweep, interpolated at any
// frequency. Never swept: its Rebuild does nothing. Create it without an
// owner (CreateOwned); the calibration set that holds it destroys it.
class TCalRange : public TRange {
public:
    // One point per point of `source`, at its frequency, all terms 0.
    TCalRange(TFObject* owner, const TRange& source);

    void Rebuild() override {}

    // Point i, or null outside the list.
    TCalPoint* CalPoint(int i) const;

    // Unique to this set of terms for the life of the process, so that
    // values derived from it can tell it from a later set at the same
    // address. The terms are written only while the set is built.
    uint64_t Serial() const { return serial_; }

    // The reflection terms of port index r and the transmission tracking of
    // index t at f (MHz), interpolated in magnitude and phase between the two
    // points around f (beyond the points, from the nearest interval); at a
    // point's own frequency and in a power sweep (the first point) that
    // point's terms as they are. An index other than 0 or 1 leaves
    // its terms 0, and so does a range without points.
    TCalTerms CalTermsAt(int r, int t, double f) const;
    // The normalisation of receiver A (index a), B (index b) and, when c is
    // not negative, R, interpolated the same way.
    TNormTerms NormTermsAt(int a, int b, int c, double f) const;

private:
    // The two points around f and the position of f between them.
    struct Interval {
        const TCalPoint* lo = nullptr;
        const TCalPoint* hi = nullptr;
        double x = 0.0;
    };
    Interval IntervalAt(double f) const;

    uint64_t serial_;
};

} // namespace zl
