/*
 * Finds the frequency offset at which receiver 1 reads the highest level. BuildPeakSearchPoints
 * replaces the points of the range with up to 33 around a frequency f, shifting the port chosen by
 * FOMAdjPort from point to point while the other stays put. Once the points are measured,
 * PeakFrequency gives the frequency of the strongest one, and PeakFrequencyFitted refines it with
 * a parabola through its neighbours.
 */
#include "model/PointPlanner.h"
#include "model/Range.h"
#include "platform/BusyCursor.h"

#include <algorithm>
#include <cmath>

namespace zl {
namespace {

constexpr int kPeakSearchPoints = 33;
constexpr int kCentrePoint = 16;
// A frequency no accuracy can plan must not keep the build going.
constexpr int kAccuracyTries = 150;

// Amplitude to dB: 0.1 gives -20. A value of zero gives minus infinity, which loses to any finite
// level.
double Level(const TFPoint& p, int receiver) { return 20.0 * std::log10(std::abs(p.AbsValue[receiver])); }

} // namespace

bool TRange::PlanPeakSearchPoint(double f, double d, double accuracy, double& frequency,
    TPointSettings& settings) const
{
    const int adjusted = params_.FOMAdjPort;
    double fs = FOMPortFrequency(0, f) + GetFOMAdjValueForPort(0);
    if (adjusted == 0)
        fs += d;
    double fh = FOMPortFrequency(1, f) + GetFOMAdjValueForPort(1) + GetIntermediateFrequency();
    if (adjusted == 1)
        fh += d;
    // The accuracy grows with each retry of the caller, so it is held to half of fs.
    if (!ActivePointPlanner().PlanSynthesizerPair(fs, fh, std::min(accuracy, fs / 2), settings))
        return false;
    // The point is labelled with the shifted stimulus and not with a port frequency, so the peak
    // found later reads as f plus the best shift.
    frequency = f + d;
    return true;
}

void TRange::BuildPeakSearchPoints(double f)
{
    const BusyCursorScope busy;
    CurrentPoint = 0;
    averageCount_ = 0;
    Clear();
    // 33 points span 32 steps: limits of 99 and 101 give steps of 0.0625, and d runs from -1 to +1
    // with 0 at index 16.
    const double step = (params_.MaxFrequency - params_.MinFrequency) / (kPeakSearchPoints - 1);
    for (int k = 0; k < kPeakSearchPoints; ++k) {
        const double d = (k - kCentrePoint) * step;
        double accuracy = GetIFAccuracy();
        double frequency = 0.0;
        TPointSettings settings{};
        // Each failure widens the accuracy by 10 %. A shift that never plans adds no point, so the
        // range can end up with fewer than 33 and an index does not tell the shift.
        for (int tries = 0; tries < kAccuracyTries; ++tries, accuracy *= 1.1)
            if (PlanPeakSearchPoint(f, d, accuracy, frequency, settings)) {
                AddPoint(frequency, params_.OutputPower, params_.CommonIFBW, settings);
                break;
            }
    }
}

int TRange::FindLevelMaximum(int receiver) const
{
    receiver = std::clamp(receiver, 0, 1);
    // Zero is also a valid index, so both callers test for an empty range themselves.
    if (PointCount() == 0)
        return 0;
    int best = 0;
    double bestLevel = Level(*Point(0), receiver);
    // The comparison is strict: of equal levels the first point wins.
    for (int i = 1; i < PointCount(); ++i)
        if (const double level = Level(*Point(i), receiver); level > bestLevel) {
            best = i;
            bestLevel = level;
        }
    return best;
}

double TRange::PeakFrequency() const
{
    if (PointCount() == 0)
        return (params_.MinFrequency + params_.MaxFrequency) / 2;
    return Point(FindLevelMaximum(1))->Frequency;
}

double TRange::PeakFrequencyFitted() const
{
    const int n = PointCount();
    if (n == 0)
        return (params_.MinFrequency + params_.MaxFrequency) / 2;
    const int k = FindLevelMaximum(1);
    const double fk = Point(k)->Frequency;
    // Up to 16 points on either side, with hi exclusive: in 33 points a peak at 30 uses 14 to 32.
    const int lo = std::max(k - kCentrePoint, 0);
    const int hi = std::min(k + kCentrePoint + 1, n);
    const double m = hi - lo;
    if (m < 4)
        return fk;
    double sx = 0, sx2 = 0, sx3 = 0, sx4 = 0, sy = 0, sxy = 0, sx2y = 0;
    for (int i = lo; i < hi; ++i) {
        // Measured from the strongest point, which keeps the fourth powers small and makes the
        // result a shift from fk.
        const double x = Point(i)->Frequency - fk;
        const double y = Level(*Point(i), 1);
        sx += x;
        sx2 += x * x;
        sx3 += x * x * x;
        sx4 += x * x * x * x;
        sy += y;
        sxy += x * y;
        sx2y += x * x * y;
    }
    // Least squares for y = a + b * x + c * x * x, solved by determinants. This one is zero when
    // the points share one frequency, and no parabola is defined then.
    const double det = m * (sx2 * sx4 - sx3 * sx3) + sx * (sx2 * sx3 - sx4 * sx) + sx2 * (sx3 * sx - sx2 * sx2);
    if (det == 0.0 || !std::isfinite(det))
        return fk;
    const double b = (sxy * (m * sx4 - sx2 * sx2) + sx2y * (sx2 * sx - sx3 * m) + sy * (sx2 * sx3 - sx4 * sx)) / det;
    const double c = (sx2y * (m * sx2 - sx * sx) + sxy * (sx2 * sx - sx3 * m) + sy * (sx3 * sx - sx2 * sx2)) / det;
    // A level flat or rising at both ends of the window has no maximum to
    // move to; a curvature lost in rounding counts as none.
    const double half = (Point(hi - 1)->Frequency - Point(lo)->Frequency) / 2;
    if (!(c < 0.0) || !std::isfinite(b) || -c * half * half <= 1e-9 * (1.0 + std::fabs(sy / m)))
        return fk;
    // The vertex lies at -b / (2 * c): b = 0.4 and c = -2 move the peak up by 0.1 MHz.
    return fk - b / (2 * c);
}

} // namespace zl
