/*
 * Turns a measured power table into instrument settings and converts the table to and from its
 * byte stream. For a wanted level and frequency it picks the attenuator group and a window of
 * three DAC codes from the row above the frequency, solves for the code in that row and the one
 * below, and interpolates between the two. The stream functions mirror each other: the decoder
 * reads the fields in the order the encoder writes them and hands over rows only after the size,
 * checksum and values have passed.
 */
#include "calibration/PowerTable.h"

#include "calibration/Crc32.h"
#include "platform/ByteCodec.h"
#include "platform/Saturate.h"

#include <algorithm>
#include <cmath>

namespace zl {

namespace {

constexpr int kMaxDacCode = 4095;
// A level error no group or code beats: group 0 and code index 1 stand.
constexpr double kNoMatch = 100.0;

// Level in dB to a linear voltage ratio: 20 gives 10, 0 gives 1 and -20 gives 0.1.
double Amplitude(double level) { return std::pow(10.0, level / 20.0); }

// Saturated before it is clamped, because converting an out-of-range double straight to int is
// undefined in C++.
int ClampCode(double code) { return std::clamp(SaturateToInt(code), 0, kMaxDacCode); }

int CodeAtRow(const TPowerCodesOfFreq& row, int group, int k, double level)
{
    // k must lie in 1..kCodes - 2, as the codes and levels on both sides of it are read.
    const auto c = [](int index) { return DacCodeTable[static_cast<size_t>(index)]; };
    return DacCodeFromLevels(c(k - 1), c(k), c(k + 1), row.Level(group, k - 1), row.Level(group, k),
                             row.Level(group, k + 1), level);
}

} // namespace

int DacCodeFromLevels(int c0, int c1, int c2, double level0, double level1, double level2, double level)
{
    const double a0 = Amplitude(level0);
    const double y1 = Amplitude(level1) - a0;
    const double y2 = Amplitude(level2) - a0;
    const double yP = Amplitude(level) - a0;
    const double x1 = c1 - c0;
    const double x2 = c2 - c0;
    // Three equal levels say nothing about the slope.
    if (y2 == 0.0 || x1 == 0.0 || x2 == 0.0 || x2 == x1)
        return ClampCode(c1);
    // Fits y = A x^2 + B x with the origin at c0 and its amplitude. For x1 = 100, x2 = 200 and
    // amplitudes 1, 2, 4, slope is 0.015, A is 0.00005 and B is 0.005; amplitude 2 then gives x =
    // 100, the middle code.
    const double slope = y2 / x2;
    const double A = (slope - y1 / x1) / (x2 - x1);
    const double B = slope - A * x2;
    double x = yP / slope;
    // Collinear levels (the curvature is lost in rounding over the window)
    // take the straight line through the outer points.
    if (std::abs(A) * x2 * x2 > 1e-9 * std::abs(y2)) {
        // Negative when the wanted level lies beyond the parabola's vertex, where no code reaches
        // it; the straight-line x then stands.
        const double D = B * B + 4.0 * A * yP;
        if (D >= 0.0)
            x = (std::sqrt(D) - B) / (2.0 * A);
    }
    return ClampCode(std::trunc(c0 + x));
}

bool PowerCodesForLevel(const TPowerCodes& table, double level, double frequency, int& attenuator, int& dacCode)
{
    const size_t n = table.size();
    if (n < 2)
        return false;
    // Finds the first row above the frequency. Below the first row this gives the first pair and
    // above the last row the last pair, so the code is extrapolated there.
    size_t i = n - 1;
    for (size_t j = 1; j + 1 < n; ++j)
        if (table[j].Frequency() > frequency) {
            i = j;
            break;
        }
    const TPowerCodesOfFreq& upper = table[i];
    const TPowerCodesOfFreq& lower = table[i - 1];

    int group = 0;
    double best = kNoMatch;
    for (int g = 0; g < TPowerCodesOfFreq::kGroups; ++g)
        if (const double error = std::abs(upper.Level(g, kReferenceCodeIndex) - level); error < best) {
            best = error;
            group = g;
        }
    int k = 1;
    best = kNoMatch;
    // The first and last codes are left out so that the window k - 1..k + 1 stays inside the row.
    for (int c = 1; c + 1 < TPowerCodesOfFreq::kCodes; ++c)
        if (const double error = std::abs(upper.Level(group, c) - level); error < best) {
            best = error;
            k = c;
        }

    const double codeUpper = CodeAtRow(upper, group, k, level);
    // Uses the group and window chosen from the upper row, since codes of different groups could
    // not be interpolated.
    const double codeLower = CodeAtRow(lower, group, k, level);
    const double span = static_cast<double>(upper.Frequency()) - lower.Frequency();
    double code = codeUpper;
    // With code 800 at 100 MHz and 840 at 200 MHz, 125 MHz gives 0.25 * 40 + 800 = 810. Two rows
    // of equal frequency would divide by zero, so the upper row's code is used.
    if (span != 0.0)
        code = (frequency - lower.Frequency()) / span * (codeUpper - codeLower) + codeLower;
    // The record keeps 12 bits: an extrapolated -3 would go out near full output.
    dacCode = ClampCode(std::trunc(code));
    attenuator = AttenuatorCodeTable[static_cast<size_t>(group)];
    return true;
}

std::vector<uint8_t> EncodePowerStream(const TPowerCodes& table, const std::string& dateText, double temperature)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(kPowerStreamHeaderSize + kPowerRowSize * table.size() + 4);
    ByteWriter out(bytes);
    // Cut to 19 bytes, so the 20-byte field ends in at least one zero.
    const size_t textLength = std::min(dateText.size(), kPowerDateField - 1);
    out.Raw({reinterpret_cast<const uint8_t*>(dateText.data()), textLength});
    out.Zeros(kPowerDateField - textLength);
    out.I32(kPowerStreamVersion);
    out.F64(temperature);
    out.I32(static_cast<int32_t>(table.size()));
    for (const TPowerCodesOfFreq& row : table)
        for (float v : row.Values)
            out.F32(v);
    // The checksum is computed before its own four bytes are appended, so it covers the header and
    // rows only.
    out.U32(Crc32(bytes));
    return bytes;
}

