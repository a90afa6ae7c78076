#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zl {

// A picture in memory at 96 dpi: RGB32 pixels (0xffRRGGBB), rows top first.
struct TBitmap {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    TBitmap() = default;
    // Sizes below zero count as zero; the ground is white.
    TBitmap(int w, int h)
        : width(w > 0 ? w : 0), height(h > 0 ? h : 0),
          pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0xffffffffu)
    {
    }
    bool Empty() const { return width <= 0 || height <= 0; }
    uint32_t Pixel(int x, int y) const { return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]; }
};

// The file formats a picture is saved in.
enum class TPictureFormat { Png, Bmp };

} // namespace zl
