/*
 * Builds the calibration image for the instrument's memory and takes one apart again.
 * BuildEepromImage joins header, factory stream and power stream and appends a CRC;
 * CheckEepromImage gets the bytes and their CRC separately and hands out the streams only after
 * size, CRC and bounds agree. The fields carry no tags, so DecodeImageHeader must read them in the
 * order they are written.
 */
#include "calibration/EepromImage.h"

#include "calibration/Crc32.h"
#include "platform/ByteCodec.h"

#include <algorithm>
#include <cmath>

namespace zl {

std::vector<uint8_t> BuildEepromImage(uint32_t serialNumber, const std::array<double, 4>& bandShifts,
                                      std::span<const uint8_t> factoryStream, std::span<const uint8_t> powerStream)
{
    std::vector<uint8_t> image;
    image.reserve(kImageHeaderSize + factoryStream.size() + powerStream.size() + 4);
    ByteWriter out(image);
    out.U8(kImageMarker);
    out.U32(serialNumber);
    for (double shift : bandShifts)
        out.F64(shift);
    const auto factoryLength = static_cast<uint32_t>(factoryStream.size());
    // A factory stream of 100 bytes occupies 0x1035 up to 0x1099, where the power stream then
    // starts.
    out.U32(kFactoryStreamAddress);
    out.U32(factoryLength);
    out.U32(kFactoryStreamAddress + factoryLength);
    out.U32(static_cast<uint32_t>(powerStream.size()));
    out.Raw(factoryStream);
    out.Raw(powerStream);
    out.U32(Crc32(image));
    return image;
}

bool TImageHeader::BandShiftsUsable() const
{
    return std::all_of(BandShifts.begin(), BandShifts.end(),
                       [](double shift) { return std::isfinite(shift) && std::abs(shift) <= kMaxBandShift; });
}

TImageHeader DecodeImageHeader(std::span<const uint8_t, kImageHeaderSize> bytes)
{
    ByteReader in(bytes);
    TImageHeader h;
    h.Marker = in.U8();
    h.SerialNumber = in.U32();
    for (double& shift : h.BandShifts)
        shift = in.F64();
    h.FactoryAddress = in.U32();
    h.FactoryLength = in.U32();
    h.PowerAddress = in.U32();
    h.PowerLength = in.U32();
    return h;
}

std::optional<TImageStreams> CheckEepromImage(std::span<const uint8_t> bytes, uint32_t storedCrc)
{
    // The size is tested first because first<kImageHeaderSize>() below needs that many bytes.
    if (bytes.size() < kImageHeaderSize || Crc32(bytes) != storedCrc)
        return std::nullopt;
    TImageStreams s;
    s.Header = DecodeImageHeader(bytes.first<kImageHeaderSize>());
    const TImageHeader& h = s.Header;
    // End() is a memory address, not an offset: 200 bytes read must go with an end of 0x10C8.
    if (h.End() != kImageAddress + uint64_t{bytes.size()})
        return std::nullopt;
    // The streams may lie anywhere in the bytes read, never outside them.
    const auto inside = [&](uint32_t address, uint32_t length) {
        // The sum is made in 64 bits, as a large address plus length could wrap in 32 and seem to
        // fit.
        return address >= kImageAddress && uint64_t{address} + length <= h.End();
    };
    if (!inside(h.FactoryAddress, h.FactoryLength) || !inside(h.PowerAddress, h.PowerLength))
        return std::nullopt;
    // Both spans point into the caller's bytes, which must outlive the result.
    s.Factory = bytes.subspan(h.FactoryAddress - kImageAddress, h.FactoryLength);
    s.Power = bytes.subspan(h.PowerAddress - kImageAddress, h.PowerLength);
    return s;
}

} // namespace zl
