/*
 * Answers memory requests from a byte array with at most one injected fault active. Requests and
 * the direct accessors share one mutex, so each sees whole operations only. A stuck cell is forced
 * when the fault is set and again after each served write, so reads need no check for it.
 */
#include "acquisition/EmulatedMemory.h"

#include <algorithm>

namespace zl {

bool TEmulatedMemory::Serve(uint8_t request, uint32_t address, std::span<uint8_t> data, bool& ok,
                            size_t& transferred)
{
    transferred = 0;
    if (request != kRequestRead && request != kRequestWrite)
        return false;
    std::lock_guard lock(mutex_);
    // Testing the address first keeps the subtraction from wrapping. At 0x3FFFF one byte fits; two
    // are refused whole, with nothing moved.
    ok = address <= kSize && data.size() <= kSize - address;
    if (!ok)
        return true;
    const auto at = bytes_.begin() + address;
    if (request == kRequestWrite) {
        std::copy(data.begin(), data.end(), at);
        if (fault_.What == Fault::StuckByte && fault_.Address < kSize)
            bytes_[fault_.Address] = fault_.Value;
        transferred = data.size();
        return true;
    }
    size_t length = data.size();
    // The read still succeeds: 16 bytes from 0x100 with the fault at 0x104 move 4.
    if (fault_.What == Fault::ShortRead && fault_.Address >= address && fault_.Address < address + length)
        length = fault_.Address - address;
    std::copy_n(at, length, data.begin());
    transferred = length;
    return true;
}

void TEmulatedMemory::SetFault(Fault fault)
{
    std::lock_guard lock(mutex_);
    fault_ = fault;
    if (fault.What == Fault::StuckByte && fault.Address < kSize)
        bytes_[fault.Address] = fault.Value;
}

std::vector<uint8_t> TEmulatedMemory::Peek(uint32_t address, size_t length) const
{
    std::lock_guard lock(mutex_);
    const size_t from = std::min<size_t>(address, kSize);
    const size_t to = std::min<size_t>(from + length, kSize);
    return {bytes_.begin() + static_cast<std::ptrdiff_t>(from), bytes_.begin() + static_cast<std::ptrdiff_t>(to)};
}

void TEmulatedMemory::Poke(uint32_t address, std::span<const uint8_t> data)
{
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < data.size() && address + i < kSize; ++i)
        bytes_[address + i] = data[i];
}

} // namespace zl
