// The hall around the court: floor, walls and ceiling with their paint, and the ceiling lamps.
#include "court/Room.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace assets {

namespace {

const Color wallGreen{0.07, 0.36, 0.15};
const Color plinthGreen{0.05, 0.26, 0.11};
const Color bandBlue{0.05, 0.17, 0.58};
const Color lineWhite{0.85, 0.86, 0.84};
const Color floorGreen{0.09, 0.40, 0.19};
const Color floorBlue{0.07, 0.20, 0.52};
const Color ceilingWhite{0.90, 0.90, 0.88};
const Color beamGrey{0.62, 0.63, 0.64};
const Color lampLight{9.0, 8.7, 7.9};
const Color lampWarmth{1.0, 0.96, 0.88};

constexpr double bandBottom = 8.2;
constexpr double lineHalfWidth = 0.05;

// Three rows of lamps along the hall, five deep.
constexpr double lampXs[] = {-3.2, 0.0, 3.2};
constexpr double lampZs[] = {-4.0, 1.5, 7.0, 12.5, 18.0};
constexpr double lampHalfX = 0.55;
constexpr double lampHalfZ = 0.30;

bool near(double v, double at, double halfWidth) {
    return std::abs(v - at) < halfWidth;
}

// Smooth value noise in 0..1 over a plane: paint is never quite even in a photograph.
double hashAt(int i, int j) {
    std::uint32_t h =
        static_cast<std::uint32_t>(i) * 73856093u ^ static_cast<std::uint32_t>(j) * 19349663u;
    h = (h ^ (h >> 13)) * 0x5bd1e995u;
    return static_cast<double>((h ^ (h >> 15)) & 0xffff) / 65535.0;
}

double valueNoise(double a, double b) {
    const double fa = std::floor(a);
    const double fb = std::floor(b);
    const int i = static_cast<int>(fa);
    const int j = static_cast<int>(fb);
    const double u = (a - fa) * (a - fa) * (3 - 2 * (a - fa));
    const double v = (b - fb) * (b - fb) * (3 - 2 * (b - fb));
    const double top = hashAt(i, j) + (hashAt(i + 1, j) - hashAt(i, j)) * u;
    const double bottom = hashAt(i, j + 1) + (hashAt(i + 1, j + 1) - hashAt(i, j + 1)) * u;
    return top + (bottom - top) * v;
}

// Gentle blotches at two scales, around 1.
double wear(double a, double b) {
    return 0.94 + 0.08 * valueNoise(a * 0.6, b * 0.6) + 0.04 * valueNoise(a * 3.1, b * 3.1);
}

// The grey smudges the ball leaves where it strikes the front wall most, around its middle.
double ballMarks(double x, double y) {
    const double n = valueNoise(x * 1.6 + 17.0, y * 1.6 + 5.0);
    const double zone = std::exp(-(x * x) / 10.0 - ((y - 2.8) * (y - 2.8)) / 4.0);
    return 1.0 - 0.3 * zone * std::clamp((n - 0.55) / 0.2, 0.0, 1.0);
}

// The side walls are marked every 3.5 m along the court, as a court's walls are.
bool sideWallLine(double z) {
    const double m = std::fmod(z - Room::backZ, 3.5);
    return m < 2 * lineHalfWidth;
}

Color wall(const Vec3& p, bool marked) {
    if (p.y >= bandBottom) return bandBlue;
    if (marked) return lineWhite;
    if (p.y < 0.9) return near(p.y, 0.85, lineHalfWidth) ? lineWhite : plinthGreen;
    return wallGreen;
}

Color floorPaint(const Vec3& p) {
    const bool inCourt = std::abs(p.x) < 4.0 && p.z < Room::frontZ - 2.0;
    const bool onLine = (near(std::abs(p.x), 4.0, lineHalfWidth) && p.z < Room::frontZ - 2.0) ||
                        (near(p.z, Room::frontZ - 2.0, lineHalfWidth) && std::abs(p.x) < 4.0) ||
                        (near(p.z, 8.0, lineHalfWidth) && std::abs(p.x) < 4.0);
    if (onLine) return lineWhite;
    return inCourt ? floorGreen : floorBlue;
}

Color ceilingPaint(const Vec3& p) {
    // Beams across the hall between the rows of lamps.
    const double m = std::fmod(p.z - Room::backZ + 1.5, 5.5);
    return m < 0.35 ? beamGrey : ceilingWhite;
}

} // namespace

