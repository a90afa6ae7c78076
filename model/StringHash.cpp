/*
 * Hashes a string to 64 bits under a key drawn on first use, so values differ between runs and
 * must not be stored. Whole 8-byte words are absorbed first, then a last word with the remaining
 * bytes and the length, then three closing rounds mix the state.
 */
#include "model/StringHash.h"

#include <array>
#include <cstring>
#include <random>

namespace zl {

namespace {

// `b` must stay within 1..63, since a shift by 64 is undefined.
uint64_t Rotl(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

struct TSipState {
    uint64_t v0, v1, v2, v3;
    void Round()
    {
        v0 += v1; v1 = Rotl(v1, 13); v1 ^= v0; v0 = Rotl(v0, 32);
        v2 += v3; v3 = Rotl(v3, 16); v3 ^= v2;
        v0 += v3; v3 = Rotl(v3, 21); v3 ^= v0;
        v2 += v1; v1 = Rotl(v1, 17); v1 ^= v2; v2 = Rotl(v2, 32);
    }
    void Absorb(uint64_t m)
    {
        v3 ^= m;
        Round();
        v0 ^= m;
    }
};

std::array<uint64_t, 2> DrawKey()
{
    std::random_device device;
    std::array<uint64_t, 2> key{};
    // The device gives 32 bits a call, so each word takes two.
    for (uint64_t& k : key)
        k = (static_cast<uint64_t>(device()) << 32) ^ device();
    return key;
}

} // namespace

// SipHash-1-3: keyed, so no set of names collides on every run.
uint64_t TStringHash::Keyed(std::string_view key) noexcept
{
    static const std::array<uint64_t, 2> k = DrawKey();
    TSipState s{k[0] ^ 0x736f6d6570736575ULL, k[1] ^ 0x646f72616e646f6dULL, k[0] ^ 0x6c7967656e657261ULL,
                k[1] ^ 0x7465646279746573ULL};
    const size_t whole = key.size() & ~size_t{7};
    for (size_t i = 0; i < whole; i += 8) {
        uint64_t m;
        std::memcpy(&m, key.data() + i, 8);
        s.Absorb(m);
    }
    // An 11-byte key leaves 3 bytes in bits 0..23 and puts 11 in bits 56..63.
    uint64_t last = static_cast<uint64_t>(key.size()) << 56;
    for (size_t i = whole; i < key.size(); ++i)
        last |= static_cast<uint64_t>(static_cast<unsigned char>(key[i])) << (8 * (i - whole));
    s.Absorb(last);
    s.v2 ^= 0xff;
    s.Round();
    s.Round();
    s.Round();
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

} // namespace zl
