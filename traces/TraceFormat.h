#pragma once

#include <array>
#include <cstdint>

namespace zl {

// The sixteen display formats of a trace, by code.
enum TraceFormatCode : uint8_t {
    kFormatLogMag = 0,
    kFormatPhase = 1,
    kFormatExpandPhase = 2,
    kFormatGroupDelay = 3,
    kFormatSwr = 4,
    kFormatReal = 5,
    kFormatImag = 6,
    kFormatLinMag = 7,
    kFormatSmithLin = 8,
    kFormatSmithLog = 9,
    kFormatSmithReIm = 10,
    kFormatSmithRX = 11,
    kFormatSmithGB = 12,
    kFormatPolarLin = 13,
    kFormatPolarLog = 14,
    kFormatPolarReIm = 15,
};

constexpr int kFormatCount = 16;

inline bool IsFormatCode(int format) { return format >= 0 && format < kFormatCount; }
// Smith and polar formats keep the complex value; all others a real one.
inline bool IsComplexFormat(int format) { return format >= kFormatSmithLin && format <= kFormatPolarReIm; }

// The SCPI keyword and the English and Russian names of a format.
struct TFormatTexts {
    const char* Keyword;
    const char* English;
    const char* Russian;
};

extern const std::array<TFormatTexts, kFormatCount> FormatTexts;

// The order in which keywords are tried ("POL" last, after the longer
// polar keywords), and the order of the formats in pick lists.
extern const std::array<uint8_t, kFormatCount> FormatKeywordOrder;
extern const std::array<uint8_t, kFormatCount> FormatListOrder;

} // namespace zl
