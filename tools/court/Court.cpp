// The whole scene as the camera sees it: the hall, the players and the polished floor.
#include "court/Court.h"

#include <cmath>

namespace assets {

namespace {

// The floor is varnished: a faint, slightly blurred mirror that grows stronger at grazing angles.
constexpr double floorRoughness = 0.035;

double floorReflectance(const Vec3& direction) {
    return 0.05 + 0.30 * std::pow(1.0 - std::abs(direction.y), 5.0);
}

Vec3 mirrored(const Vec3& d, Random& random) {
    Vec3 r{d.x, -d.y, d.z};
    r = r + Vec3{random.gaussian(), random.gaussian(), random.gaussian()} * floorRoughness;
    if (r.y < 0.001) r.y = 0.001;
    return r.unit();
}

} // namespace

Color Court::radiance(const Ray& ray, int bounces, Random& random) const {
    const RoomHit room = room_.trace(ray);
    FigureHit figure;
    if (players_.trace(ray, room.t, figure)) {
        return figure.albedo * room_.lightAt(figure.point, figure.normal);
    }
    Color light = room_.lightAt(room.point, room.normal);
    if (room.surface == Surface::Floor) light = light * players_.lightPast(room.point);
    Color colour = room.albedo * light + room.emitted;
    if (room.surface == Surface::Floor && bounces > 0) {
        const Ray reflected{room.point + Vec3{0, 1e-6, 0}, mirrored(ray.direction, random)};
        colour =
            colour + radiance(reflected, bounces - 1, random) * floorReflectance(ray.direction);
    }
    return colour;
}

} // namespace assets