RoomHit Room::trace(const Ray& ray) const {
    const double inf = std::numeric_limits<double>::infinity();
    const Vec3& o = ray.origin;
    const Vec3& d = ray.direction;
    const double tx = d.x > 0 ? (rightX - o.x) / d.x : d.x < 0 ? (leftX - o.x) / d.x : inf;
    const double ty = d.y > 0 ? (height - o.y) / d.y : d.y < 0 ? (0.0 - o.y) / d.y : inf;
    const double tz = d.z > 0 ? (frontZ - o.z) / d.z : d.z < 0 ? (backZ - o.z) / d.z : inf;
    RoomHit hit;
    hit.t = std::min({tx, ty, tz});
    hit.point = ray.at(hit.t);
    if (hit.t == tx) {
        hit.surface = d.x > 0 ? Surface::RightWall : Surface::LeftWall;
        hit.normal = {d.x > 0 ? -1.0 : 1.0, 0, 0};
    } else if (hit.t == ty) {
        hit.surface = d.y > 0 ? Surface::Ceiling : Surface::Floor;
        hit.normal = {0, d.y > 0 ? -1.0 : 1.0, 0};
    } else {
        hit.surface = d.z > 0 ? Surface::FrontWall : Surface::BackWall;
        hit.normal = {0, 0, d.z > 0 ? -1.0 : 1.0};
    }
    hit.albedo = paint(hit.surface, hit.point);
    if (hit.surface == Surface::Ceiling) hit.emitted = lampGlow(hit.point);
    return hit;
}

Color Room::paint(Surface surface, const Vec3& p) const {
    switch (surface) {
    case Surface::Floor:
        return floorPaint(p) * wear(p.x, p.z);
    case Surface::Ceiling:
        return ceilingPaint(p);
    case Surface::LeftWall:
    case Surface::RightWall:
        return wall(p, sideWallLine(p.z)) * wear(p.z, p.y);
    case Surface::FrontWall:
        return wall(p, false) * (wear(p.x, p.y) * ballMarks(p.x, p.y));
    case Surface::BackWall:
        return wall(p, false);
    }
    return {};
}

// A lamp's face, with a soft edge a few centimetres wide.
Color Room::lampGlow(const Vec3& p) const {
    for (double lx : lampXs) {
        for (double lz : lampZs) {
            const double ex = std::abs(p.x - lx) - lampHalfX;
            const double ez = std::abs(p.z - lz) - lampHalfZ;
            const double outside = std::max(ex, ez);
            if (outside < 0.04) return lampLight * std::clamp((0.04 - outside) / 0.06, 0.0, 1.0);
        }
    }
    return {};
}

Color Room::lightAt(const Vec3& point, const Vec3& normal) const {
    double direct = 0;
    double halo = 0;
    for (double lx : lampXs) {
        for (double lz : lampZs) {
            const Vec3 toLamp = Vec3{lx, height - 0.02, lz} - point;
            const double r2 = toLamp.dot(toLamp);
            const Vec3 d = toLamp * (1.0 / std::sqrt(r2));
            direct += std::max(0.0, normal.dot(d)) * std::max(0.0, d.y) / r2;
            halo += std::exp(-r2 / 2.5);
        }
    }
    // Light bounced off the floor and walls: more on surfaces that face down, where the
    // lamps send none directly (the ceiling, the undersides of things).
    const double bounce = 0.12 + 0.26 * std::max(0.0, -normal.y);
    const double ceilingHalo = normal.y < -0.5 ? 0.35 * halo : 0.0;
    return lampWarmth * (direct * 19.0 + bounce + ceilingHalo);
}

} // namespace assets
