#pragma once

#include "model/Complex.h"
#include "model/TwoPort.h"

#include <array>
#include <memory>
#include <vector>

namespace zl {

class TFixtParam;
class TRange;

// A fixture network at one point of a range: S11, S21, S12, S22.
struct TFixtPoint {
    double Frequency = 0.0; // MHz
    std::array<TComplex, 4> SParams{};

    TwoPortMatrix Matrix() const { return {SParams[0], SParams[2], SParams[1], SParams[3]}; }
};

// A fixture network resampled at the points of one range, in point order,
// so a sweep interpolates once per rebuild instead of at every point.
class TFixtRange {
public:
    // One point per point of `source`, at its frequency, with zero values.
    explicit TFixtRange(const TRange& source);

    std::vector<TFixtPoint> Points;
};

// `network` resampled at the points of `range`: magnitude and phase
// interpolated as TFixtParam::InterpolateNetwork does, with a binary search
// for networks stored in rising frequency order.
std::unique_ptr<TFixtRange> LoadFixtureRange(const TRange& range, const TFixtParam& network);

// A network counts for the fixture only with two frequencies or more: one
// frequency interpolates to all zeros, which de-embedding would turn into a
// 1e9 gain.
bool IsUsableNetwork(const TFixtParam* network);

// The three per-point operations; each rewrites S11 and S21 of point i of
// `range` from their current values, so they chain. A result that is not
// finite is not stored.
void PortZConversion(TRange& range, int i);
void Deembed(TRange& range, int i);
void Embed(TRange& range, int i);

} // namespace zl
