/*
 * Keeps text lines in a vector and finds them through two hash tables that are filled only when a
 * lookup needs them. Add updates whichever table is valid, while Delete, Clear and
 * SetCaseSensitive drop both valid flags, so the next IndexOf or IndexOfName rebuilds its own
 * table. Stored and sought text is folded by the same case rule. The const lookups write the
 * mutable tables, so threads sharing a list need a lock even to search it.
 */
#include "model/HashedStringList.h"

#include <array>
#include <cstring>
#include <random>

namespace zl {

namespace {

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
    for (uint64_t& k : key)
        k = (static_cast<uint64_t>(device()) << 32) ^ device();
    return key;
}

} // namespace

// SipHash-1-3: keyed, so no set of names collides on every run.
uint64_t TStringHash::Keyed(std::string_view key) noexcept
{
    // Drawn on the first call and then fixed, since a table finds its entries only while equal
    // text keeps its hash.
    static const std::array<uint64_t, 2> k = DrawKey();
    TSipState s{k[0] ^ 0x736f6d6570736575ULL, k[1] ^ 0x646f72616e646f6dULL, k[0] ^ 0x6c7967656e657261ULL,
                k[1] ^ 0x7465646279746573ULL};
    const size_t whole = key.size() & ~size_t{7};
    for (size_t i = 0; i < whole; i += 8) {
        uint64_t m;
        std::memcpy(&m, key.data() + i, 8);
        s.Absorb(m);
    }
    // The length, modulo 256, fills the top byte above at most seven tail bytes: 13 bytes give one
    // whole word, then bytes 8 to 12 here. Texts differing only by trailing zero bytes thus still
    // feed in different words.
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

std::string THashedStringList::Key(std::string_view text) const
{
    std::string key(text);
    // Folds ASCII letters only; UTF-8 bytes of other alphabets pass unchanged, so Cyrillic names
    // still differ by case.
    if (!caseSensitive_)
        for (char& c : key)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
    return key;
}

// The name is a view into the line and lives no longer than it; "=x" gives an empty name and true.
bool THashedStringList::NameOf(std::string_view line, std::string_view& name)
{
    size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return false;
    name = line.substr(0, eq);
    return true;
}

void THashedStringList::Add(std::string line)
{
    int index = static_cast<int>(lines_.size());
    if (lineTableValid_)
        lineTable_[Key(line)] = index;
    if (nameTableValid_) {
        std::string_view name;
        if (NameOf(line, name))
            nameTable_[Key(name)] = index;
    }
    // Moved last, because the keys above are still made from the line.
    lines_.push_back(std::move(line));
}

void THashedStringList::Delete(size_t index)
{
    if (index >= lines_.size())
        return;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index));
    // Lines after the erased one moved down by one, so stored indexes no longer fit.
    lineTableValid_ = nameTableValid_ = false;
}

void THashedStringList::Clear()
{
    lines_.clear();
    lineTable_.clear();
    nameTable_.clear();
    lineTableValid_ = nameTableValid_ = false;
}

void THashedStringList::SetCaseSensitive(bool on)
{
    if (on == caseSensitive_)
        return;
    caseSensitive_ = on;
    lineTableValid_ = nameTableValid_ = false;
}

void THashedStringList::BuildLines() const
{
    lineTable_.clear();
    lineTable_.reserve(lines_.size());
    for (size_t i = 0; i < lines_.size(); ++i)
        lineTable_[Key(lines_[i])] = static_cast<int>(i);
    lineTableValid_ = true;
}

void THashedStringList::BuildNames() const
{
    nameTable_.clear();
    nameTable_.reserve(lines_.size());
    for (size_t i = 0; i < lines_.size(); ++i) {
        std::string_view name;
        if (NameOf(lines_[i], name))
            nameTable_[Key(name)] = static_cast<int>(i);
    }
    nameTableValid_ = true;
}

int THashedStringList::IndexOf(const std::string& line) const
{
    if (!lineTableValid_)
        BuildLines();
    auto it = lineTable_.find(caseSensitive_ ? line : Key(line));
    return it == lineTable_.end() ? -1 : it->second;
}

int THashedStringList::IndexOfName(const std::string& name) const
{
    if (!nameTableValid_)
        BuildNames();
    auto it = nameTable_.find(caseSensitive_ ? name : Key(name));
    return it == nameTable_.end() ? -1 : it->second;
}

} // namespace zl
