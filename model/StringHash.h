#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zl {

// Hash of the INI store's lookup tables. The tables themselves use a keyed
// mix with a key drawn once per process: HashOf (rotate left by 2, XOR)
// repeats every 16 bytes, so names a file can carry would all collide and
// make a section's table quadratic to build.
struct TStringHash {
    size_t operator()(const std::string& key) const noexcept { return Keyed(key); }
    static uint64_t Keyed(std::string_view key) noexcept;
    static uint32_t HashOf(std::string_view key) noexcept
    {
        uint32_t h = 0;
        for (unsigned char c : key)
            h = ((h << 2) | (h >> 30)) ^ c;
        return h;
    }
};

} // namespace zl
