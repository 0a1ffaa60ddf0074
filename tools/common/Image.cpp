// Colour arithmetic and nearest-pixel scaling of the in-memory picture.
#include "common/Image.h"

#include <algorithm>
#include <cmath>

namespace assets {

// Blends and converts colours, rescales pictures and renders them from a sampling function. Work
// on colours stays in floating point, and toRgb brings the result down to bytes at the end.
Color mix(const Color& a, const Color& b, double t) {
    return a * (1.0 - t) + b * t;
}

Color fromRgb(Rgb c) {
    return {c.r / 255.0, c.g / 255.0, c.b / 255.0};
}

// Clamping comes first so that out-of-range light cannot wrap round in the byte; 0.5 gives 127.5,
// which rounds to 128.
static std::uint8_t toByte(double v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

Rgb toRgb(const Color& c) {
    return {toByte(c.r), toByte(c.g), toByte(c.b)};
}

Image::Image(int width, int height, Rgb fill)
    : width_(width), height_(height),
      pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill) {}

Image Image::scaledNearest(int width, int height) const {
    Image out(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Integer division rounds down, so the source index stays inside the picture: from 4
            // columns to 2, x = 1 reads column 2.
            out.at(x, y) = at(x * width_ / width, y * height_ / height);
        }
    }
    return out;
}

Image supersample(int width, int height, int samplesPerSide,
                  const std::function<Color(double x, double y)>& sample) {
    Image image(width, height);
    // Samples sit at the centres of a grid of cells: two per side fall at 0.25 and 0.75 of the
    // pixel.
    const double step = 1.0 / samplesPerSide;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Color sum;
            for (int sy = 0; sy < samplesPerSide; ++sy)
                for (int sx = 0; sx < samplesPerSide; ++sx)
                    sum = sum + sample(x + (sx + 0.5) * step, y + (sy + 0.5) * step);
            image.at(x, y) = toRgb(sum * (1.0 / (samplesPerSide * samplesPerSide)));
        }
    }
    return image;
}

} // namespace assets
