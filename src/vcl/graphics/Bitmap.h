// A picture in memory, 0x00RRGGBB per pixel, rows top to bottom, packed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vcl {

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool empty() const { return width <= 0 || height <= 0; }
};

} // namespace vcl
