#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zl {

class ByteReader;
class ByteWriter;

// Sweep types, the values of RangeParam::SweepMode. 2 is not used; other
// values are stored as they come and sweep like LIN (a state file's block
// loads such a type as LIN: no stimulus can be found in it).
constexpr uint8_t kSweepLin = 0;
constexpr uint8_t kSweepLog = 1;
constexpr uint8_t kSweepCalGrid = 3; // the fixed grid of the power calibration
constexpr uint8_t kSweepSegm = 4;
constexpr uint8_t kSweepPow = 5;

// Limits of a range that do not depend on the instrument.
constexpr int kMinPoints = 2;
constexpr int kMaxPoints = 10001;
constexpr double kMinSourcePower = -55.0; // dBm
constexpr double kMaxSourcePower = 3.0;   // dBm
constexpr double kMaxMeasDelay = 320.0;   // ms
constexpr int kMinIFBandwidth = 10;       // Hz
constexpr int kMinAverageFactor = 1;
constexpr int kMaxAverageFactor = 999;
constexpr int kMaxFomFactor = 1000; // frequency-offset multiplier and divider
constexpr double kMaxFomAdjust = 0.5; // MHz either way, the frequency-offset adjustment
constexpr uint8_t kMaxFOMAdjPeriod = 4; // the last index of the adjustment periods
// The adjustment period a stored index runs as: one past the keys runs as
// the 10 s period.
constexpr uint8_t FOMAdjPeriodInEffect(uint8_t index) { return index <= kMaxFOMAdjPeriod ? index : 1; }
constexpr double kMinPortImpedance = 0.0001; // ohm, fixture impedance conversion
constexpr double kMaxPortImpedance = 10000.0;

// The default frequency limits of the instrument, MHz.
constexpr double kDefaultLowerFrequency = 0.3;
constexpr double kDefaultUpperFrequency = 1300.0;
constexpr double kDefaultFrequencyResolution = 1e-6;

// Every setting of a range at once. Units: MHz, dBm, dB per GHz, Hz, ms, ohm.
// The member defaults are those of a new range with the default limits.
// Its 200-byte stored form (WriteRangeParam) is part of calibration streams.
struct RangeParam {
    int32_t NPoints = 201;
    uint8_t SweepMode = kSweepLin;
    int32_t CommonIFBW = 10000;
    double MinFrequency = kDefaultLowerFrequency;
    double MaxFrequency = kDefaultUpperFrequency;
    double CommonDelay = 0.0;
    double OutputPower = -10.0;
    double PowerSlope = 0.0;
    double MinPower = kMinSourcePower;
    double MaxPower = kMaxSourcePower;
    double FixedFreq = (kDefaultLowerFrequency + kDefaultUpperFrequency) / 2;
    bool FOMState = false;
    std::array<double, 2> FOMOffset{0.0, 0.0};
    std::array<int32_t, 2> FOMMultiplier{1, 1};
    std::array<int32_t, 2> FOMDivider{1, 1};
    bool FOMAdjust = false;
    int32_t FOMAdjPort = 0;
    std::array<double, 2> FOMAdjValue{0.0, 0.0};
    bool FOMAutoAdjust = false;
    uint8_t FOMAdjPeriod = 2; // index of 3, 10, 30, 100, 300 s
    bool SegmentCenterPriority = false;
    bool SegmentListIFBW = false;
    bool SegmentListPower = false;
    bool SegmentListDelay = false;
    bool ZConvEnabled = false;
    std::array<double, 2> ZConvValue{50.0, 50.0};
    std::array<bool, 2> EmbEnabled{false, false};
    std::array<std::string, 2> EmbFile;
    std::array<bool, 2> DeembEnabled{false, false};
    std::array<std::string, 2> DeembFile;
    bool AverageEnabled = false;
    int32_t AverageFactor = 10;
};

constexpr size_t kRangeParamSize = 200;

// The stored form: 200 bytes, little-endian, fixed offsets. The four file
// names do not travel: their places hold zeros.
void WriteRangeParam(ByteWriter& out, const RangeParam& param);
std::vector<uint8_t> EncodeRangeParam(const RangeParam& param);
// Reads 200 bytes; the file names come back empty. Values are taken as they
// stand (a range limits them when it applies the set). Throws
// std::out_of_range when fewer than 200 bytes remain.
RangeParam ReadRangeParam(ByteReader& in);
RangeParam DecodeRangeParam(std::span<const uint8_t> bytes);

} // namespace zl
