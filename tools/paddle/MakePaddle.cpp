// make_paddle: writes raqueta.bmp, a horizontal bar shaded like a green tube with a purple knob
// at each end, on exact white.
#include "common/BmpWriter.h"
#include "common/Generator.h"

#include <algorithm>
#include <cmath>

using namespace assets;

namespace {

constexpr int paddleWidth = 186;
constexpr int paddleHeight = 13;
constexpr double axisY = 6.5;
constexpr double tubeRadius = 4.6;
constexpr double knobRadius = 6.3;
constexpr double knobLeftX = 6.6;
constexpr double knobRightX = paddleWidth - 6.6;
constexpr int samplesPerSide = 6;

const Color white{1, 1, 1};
const Color tubeGreen{0.10, 0.62, 0.16};
const Color tubeDark{0.01, 0.16, 0.03};
const Color knobPurple{0.52, 0.12, 0.62};
const Color knobDark{0.14, 0.02, 0.18};

// Light from above and in front; ny and nx are the surface normal's parts, y downwards.
double lambert(double nx, double ny, double nz) {
    const double lx = -0.25, ly = -0.70, lz = 0.67;
    return std::max(0.0, nx * lx + ny * ly + nz * lz);
}

double glint(double nx, double ny, double nz, double power) {
    const double hx = -0.13, hy = -0.37, hz = 0.92; // halfway between the light and the eye
    return std::pow(std::max(0.0, nx * hx + ny * hy + nz * hz), power);
}

Color shade(Color dark, Color base, double nx, double ny, double nz) {
    const Color lit = mix(dark, base, std::min(1.0, 0.2 + 1.05 * lambert(nx, ny, nz)));
    return mix(lit, white, std::min(1.0, 0.85 * glint(nx, ny, nz, 30.0)));
}

// The tube is a cylinder along x: its normal turns only with the height.
bool tube(double px, double py, Color& out) {
    const double dy = (py - axisY) / tubeRadius;
    if (px < knobLeftX || px > knobRightX || std::abs(dy) > 1) return false;
    out = shade(tubeDark, tubeGreen, 0, dy, std::sqrt(1 - dy * dy));
    return true;
}

bool knob(double px, double py, double centreX, Color& out) {
    const double dx = (px - centreX) / knobRadius;
    const double dy = (py - axisY) / knobRadius;
    const double r2 = dx * dx + dy * dy;
    if (r2 > 1) return false;
    out = shade(knobDark, knobPurple, dx, dy, std::sqrt(1 - r2));
    return true;
}

Color sample(double px, double py) {
    Color c;
    if (knob(px, py, knobLeftX, c) || knob(px, py, knobRightX, c) || tube(px, py, c)) return c;
    return white;
}

Image drawPaddle() {
    return supersample(paddleWidth, paddleHeight, samplesPerSide, sample);
}

} // namespace

int main(int argc, char** argv) {
    return runGenerator(argc, argv, [](const std::string& folder) {
        writeBmp24(folder + "/raqueta.bmp", drawPaddle());
    });
}
