// A decoded RGB picture with rows from the top, as the asset tests' readers return it.
#pragma once

#include <cstdint>
#include <vector>

namespace asset_test {

struct Pixel {
    int r = 0;
    int g = 0;
    int b = 0;
    bool operator==(const Pixel&) const = default;
    int brightness() const { return (r + g + b) / 3; }
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Pixel> pixels;
    const Pixel& at(int x, int y) const {
        return pixels.at(static_cast<std::size_t>(y) * width + x);
    }
};

constexpr Pixel exactWhite{255, 255, 255};

} // namespace asset_test
