// An RGB picture in memory, rows from the top, with the colour arithmetic the generators use.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace assets {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    bool operator==(const Rgb&) const = default;
};

// A colour with components in 0..1 (or beyond, before clamping), for shading.
struct Color {
    double r = 0;
    double g = 0;
    double b = 0;
    Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b}; }
    Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b}; }
    Color operator*(double k) const { return {r * k, g * k, b * k}; }
    Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b}; }
};

Color mix(const Color& a, const Color& b, double t);
Color fromRgb(Rgb c);
// Rounds to 8 bits and clamps; 1.0 becomes exactly 255.
Rgb toRgb(const Color& c);

class Image {
  public:
    Image(int width, int height, Rgb fill = {});

    int width() const { return width_; }
    int height() const { return height_; }
    Rgb& at(int x, int y) { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
    const Rgb& at(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }

    // A copy scaled to the given size by taking the nearest source pixel.
    Image scaledNearest(int width, int height) const;

  private:
    int width_;
    int height_;
    std::vector<Rgb> pixels_;
};

// Renders a picture by averaging samplesPerSide x samplesPerSide samples of `sample`
// (picture coordinates, x to the right, y down) over every pixel: smooth edges.
Image supersample(int width, int height, int samplesPerSide,
                  const std::function<Color(double x, double y)>& sample);

} // namespace assets
