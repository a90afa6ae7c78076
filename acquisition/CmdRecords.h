#pragma once

#include "acquisition/SynthSetting.h"
#include "model/Complex.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// The 32-byte records exchanged with the analyzer: commands on the OUT pipe,
// one reply per command on the IN pipe. Little-endian; undefined bytes are 0.
namespace zl {

inline constexpr size_t kRecordSize = 32;
using TRecordBytes = std::array<uint8_t, kRecordSize>;

// First fields that are codes rather than point indices.
namespace CmdCode {
inline constexpr uint16_t EndOfPass = 0xFFFF;   // closing record and its reply
inline constexpr uint16_t StartUp = 0xFFFE;
inline constexpr uint16_t PllControl = 0xFFFD;
inline constexpr uint16_t Timing = 0xFFFC;
inline constexpr uint16_t Resync = 0xFFFB;      // marker and its echo
inline constexpr uint16_t Recheck = 0xFFFA;
inline constexpr uint16_t Temperature = 0xFFF4;
inline constexpr uint16_t Arm = 0xFFF3;
} // namespace CmdCode

struct TCmdRequest {
    TRecordBytes Bytes{};
    uint16_t Code() const { return static_cast<uint16_t>(Bytes[0] | Bytes[1] << 8); }
    bool operator==(const TCmdRequest&) const = default;
};

struct TCmdReply {
    TRecordBytes Bytes{};
    uint16_t Code() const { return static_cast<uint16_t>(Bytes[0] | Bytes[1] << 8); }
    // The second 16-bit field (the sequence number of a resync echo).
    uint16_t Word1() const { return static_cast<uint16_t>(Bytes[2] | Bytes[3] << 8); }
    bool operator==(const TCmdReply&) const = default;
};

using TCmdList = std::vector<TCmdRequest>;

// One PLL as 6 bytes: INT low byte; div*2 with INT bit 8; FRAC; MOD. R is not sent.
std::array<uint8_t, 6> PackSynthWord(int32_t div, int32_t intPart, int32_t frac, int32_t mod, int32_t r);

// The signal setting sent while the RF output is off: both loops at the same
// frequency, so nothing comes out.
TSynthSetting RFOffSignalSetting();

// m x 10^e Hz as e << 8 | m (10 Hz -> 0x000A, 30 kHz -> 0x031E). Below 10 Hz
// counts as 10 Hz.
uint16_t IFBandwidthCode(int32_t hz);
// Inverse of the code: m x 10^e Hz.
double IFBandwidthFromCode(uint16_t code);

// A record that carries nothing beyond its code.
TCmdRequest MakeCommand(uint16_t code);
TCmdRequest MakeResyncMarker(uint16_t sequence);
TCmdRequest MakePllControlRecord(const std::array<uint16_t, 4>& words);
TCmdRequest MakeTimingRecord(uint16_t delaySteps, uint16_t ifCode, uint16_t attenuatorCode);
// A point record (index) or the closing record (CmdCode::EndOfPass).
TCmdRequest MakePointRecord(uint16_t index, const TSynthSetting& signal, const TSynthSetting& heterodyne,
                            uint16_t dacCode);

TCmdReply MakeReply(uint16_t code);
TCmdReply MakeResyncEcho(uint16_t sequence);
TCmdReply MakePointReply(uint16_t index, const std::array<TComplex, 3>& values);
// Temperature in quarter degrees as the instrument counts it (10 bits).
TCmdReply MakeTemperatureReply(int quarterDegrees);

// Degrees Celsius of a temperature reply.
double DecodeTemperature(const TCmdReply& reply);
// The three receiver values of a point reply, widened to double.
std::array<TComplex, 3> DecodeReceiverValues(const TCmdReply& reply);

TCmdRequest RequestFromBytes(std::span<const uint8_t> bytes);
TCmdReply ReplyFromBytes(std::span<const uint8_t> bytes);

} // namespace zl
