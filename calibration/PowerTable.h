#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zl {

// One frequency row of a power table: the row's frequency (MHz), the power
// meter reading (dBm) and the reference receiver's level (dB) at the
// reference state, then the output level (dBm) at each attenuator group g
// and DAC code index k. The same 364 bytes in memory, file and instrument.
struct TPowerCodesOfFreq {
    static constexpr int kGroups = 8;
    static constexpr int kCodes = 11;
    static constexpr int kValues = 3 + kGroups * kCodes;

    std::array<float, kValues> Values{};

    float Frequency() const { return Values[0]; }
    float& Level(int group, int code) { return Values[static_cast<size_t>(3 + kCodes * group + code)]; }
    float Level(int group, int code) const { return Values[static_cast<size_t>(3 + kCodes * group + code)]; }
    bool operator==(const TPowerCodesOfFreq&) const = default;
};

// Rows in ascending frequency, as measured.
using TPowerCodes = std::vector<TPowerCodesOfFreq>;

// The DAC codes each group was measured at; the middle one is the
// reference code.
inline constexpr std::array<int, TPowerCodesOfFreq::kCodes> DacCodeTable{450, 500, 560, 630, 710, 800,
                                                                         890, 990, 1120, 1260, 1450};
inline constexpr int kReferenceCodeIndex = 5;
// The attenuator setting sent for each group, in rising attenuation.
inline constexpr std::array<int, TPowerCodesOfFreq::kGroups> AttenuatorCodeTable{0, 4, 1, 5, 2, 6, 3, 7};

// The code c0..c2 window's DAC code for `level` dBm, from the window's
// three levels fitted by a parabola in linear amplitude; 0..4095.
int DacCodeFromLevels(int c0, int c1, int c2, double level0, double level1, double level2, double level);

// The attenuator setting and DAC code (0..4095) that give `level` dBm at
// `frequency` MHz; false, leaving both alone, with fewer than two rows.
bool PowerCodesForLevel(const TPowerCodes& table, double level, double frequency, int& attenuator, int& dacCode);

// The power table stream: a 36-byte header (date text, version 1,
// temperature, row count), the rows, and a CRC-32 of all before it.
inline constexpr int32_t kPowerStreamVersion = 1;
inline constexpr size_t kPowerStreamHeaderSize = 36;
inline constexpr size_t kPowerRowSize = 4 * TPowerCodesOfFreq::kValues;
inline constexpr size_t kPowerDateField = 20;

std::vector<uint8_t> EncodePowerStream(const TPowerCodes& table, const std::string& dateText, double temperature);

enum class PowerStreamStatus {
    NotVersion1, // no header of version 1: not even the time is taken
    Refused,     // version 1, but its size, CRC or values are wrong
    Accepted,
};

// Checks everything before it takes anything: `table` is filled only when
// the stream is accepted and left empty otherwise.
PowerStreamStatus DecodePowerStream(std::span<const uint8_t> stream, TPowerCodes& table);

} // namespace zl
