#pragma once

#include <zlib.h>

#include <cstdint>
#include <span>

namespace zl {

// The CRC-32 (zlib's) that seals the calibration and power streams and the
// instrument's memory image.
inline uint32_t Crc32(std::span<const uint8_t> bytes)
{
    return static_cast<uint32_t>(crc32_z(0, bytes.data(), bytes.size()));
}

} // namespace zl
