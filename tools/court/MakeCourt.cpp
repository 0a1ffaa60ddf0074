// make_court: writes cancha.jpg, a photograph of an indoor court: tall green walls with a blue
// band along their tops, lamps in a white ceiling, a blue and green floor and a few players.
#include "common/Generator.h"
#include "common/Random.h"
#include "court/Court.h"
#include "court/JpegWriter.h"
#include "court/PhotoFinish.h"

#include <cmath>
#include <numbers>

using namespace assets;

namespace {

constexpr int photoWidth = 320;
constexpr int photoHeight = 240;
constexpr int samplesPerSide = 3;
constexpr int jpegQuality = 88;

// Standing at the back of the court, a little raised, looking towards the front wall.
struct Camera {
    Vec3 position{1.4, 2.3, -5.0};
    double yaw = -0.05;  // radians, positive to the right
    double pitch = 0.10; // radians, positive upwards
    double fieldOfView = 74.0 * std::numbers::pi / 180.0;

    Ray through(double u, double v) const { // u, v in -1..1, v downwards
        const double half = std::tan(fieldOfView / 2);
        const Vec3 local{u * half, -v * half * photoHeight / photoWidth, 1.0};
        const double cp = std::cos(pitch), sp = std::sin(pitch);
        const Vec3 pitched{local.x, local.y * cp + local.z * sp, -local.y * sp + local.z * cp};
        const double cy = std::cos(yaw), sy = std::sin(yaw);
        const Vec3 turned{pitched.x * cy + pitched.z * sy, pitched.y,
                          -pitched.x * sy + pitched.z * cy};
        return {position, turned.unit()};
    }
};

Players courtPlayers() {
    const Color white{0.86, 0.86, 0.84};
    const Color red{0.70, 0.08, 0.07};
    const Color navy{0.05, 0.07, 0.22};
    const Color black{0.04, 0.04, 0.05};
    return Players({{-1.3, 6.0, 2.6, white, navy, 0.12, true},
                    {1.7, 2.5, 3.4, red, black, 0.22, false},
                    {-3.6, 11.0, 0.6, white, black, 0.05, false},
                    {2.6, 13.5, 3.0, red, navy, 0.15, true}});
}

LinearImage renderCourt() {
    const Court court(courtPlayers());
    const Camera camera;
    Random random(0x63616e636861);
    LinearImage light{photoWidth, photoHeight, std::vector<Color>(photoWidth * photoHeight)};
    for (int y = 0; y < photoHeight; ++y) {
        for (int x = 0; x < photoWidth; ++x) {
            Color sum;
            for (int sy = 0; sy < samplesPerSide; ++sy) {
                for (int sx = 0; sx < samplesPerSide; ++sx) {
                    const double u = (x + (sx + 0.5) / samplesPerSide) / photoWidth * 2 - 1;
                    const double v = (y + (sy + 0.5) / samplesPerSide) / photoHeight * 2 - 1;
                    sum = sum + court.radiance(camera.through(u, v), 1, random);
                }
            }
            light.at(x, y) = sum * (1.0 / (samplesPerSide * samplesPerSide));
        }
    }
    return light;
}

void writeCourt(const std::string& folder) {
    Random grain(0x677261696e);
    writeJpeg(folder + "/cancha.jpg", developPhoto(renderCourt(), grain), jpegQuality);
}

} // namespace

int main(int argc, char** argv) {
    return runGenerator(argc, argv, writeCourt);
}
