/*
 * Checks that large storage keeps its contents as it grows, shrinks, is copied, moved and
 * assigned. The byte test compares the buffer with a pattern computed from the index alone, while
 * the array test uses squares, whose values tell which element stands where.
 */
#include "platform/LargeBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace zl {
namespace {

// The pattern repeats every 251 bytes, so a 4096-byte page put in the wrong place shows: 4096 %
// 251 is 80, not 0.
char PatternAt(size_t i) { return static_cast<char>(i * 31 % 251); }

bool HoldsPattern(const LargeBuffer& buffer, size_t size)
{
    // Built once and shared by the calls; size must stay within its 40 MiB. The growing test ends
    // at 10761629 bytes.
    static const std::string pattern = [] {
        std::string text(size_t{40} << 20, '\0');
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = PatternAt(i);
        return text;
    }();
    return buffer.size() == size && std::memcmp(buffer.data(), pattern.data(), size) == 0;
}

// From a few bytes on the heap to a mapping of its own that grows by moving
// its pages: nothing written is lost on the way, in a copy or a move.
TEST(LargeBufferTest, GrowingKeepsEveryByteFromAFewBytesToTensOfMegabytes)
{
    LargeBuffer buffer;
    size_t size = 0;
    for (size_t step = 1; size < (16u << 20); step = step * 3 + 7) {
        buffer.resize(size + step);
        for (size_t i = size; i < size + step; ++i)
            buffer.data()[i] = PatternAt(i);
        size += step;
        ASSERT_TRUE(HoldsPattern(buffer, size)) << size;
    }
    LargeBuffer copy(buffer);
    EXPECT_TRUE(HoldsPattern(copy, size));
    LargeBuffer moved(std::move(copy));
    EXPECT_TRUE(HoldsPattern(moved, size));
    EXPECT_TRUE(copy.empty());
    buffer.resize(1000);
    EXPECT_TRUE(HoldsPattern(buffer, 1000));
    buffer = moved;
    EXPECT_TRUE(HoldsPattern(buffer, size));
    buffer.clear();
    EXPECT_TRUE(buffer.empty());
}

TEST(LargeBufferTest, AnArrayOfValuesGrowsErasesAndFills)
{
    LargeArray<uint64_t> values;
    for (uint64_t i = 0; i < 300000; ++i)
        values.push_back(i * i);
    values.erase(5);
    ASSERT_EQ(values.size(), 299999u);
    EXPECT_EQ(values[4], 16u);
    // With 25 erased, the element after it, 6 * 6, moves down to index 5.
    EXPECT_EQ(values[5], 36u);
    EXPECT_EQ(values.back(), uint64_t{299999} * 299999);
    values.assign(7, 9);
    EXPECT_EQ(values.size(), 7u);
    for (uint64_t v : values)
        EXPECT_EQ(v, 9u);
}

} // namespace
} // namespace zl
