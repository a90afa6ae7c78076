#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zl {

// The calibration image in the instrument's memory from 0x1000: a 53-byte
// header (marker, serial number, the synthesizer's four band shifts, the
// address and length of the factory calibration stream and of the power
// table stream), both streams, and a CRC-32 over all of it. The program
// writes the streams right after the header; it reads them where the
// fields say.
inline constexpr uint32_t kImageAddress = 0x1000;
inline constexpr uint32_t kImageHeaderSize = 53;
inline constexpr uint32_t kFactoryStreamAddress = kImageAddress + kImageHeaderSize; // 0x1035
inline constexpr uint32_t kDeviceMemoryEnd = 0x40000;
inline constexpr size_t kMaxImageSize = kDeviceMemoryEnd - kImageAddress; // 258048
inline constexpr uint32_t kMemoryBlockSize = 4096;
inline constexpr uint8_t kImageMarker = 0x55;
// The loops a band shift moves tune over less than 1 GHz: a shift (MHz)
// beyond this can only come from a damaged header.
inline constexpr double kMaxBandShift = 1000;

struct TImageHeader {
    uint8_t Marker = kImageMarker;
    uint32_t SerialNumber = 0;
    // SignalShift1, SignalShift2, HeterShift1, HeterShift2 (MHz).
    std::array<double, 4> BandShifts{};
    uint32_t FactoryAddress = kFactoryStreamAddress;
    uint32_t FactoryLength = 0;
    uint32_t PowerAddress = 0;
    uint32_t PowerLength = 0;

    // The header is taken for an image when either its marker or its
    // factory address is right.
    bool Recognised() const { return Marker == kImageMarker || FactoryAddress == kFactoryStreamAddress; }
    // All four shifts finite and within kMaxBandShift of 0.
    bool BandShiftsUsable() const;
    // Where the image's CRC lies (64-bit: the fields come from outside).
    uint64_t End() const { return uint64_t{PowerAddress} + PowerLength; }
};

// The whole image with its CRC; the header's addresses and lengths follow
// from the streams.
std::vector<uint8_t> BuildEepromImage(uint32_t serialNumber, const std::array<double, 4>& bandShifts,
                                      std::span<const uint8_t> factoryStream, std::span<const uint8_t> powerStream);

TImageHeader DecodeImageHeader(std::span<const uint8_t, kImageHeaderSize> bytes);

// The image read from 0x1000 up to the header's end, and the 4 bytes
// stored there. Nothing in it may be used unless this holds: the CRC
// matches and both streams lie inside the bytes, wherever the header's
// fields put them; the streams' own checks then decide their contents.
struct TImageStreams {
    TImageHeader Header;
    std::span<const uint8_t> Factory;
    std::span<const uint8_t> Power;
};
std::optional<TImageStreams> CheckEepromImage(std::span<const uint8_t> bytes, uint32_t storedCrc);

} // namespace zl
