#pragma once

#include <cstdint>

namespace zl {

// The standards as the calibrator indexes them (unlike a kit's own order
// Short, Open, Load, Thru).
namespace CalStdType {
constexpr int Thru = 0;
constexpr int Short = 1;
constexpr int Open = 2;
constexpr int Load = 3;
constexpr int Count = 4;
} // namespace CalStdType

// The calibration method of a port.
namespace CalMethod {
constexpr uint8_t None = 0;
constexpr uint8_t RespT = 1;   // transmission response (Thru)
constexpr uint8_t RespO = 2;   // reflection response (Open, Load optional)
constexpr uint8_t RespS = 3;   // reflection response (Short, Load optional)
constexpr uint8_t Solt1 = 4;   // full one-port
constexpr uint8_t OnePath = 5; // full one-port plus source-match corrected transmission
constexpr uint8_t Count = 6;
} // namespace CalMethod

constexpr int kCalPorts = 2;

} // namespace zl
