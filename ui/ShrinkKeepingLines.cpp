#include "ui/ShrinkKeepingLines.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace zl {

namespace {

// The ground is told by the blocks this far around a block: wide enough
// that a line crossing the block stays a minority of it.
constexpr int kGroundReach = 2;

// Where each block of an axis starts in the source; the last entry is the
// source's end. A result larger than the source repeats source pixels.
std::vector<int> BlockStarts(int source, int result)
{
    std::vector<int> starts(static_cast<size_t>(result) + 1);
    for (int i = 0; i <= result; ++i)
        starts[static_cast<size_t>(i)] = static_cast<int>(int64_t{i} * source / result);
    return starts;
}

// The block [starts[i], starts[i + 1]), never empty.
int BlockEnd(const std::vector<int>& starts, int i)
{
    const size_t at = static_cast<size_t>(i);
    return std::max(starts[at + 1], starts[at] + 1);
}

// Sums of red, green, blue and the pixel count.
using Sums = std::array<int64_t, 4>;

int Channel(uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xffu); }

} // namespace

TBitmap ShrinkKeepingLines(const TBitmap& source, int width, int height)
{
    TBitmap result(width, height);
    if (source.Empty() || result.Empty())
        return result;
    const std::vector<int> xs = BlockStarts(source.width, width);
    const std::vector<int> ys = BlockStarts(source.height, height);

    // Summed blocks, as a table of running sums over the result's grid,
    // so that the ground around any block costs four look-ups.
    const size_t stride = static_cast<size_t>(width) + 1;
    std::vector<Sums> table(stride * (static_cast<size_t>(height) + 1), Sums{});
    for (int by = 0; by < height; ++by) {
        Sums row{};
        for (int bx = 0; bx < width; ++bx) {
            for (int y = ys[static_cast<size_t>(by)]; y < BlockEnd(ys, by); ++y)
                for (int x = xs[static_cast<size_t>(bx)]; x < BlockEnd(xs, bx); ++x) {
                    const uint32_t p = source.Pixel(x, y);
                    row[0] += Channel(p, 16);
                    row[1] += Channel(p, 8);
                    row[2] += Channel(p, 0);
                    ++row[3];
                }
            Sums& cell = table[(static_cast<size_t>(by) + 1) * stride + static_cast<size_t>(bx) + 1];
            const Sums& above = table[static_cast<size_t>(by) * stride + static_cast<size_t>(bx) + 1];
            for (size_t k = 0; k < 4; ++k)
                cell[k] = above[k] + row[k];
        }
    }

    for (int by = 0; by < height; ++by) {
        const size_t top = static_cast<size_t>(std::max(0, by - kGroundReach));
        const size_t bottom = static_cast<size_t>(std::min(height, by + kGroundReach + 1));
        for (int bx = 0; bx < width; ++bx) {
            const size_t left = static_cast<size_t>(std::max(0, bx - kGroundReach));
            const size_t right = static_cast<size_t>(std::min(width, bx + kGroundReach + 1));
            Sums ground{};
            for (size_t k = 0; k < 4; ++k)
                ground[k] = table[bottom * stride + right][k] - table[top * stride + right][k] -
                            table[bottom * stride + left][k] + table[top * stride + left][k];
            const double count = static_cast<double>(ground[3]);
            const double red = static_cast<double>(ground[0]) / count;
            const double green = static_cast<double>(ground[1]) / count;
            const double blue = static_cast<double>(ground[2]) / count;
            // The pixel farthest from the ground's mean colour; the first of equals.
            double farthest = -1.0;
            uint32_t chosen = 0;
            for (int y = ys[static_cast<size_t>(by)]; y < BlockEnd(ys, by); ++y)
                for (int x = xs[static_cast<size_t>(bx)]; x < BlockEnd(xs, bx); ++x) {
                    const uint32_t p = source.Pixel(x, y);
                    const double dr = Channel(p, 16) - red;
                    const double dg = Channel(p, 8) - green;
                    const double db = Channel(p, 0) - blue;
                    const double distance = dr * dr + dg * dg + db * db;
                    if (distance > farthest) {
                        farthest = distance;
                        chosen = p;
                    }
                }
            result.pixels[static_cast<size_t>(by) * static_cast<size_t>(width) + static_cast<size_t>(bx)] = chosen;
        }
    }
    return result;
}

} // namespace zl