PowerStreamStatus DecodePowerStream(std::span<const uint8_t> stream, TPowerCodes& table)
{
    table.clear();
    if (stream.size() < kPowerStreamHeaderSize)
        return PowerStreamStatus::NotVersion1;
    ByteReader in(stream);
    in.Skip(kPowerDateField);
    if (in.I32() != kPowerStreamVersion)
        return PowerStreamStatus::NotVersion1;
    in.F64();
    const int32_t n = in.I32();
    // 64-bit sizes: a huge count must not wrap into a plausible one.
    if (n < 0 || kPowerStreamHeaderSize + 4 + kPowerRowSize * static_cast<uint64_t>(n) != stream.size())
        return PowerStreamStatus::Refused;
    // Cannot wrap below zero: the size check guarantees at least 40 bytes. A stream of exactly 40
    // holds no rows and can still be accepted.
    const size_t crcAt = stream.size() - 4;
    ByteReader crc(stream.subspan(crcAt));
    if (crc.U32() != Crc32(stream.first(crcAt)))
        return PowerStreamStatus::Refused;
    TPowerCodes rows(static_cast<size_t>(n));
    for (TPowerCodesOfFreq& row : rows)
        for (float& v : row.Values) {
            v = in.F32();
            if (!std::isfinite(v))
                return PowerStreamStatus::Refused;
        }
    // Reached only when every value was finite; an earlier return leaves the caller's table empty.
    table = std::move(rows);
    return PowerStreamStatus::Accepted;
}

} // namespace zl
