#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace zl {

// The demo instrument's 256 KiB non-volatile memory behind the memory
// requests (3 reads, 5 writes; the address is index << 16 | value). It is
// erased (all 0xFF) at start. Tests inject faults: a cell stuck at one
// value whatever is written, or a read that stops short at an address.
// Any thread.
class TEmulatedMemory {
public:
    static constexpr uint32_t kSize = 0x40000;
    static constexpr uint8_t kRequestRead = 3;
    static constexpr uint8_t kRequestWrite = 5;

    struct Fault {
        enum Kind { None, StuckByte, ShortRead } What = None;
        uint32_t Address = 0;
        uint8_t Value = 0; // what a stuck cell holds
    };

    TEmulatedMemory() : bytes_(kSize, 0xFF) {}

    // Whether the request is one of the memory's; then `ok` tells whether it
    // was served (an address outside the memory is not) and `transferred`
    // how many bytes moved.
    bool Serve(uint8_t request, uint32_t address, std::span<uint8_t> data, bool& ok, size_t& transferred);

    void SetFault(Fault fault);
    // Direct access for tests, as the memory holds it (no faults).
    std::vector<uint8_t> Peek(uint32_t address, size_t length) const;
    void Poke(uint32_t address, std::span<const uint8_t> data);

private:
    mutable std::mutex mutex_;
    std::vector<uint8_t> bytes_;
    Fault fault_;
};

} // namespace zl
