#pragma once

#include "platform/LargeBuffer.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zl {

// A lookup table from names to ids, one id per distinct name: the one added
// last. It holds each id with 32 bits of its name's hash and asks the
// caller for a name only where those agree, so it costs a few bytes per
// name however long the names are. Open addressing at most 80 % full,
// hashed with TStringHash; names that ignore case are compared and hashed
// with a to z upper-cased.
class TNameIndex {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    // At most how many distinct names a list holds, told by the lengths of
    // its names: there are no more names of a length than byte strings of
    // it. A table sized by this never grows while it is built, and a list
    // that repeats its short names gets a small one.
    class DistinctBound {
    public:
        void Add(size_t length) { ++(length < kCapped ? counts_[length] : longer_); }
        size_t Bound() const;

    private:
        // 256^4 is past any count a store can hold.
        static constexpr size_t kCapped = 4;
        size_t counts_[kCapped] = {};
        size_t longer_ = 0;
    };

    // Empty, with room for `names` before it grows.
    void Reset(size_t names, bool caseSensitive);
    void Clear();
    bool Built() const { return !slots_.empty(); }
    // Distinct names held.
    size_t Count() const { return count_; }

    // `nameOf(id)` is the name of an id already in the table.
    template <typename NameOf>
    void Add(uint32_t id, std::string_view name, const NameOf& nameOf);
    // Empty with room for `bound` names, then what `each(add)` hands to
    // add(id, name) added in order: with a bound that holds, one table is
    // made and never grown. A few names at a time, each one's place fetched
    // before it is needed: a large table is a cache miss per name.
    template <typename Each, typename NameOf>
    void Build(size_t bound, bool caseSensitive, const Each& each, const NameOf& nameOf);
    template <typename NameOf>
    uint32_t Find(std::string_view name, const NameOf& nameOf) const;

    static bool SameName(std::string_view a, std::string_view b, bool caseSensitive);

private:
    static constexpr uint64_t kEmpty = UINT64_MAX;
    // The hash's upper half: it places an entry and tells names apart.
    uint32_t Tag(std::string_view name) const;
    // Where a tag's search starts: the table need not be a power of two,
    // so it can be sized to what it will hold.
    size_t Home(uint32_t tag) const { return static_cast<size_t>((uint64_t{tag} * slots_.size()) >> 32); }
    size_t Next(size_t i) const { return i + 1 == slots_.size() ? 0 : i + 1; }
    bool Full() const { return (count_ + 1) * 5 > slots_.size() * 4; }
    void Grow();
    template <typename NameOf>
    void Insert(uint64_t entry, std::string_view name, const NameOf& nameOf);

    LargeArray<uint64_t> slots_; // tag << 32 | id
    size_t count_ = 0;
    bool caseSensitive_ = true;
};

template <typename NameOf>
void TNameIndex::Insert(uint64_t entry, std::string_view name, const NameOf& nameOf)
{
    const auto tag = static_cast<uint32_t>(entry >> 32);
    for (size_t i = Home(tag);; i = Next(i)) {
        const uint64_t slot = slots_[i];
        if (slot == kEmpty) {
            slots_[i] = entry;
            ++count_;
            return;
        }
        if (slot >> 32 == tag && SameName(nameOf(static_cast<uint32_t>(slot)), name, caseSensitive_)) {
            slots_[i] = entry;
            return;
        }
    }
}

template <typename NameOf>
void TNameIndex::Add(uint32_t id, std::string_view name, const NameOf& nameOf)
{
    if (Full())
        Grow();
    Insert(uint64_t{Tag(name)} << 32 | id, name, nameOf);
}

template <typename Each, typename NameOf>
void TNameIndex::Build(size_t bound, bool caseSensitive, const Each& each, const NameOf& nameOf)
{
    Reset(bound, caseSensitive);
    constexpr size_t kBatch = 16;
    uint64_t entries[kBatch];
    std::string_view names[kBatch];
    size_t pending = 0;
    auto insertPending = [&] {
        for (size_t i = 0; i < pending; ++i) {
            if (Full())
                Grow();
            Insert(entries[i], names[i], nameOf);
        }
        pending = 0;
    };
    each([&](uint32_t id, std::string_view name) {
        const uint32_t tag = Tag(name);
        __builtin_prefetch(&slots_[Home(tag)]);
        entries[pending] = uint64_t{tag} << 32 | id;
        names[pending++] = name;
        if (pending == kBatch)
            insertPending();
    });
    insertPending();
}

template <typename NameOf>
uint32_t TNameIndex::Find(std::string_view name, const NameOf& nameOf) const
{
    if (slots_.empty())
        return kNone;
    const uint32_t tag = Tag(name);
    for (size_t i = Home(tag);; i = Next(i)) {
        const uint64_t slot = slots_[i];
        if (slot == kEmpty)
            return kNone;
        if (slot >> 32 == tag && SameName(nameOf(static_cast<uint32_t>(slot)), name, caseSensitive_))
            return static_cast<uint32_t>(slot);
    }
}

} // namespace zl
