// Turns the scene's linear light into a camera picture: glow round the lamps, exposure,
// the lens's darker corners and a little sensor noise.
#pragma once

#include "common/Image.h"
#include "common/Random.h"

#include <vector>

namespace assets {

struct LinearImage {
    int width;
    int height;
    std::vector<Color> pixels;
    Color& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    const Color& at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

Image developPhoto(const LinearImage& light, Random& random);

} // namespace assets
