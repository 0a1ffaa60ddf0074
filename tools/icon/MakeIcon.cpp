// make_icon: writes mainicon.ico and its PNG copies: a white ball with curved seams stitched in
// purple and dark red, shaded in grey, filling the square. The icon's corners are black; the
// PNG copies (the menus' icons) are transparent round the ball.
#include "common/Generator.h"
#include "common/PngWriter.h"
#include "icon/IcoWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

using namespace assets;

namespace {

struct Vec {
    double x, y, z;
    double dot(const Vec& o) const { return x * o.x + y * o.y + z * o.z; }
    Vec operator-(const Vec& o) const { return {x - o.x, y - o.y, z - o.z}; }
};

constexpr double pi = std::numbers::pi;
constexpr double ballRadius = 16.0;
// The seam is the curve that splits a sphere into two equal dumb-bell shaped patches.
constexpr double seamBend = 0.27;
constexpr double seamLine = 0.06;      // half width of the seam itself, on the unit sphere
constexpr double stitchReach = 0.22;   // how far the stitches reach out from it
constexpr double stitchSpacing = 0.30; // along the seam
constexpr int seamPoints = 2000;

struct SeamPoint {
    Vec at;
    double along; // arc length from the start
};

Vec seamAt(double t) {
    const double a = 1 - seamBend;
    const double b = seamBend;
    return {a * std::cos(t) + b * std::cos(3 * t), a * std::sin(t) - b * std::sin(3 * t),
            2 * std::sqrt(a * b) * std::sin(2 * t)};
}

std::vector<SeamPoint> seam() {
    std::vector<SeamPoint> points;
    double along = 0;
    Vec previous = seamAt(0);
    for (int i = 0; i < seamPoints; ++i) {
        const Vec p = seamAt(2 * pi * i / seamPoints);
        const Vec d = p - previous;
        along += std::sqrt(d.dot(d));
        points.push_back({p, along});
        previous = p;
    }
    return points;
}

// Turns the ball so that one patch faces the viewer at its narrow waist: the seam then shows as
// two arcs bowing in towards the middle, the ball's familiar face, tipped a little to look round.
Vec turned(const Vec& v) {
    const double yaw = 0.12;
    const double pitch = -0.12;
    const double roll = pi / 4 + 0.2;
    Vec a{v.x * std::cos(roll) - v.y * std::sin(roll), v.x * std::sin(roll) + v.y * std::cos(roll),
          v.z};
    Vec b{a.x, a.y * std::cos(pitch) - a.z * std::sin(pitch),
          a.y * std::sin(pitch) + a.z * std::cos(pitch)};
    return {b.x * std::cos(yaw) + b.z * std::sin(yaw), b.y,
            -b.x * std::sin(yaw) + b.z * std::cos(yaw)};
}

PaletteIndex leather(const Vec& normal) {
    const Vec light{-0.45, -0.55, 0.70};
    const double lit = std::max(0.0, normal.dot(light));
    if (lit > 0.62) return White;
    if (lit > 0.30) return Silver;
    return Grey;
}

// Where the pixel's centre falls on the ball, from -1 to 1 across it.
double offCentre(int at) {
    return (at + 0.5 - ballRadius) / ballRadius;
}

bool onTheBall(int x, int y) {
    const double dx = offCentre(x);
    const double dy = offCentre(y);
    return dx * dx + dy * dy <= 1;
}

PaletteIndex pixelAt(int x, int y, const std::vector<SeamPoint>& seamPoints) {
    if (!onTheBall(x, y)) return Black;
    const double dx = offCentre(x);
    const double dy = offCentre(y);
    const double r2 = dx * dx + dy * dy;
    const Vec normal{dx, dy, std::sqrt(1 - r2)};
    const Vec q = turned(normal);
    double nearest = 1e9;
    double along = 0;
    for (const SeamPoint& p : seamPoints) {
        const Vec d = q - p.at;
        const double dist = d.dot(d);
        if (dist < nearest) {
            nearest = dist;
            along = p.along;
        }
    }
    nearest = std::sqrt(nearest);
    if (nearest < seamLine) return Maroon;
    const double phase = std::fmod(along / stitchSpacing, 1.0);
    if (nearest < stitchReach && phase < 0.4) return Purple;
    return leather(normal);
}

IconPixels drawIcon() {
    const std::vector<SeamPoint> points = seam();
    IconPixels pixels{};
    for (int y = 0; y < iconSide; ++y) {
        for (int x = 0; x < iconSide; ++x) {
            pixels[y][x] = pixelAt(x, y, points);
        }
    }
    return pixels;
}

Image toImage(const IconPixels& pixels) {
    Image image(iconSide, iconSide);
    for (int y = 0; y < iconSide; ++y) {
        for (int x = 0; x < iconSide; ++x) {
            const PaletteColour c = standardPalette[pixels[y][x]];
            image.at(x, y) = {c.r, c.g, c.b};
        }
    }
    return image;
}

// Opaque on the ball, transparent round it, at `size` pixels scaled as the picture is.
std::vector<std::uint8_t> ballAlpha(int size) {
    std::vector<std::uint8_t> alpha;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            alpha.push_back(onTheBall(x * iconSide / size, y * iconSide / size) ? 255 : 0);
        }
    }
    return alpha;
}

void writeIcon(const std::string& folder) {
    const IconPixels pixels = drawIcon();
    writeFile(folder + "/mainicon.ico", encodeIco(pixels));
    const Image image = toImage(pixels);
    for (int size : {32, 48, 64, 128, 256}) {
        writePng(folder + "/mainicon-" + std::to_string(size) + ".png",
                 image.scaledNearest(size, size), ballAlpha(size));
    }
}

} // namespace

int main(int argc, char** argv) {
    return runGenerator(argc, argv, writeIcon);
}
