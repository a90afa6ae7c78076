/*
 * Sizes, hashes and enlarges the open-addressed table behind the name lookup. Reset fixes the case
 * rule before any name is hashed, since Tag and SameName must follow the same rule for equal names
 * to meet.
 */
#include "model/NameIndex.h"

#include "model/StringHash.h"

#include <algorithm>
#include <string>

namespace zl {

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

} // namespace

size_t TNameIndex::DistinctBound::Bound() const
{
    size_t bound = longer_;
    size_t ofLength = 1;
    for (size_t count : counts_) {
        // With 3 empty names and 300 of one byte this adds min(3, 1) + min(300, 256) = 257.
        bound += std::min(count, ofLength);
        ofLength *= 256;
    }
    return bound;
}

void TNameIndex::Reset(size_t names, bool caseSensitive)
{
    // A quarter more slots, rounded up, keeps within the 80 % limit: 100 names get 125 slots, and
    // the 100th still fits without growing.
    slots_.assign(std::max<size_t>(names + (names + 3) / 4, 8), kEmpty);
    count_ = 0;
    caseSensitive_ = caseSensitive;
}

void TNameIndex::Clear()
{
    slots_.clear();
    count_ = 0;
}

void TNameIndex::Grow()
{
    LargeArray<uint64_t> held;
    held.assign(std::max<size_t>(slots_.size() * 2, 8), kEmpty);
    std::swap(held, slots_);
    for (uint64_t slot : held) {
        if (slot == kEmpty)
            continue;
        // Home depends on the table size, so each entry is placed anew; the names held are
        // distinct, so no comparison is needed.
        size_t i = Home(static_cast<uint32_t>(slot >> 32));
        while (slots_[i] != kEmpty)
            i = Next(i);
        slots_[i] = slot;
    }
}

bool TNameIndex::SameName(std::string_view a, std::string_view b, bool caseSensitive)
{
    if (caseSensitive)
        return a == b;
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Upper(x) == Upper(y); });
}

uint32_t TNameIndex::Tag(std::string_view name) const
{
    if (caseSensitive_)
        return static_cast<uint32_t>(TStringHash::Keyed(name) >> 32);
    std::string upper(name);
    std::transform(upper.begin(), upper.end(), upper.begin(), Upper);
    return static_cast<uint32_t>(TStringHash::Keyed(upper) >> 32);
}

} // namespace zl
