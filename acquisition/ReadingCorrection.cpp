/*
 * Maps receiver values to their roles and runs the calibrator's corrections over them.
 * ReplyReceivers fixes the indices, CorrectReading works on copies in arrays ordered by them, and
 * CorrectReadingsAnew repeats that for the stored readings of a range.
 */
#include "acquisition/ReadingCorrection.h"

#include "acquisition/Device.h"
#include "acquisition/ScannerCalibrator.h"
#include "model/Range.h"

#include <array>

namespace zl {

TReplyReceivers ReplyReceivers()
{
    TReplyReceivers rx;
    if (!Device)
        return rx;
    const int a = Device->ReflectionReceiver, b = Device->TransmissionReceiver, r = Device->ReferenceReceiver;
    auto valid = [](int i) { return i >= 0 && i < 3; };
    // All three indices are taken or none: 0, 1, 1 leaves the defaults in place. CorrectReading
    // relies on distinct values in 0..2, or one value would overwrite another in its arrays.
    if (valid(a) && valid(b) && valid(r) && a != b && a != r && b != r)
        rx = {a, b, r};
    return rx;
}

TCorrectedReading CorrectReading(const TRange& range, int i, double frequency, const TPointReading& reading,
                                 const TReplyReceivers& rx)
{
    const TCorrectionPoint at{frequency, &range, i};
    // The calibrator takes each value at its receiver's index.
    std::array<TComplex, 3> s{};
    s[rx.a] = reading.Ratio[0];
    s[rx.b] = reading.Ratio[1];
    if (ScannerCalibrator && !range.Params().FOMState)
        ScannerCalibrator->ApplySystemCorrection(rx.a, s[rx.a], s[rx.b], rx.b, at);
    // The user correction builds on the ratios already factory-corrected; `s` stays untouched for
    // a range that shows those alone.
    std::array<TComplex, 3> user = s;
    std::array<TComplex, 3> m{};
    m[rx.a] = reading.Magnitude[0];
    m[rx.b] = reading.Magnitude[1];
    m[rx.r] = reading.Reference;
    if (ScannerCalibrator) {
        ScannerCalibrator->ApplyUserCorrection(rx.a, user[rx.a], user[rx.b], rx.b, at);
        ScannerCalibrator->ApplyReceiverCorrection(rx.a, m[rx.a], m[rx.r], rx.r, m[rx.b], rx.b, at);
    }
    if (!range.UserCorrection)
        return {reading.Magnitude, {s[rx.a], s[rx.b]}, reading.Reference};
    return {{m[rx.a], m[rx.b]}, {user[rx.a], user[rx.b]}, m[rx.r]};
}

void CorrectReadingsAnew(TRange& range)
{
    const TReplyReceivers rx = ReplyReceivers();
    const bool any = range.ShowReadingsAnew([&range, &rx](int i, const TFPoint& point) {
        return CorrectReading(range, i, point.Frequency, point.Reading, rx);
    });
    // Raised once after all points are done, not for each point.
    if (any)
        range.RaisePointsChange();
}

} // namespace zl
