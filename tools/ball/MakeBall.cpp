// make_ball: writes balon.bmp, a glossy dark-blue ball with a light highlight at its upper left
// on exact white, with a faint light fringe around its rim.
#include "common/BmpWriter.h"
#include "common/Generator.h"

#include <algorithm>
#include <cmath>

using namespace assets;

namespace {

constexpr int ballWidth = 21;
constexpr int ballHeight = 20;
constexpr double centreX = 10.5;
constexpr double centreY = 10.0;
constexpr double radius = 8.5;
// The fringe: the ball was smoothed onto white, so a thin light ring lies just outside it.
// The game leaves out only exact white, and this ring shows on the court as a light edge.
constexpr double fringeWidth = 1.4;
constexpr int samplesPerSide = 8;

const Color white{1, 1, 1};
const Color deepBlue{0.02, 0.06, 0.36};
const Color shadowBlue{0.0, 0.01, 0.12};
const Color fringeTint{0.80, 0.82, 0.92};

struct Vec {
    double x, y, z;
    double dot(const Vec& o) const { return x * o.x + y * o.y + z * o.z; }
};

Vec normalised(Vec v) {
    const double len = std::sqrt(v.dot(v));
    return {v.x / len, v.y / len, v.z / len};
}

// Light from the upper left and in front; image y grows downwards.
const Vec light = normalised({-0.55, -0.65, 0.75});
const Vec viewer{0, 0, 1};
const Vec halfway = normalised({light.x + viewer.x, light.y + viewer.y, light.z + viewer.z});

// The colour of the sphere's surface seen at (dx, dy) from its centre, inside the radius.
Color surface(double dx, double dy) {
    const Vec n{dx / radius, dy / radius,
                std::sqrt(std::max(0.0, 1 - (dx * dx + dy * dy) / (radius * radius)))};
    const double diffuse = std::max(0.0, n.dot(light));
    const double gloss = std::pow(std::max(0.0, n.dot(halfway)), 60.0);
    const double sheen = std::pow(std::max(0.0, n.dot(halfway)), 8.0) * 0.25;
    // A little light bounced up from below keeps the lower rim from going black.
    const double bounce = std::pow(std::max(0.0, n.y), 3.0) * 0.12;
    Color c = mix(shadowBlue, deepBlue, std::min(1.0, diffuse * 1.15));
    c = c + Color{0.25, 0.35, 0.9} * (sheen + bounce);
    return mix(c, white, std::min(1.0, gloss * 1.3));
}

// One sample point: the ball, the fringe just outside it, or the white around.
Color sample(double px, double py) {
    const double dx = px - centreX;
    const double dy = py - centreY;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (d <= radius) return surface(dx, dy);
    if (d < radius + fringeWidth)
        return mix(white, fringeTint, 0.25 * (1 - 0.6 * (d - radius) / fringeWidth));
    return white;
}

Image drawBall() {
    return supersample(ballWidth, ballHeight, samplesPerSide, sample);
}

} // namespace

int main(int argc, char** argv) {
    return runGenerator(argc, argv, [](const std::string& folder) {
        writeBmp24(folder + "/balon.bmp", drawBall());
    });
}
