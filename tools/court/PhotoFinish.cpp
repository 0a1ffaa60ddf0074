// Turns the scene's linear light into a camera picture: glow round the lamps, exposure,
// the lens's darker corners and a little sensor noise.
#include "court/PhotoFinish.h"

#include <algorithm>
#include <cmath>

namespace assets {

namespace {

constexpr double exposure = 1.35;
constexpr double glowStrength = 0.10;
constexpr double glowSigma = 3.0;
constexpr double vignette = 0.28;
constexpr double noiseLevel = 0.012;

// A separable Gaussian blur, edges clamped.
LinearImage blurred(const LinearImage& in, double sigma) {
    const int radius = static_cast<int>(std::ceil(sigma * 3));
    std::vector<double> weights;
    double total = 0;
    for (int i = -radius; i <= radius; ++i) {
        weights.push_back(std::exp(-i * i / (2 * sigma * sigma)));
        total += weights.back();
    }
    for (double& w : weights)
        w /= total;
    auto pass = [&](const LinearImage& src, int dx, int dy) {
        LinearImage out{src.width, src.height, std::vector<Color>(src.pixels.size())};
        for (int y = 0; y < src.height; ++y) {
            for (int x = 0; x < src.width; ++x) {
                Color sum;
                for (int i = -radius; i <= radius; ++i) {
                    const int sx = std::clamp(x + i * dx, 0, src.width - 1);
                    const int sy = std::clamp(y + i * dy, 0, src.height - 1);
                    sum = sum + src.at(sx, sy) * weights[i + radius];
                }
                out.at(x, y) = sum;
            }
        }
        return out;
    };
    return pass(pass(in, 1, 0), 0, 1);
}

// Only light brighter than white spills into the glow, as it does round a lamp in a photograph.
LinearImage glowOf(const LinearImage& light) {
    LinearImage bright = light;
    for (Color& c : bright.pixels) {
        c = {std::max(0.0, c.r - 1.0), std::max(0.0, c.g - 1.0), std::max(0.0, c.b - 1.0)};
    }
    return blurred(bright, glowSigma);
}

// A soft shoulder instead of a hard clip, then the display's gamma.
double film(double v) {
    return std::pow(1.0 - std::exp(-exposure * std::max(0.0, v)), 1 / 2.2);
}

} // namespace

Image developPhoto(const LinearImage& light, Random& random) {
    const LinearImage glow = glowOf(light);
    Image photo(light.width, light.height);
    for (int y = 0; y < light.height; ++y) {
        for (int x = 0; x < light.width; ++x) {
            const double u = (x + 0.5) / light.width * 2 - 1;
            const double v = (y + 0.5) / light.height * 2 - 1;
            const double lens = 1.0 - vignette * (u * u + v * v) / 2;
            const Color c = (light.at(x, y) + glow.at(x, y) * glowStrength) * lens;
            // Grain: mostly in brightness, a little in colour.
            const double grain = random.gaussian() * noiseLevel;
            const Color tint{random.gaussian(), random.gaussian(), random.gaussian()};
            const Color developed{film(c.r), film(c.g), film(c.b)};
            photo.at(x, y) =
                toRgb(developed + Color{grain, grain, grain} + tint * (noiseLevel * 0.35));
        }
    }
    return photo;
}

} // namespace assets
