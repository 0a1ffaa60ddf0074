// make_lives: writes vidas.bmp, the lives strip: five ball icons of 15 x 15 pixels on beige,
// one every 25 pixels so that a box 25 x n pixels wide shows exactly n of them.
#include "common/BmpWriter.h"
#include "common/Generator.h"

#include <cmath>
#include <numbers>

using namespace assets;

namespace {

constexpr int stripWidth = 125;
constexpr int stripHeight = 22;
constexpr int iconSize = 15;
constexpr Rgb beige{239, 235, 222};
constexpr Rgb white{255, 255, 255};
constexpr Rgb outline{0, 0, 0};
constexpr Rgb blue{0, 0, 255};
constexpr Rgb green{0, 160, 0};
constexpr Rgb red{230, 0, 0};
constexpr Rgb yellow{255, 230, 0};

struct IconPlace {
    int left;
    int top;
};

// The fifth icon sits one row higher than the other four.
constexpr IconPlace places[] = {{4, 3}, {29, 3}, {54, 3}, {79, 3}, {105, 2}};

// Whether the pixel (x, y) of the icon lies on the ball: a disc that touches all four sides.
bool onBall(int x, int y) {
    const int dx = x - iconSize / 2;
    const int dy = y - iconSize / 2;
    return x >= 0 && y >= 0 && x < iconSize && y < iconSize && dx * dx + dy * dy <= 56;
}

bool onOutline(int x, int y) {
    return onBall(x, y) &&
           (!onBall(x - 1, y) || !onBall(x + 1, y) || !onBall(x, y - 1) || !onBall(x, y + 1));
}

// The face in sectors: blue above, green at the right, red below, yellow at the lower left.
Rgb sectorColour(int x, int y) {
    const double degrees =
        std::atan2(iconSize / 2 - y, x - iconSize / 2) * 180.0 / std::numbers::pi;
    const double angle = degrees < 0 ? degrees + 360.0 : degrees;
    if (angle >= 20 && angle < 160) return blue;
    if (angle >= 160 && angle < 250) return yellow;
    if (angle >= 250 && angle < 320) return red;
    return green;
}

void drawIcon(Image& image, IconPlace place) {
    for (int y = 0; y < iconSize; ++y) {
        for (int x = 0; x < iconSize; ++x) {
            if (!onBall(x, y)) continue;
            image.at(place.left + x, place.top + y) =
                onOutline(x, y) ? outline : sectorColour(x, y);
        }
    }
}

Image drawStrip() {
    Image image(stripWidth, stripHeight, beige);
    for (IconPlace place : places) {
        drawIcon(image, place);
    }
    // Under the last icon the bottom row is white.
    for (int x = stripWidth - 25; x < stripWidth; ++x) {
        image.at(x, stripHeight - 1) = white;
    }
    return image;
}

} // namespace

int main(int argc, char** argv) {
    return runGenerator(argc, argv, [](const std::string& folder) {
        writeBmp24(folder + "/vidas.bmp", drawStrip());
    });
}
