#pragma once

#include "model/BasePoint.h"
#include "model/Complex.h"

#include <array>
#include <cstdint>

namespace zl {

// The synthesizer settings of a point: 0..9 the signal synthesizer, 10..19
// the heterodyne synthesizer (each div, INT, FRAC, MOD, R of the low-band
// loop, then of the high-band loop), 20..29 and 30..39 two preset blocks,
// 40..51 reserved.
using TPointSettings = std::array<int32_t, 52>;

// Settings with both synthesizers empty and the preset blocks filled.
TPointSettings PresetPointSettings();

// Where a point's source and receiver work: where its stimulus and the
// frequency-offset adjustment put them, or held within the instrument's
// frequency limits (an end of the sweep that could not be planned past them).
enum class TPortReach : uint8_t { AsAdjusted, HeldToLimits };

// A receiver value that nothing was measured into yet; too small to be
// averaged, so the first measured value is stored as it is.
constexpr double kFreshPointValue = 1e-10;
// PowerLevel of a point the power meter has not read.
constexpr double kPowerNotMeasured = -100.0;

// What the receivers read at a point before any correction; with averaging
// on, the running average of the readings, so that the corrections in force
// can be applied to it anew at any time.
struct TPointReading {
    // A and B over R (S11, S21). The frequency-offset mode has no common
    // reference: the magnitudes of A and B stand in.
    std::array<TComplex, 2> Ratio{TComplex(kFreshPointValue, 0.0), TComplex(kFreshPointValue, 0.0)};
    // The magnitudes of A and B, and of R.
    std::array<TComplex, 2> Magnitude{TComplex(kFreshPointValue, 0.0), TComplex(kFreshPointValue, 0.0)};
    TComplex Reference{kFreshPointValue, 0.0};
};

// What a point shows of its reading under the corrections in force, before
// the fixture simulation.
struct TCorrectedReading {
    std::array<TComplex, 2> AbsValue;
    std::array<TComplex, 2> SParam;
    TComplex RefValue;
};

// One live sweep point of a TRange, created only by the range's rebuild.
class TFPoint final : public TBasePoint {
public:
    TFPoint(TFObject* owner, double frequency, double power, int32_t ifbw, const TPointSettings& settings)
        : TBasePoint(owner, frequency, power, ifbw), Settings(settings)
    {
    }

    TPointSettings Settings;
    TPortReach Reach = TPortReach::AsAdjusted;
    // Receiver A (0) and B (1).
    std::array<TComplex, 2> AbsValue{TComplex(kFreshPointValue, 0.0), TComplex(kFreshPointValue, 0.0)};
    // S11 (0) and S21 (1) as measured: the reading corrected with the
    // corrections in force. The fixture simulation starts from these.
    std::array<TComplex, 2> MeasuredSParam{TComplex(kFreshPointValue, 0.0), TComplex(kFreshPointValue, 0.0)};
    // S11 (0) and S21 (1) as traces, markers, files and the bus read them:
    // MeasuredSParam with the range's fixture simulation applied.
    std::array<TComplex, 2> SParam{TComplex(kFreshPointValue, 0.0), TComplex(kFreshPointValue, 0.0)};
    // Reference receiver R.
    TComplex RefValue{kFreshPointValue, 0.0};
    double PowerLevel = kPowerNotMeasured; // dBm
    // The reading the values above were corrected from, while HasReading:
    // set by the reply decoder's store only. A value stored otherwise drops
    // it, so no correction applied anew overwrites what was put there.
    TPointReading Reading;
    bool HasReading = false;

protected:
    void Init() override {}
};

} // namespace zl
