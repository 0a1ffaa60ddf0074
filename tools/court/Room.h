// The hall around the court: floor, walls and ceiling with their paint, and the ceiling lamps.
#pragma once

#include "common/Image.h"
#include "court/Vec3.h"

namespace assets {

enum class Surface { Floor, Ceiling, LeftWall, RightWall, FrontWall, BackWall };

struct RoomHit {
    double t = 0;
    Vec3 point;
    Vec3 normal;
    Surface surface = Surface::Floor;
    Color albedo;
    Color emitted; // non-zero on a lamp
};

class Room {
  public:
    // Where a ray from inside the hall meets its inside; every ray from inside meets it.
    RoomHit trace(const Ray& ray) const;
    // The light falling on a point with the given normal: the lamps and the light bounced about.
    Color lightAt(const Vec3& point, const Vec3& normal) const;

    static constexpr double leftX = -5.5;
    static constexpr double rightX = 5.5;
    static constexpr double height = 9.5;
    static constexpr double backZ = -9.0;
    static constexpr double frontZ = 22.0;

  private:
    Color paint(Surface surface, const Vec3& p) const;
    Color lampGlow(const Vec3& p) const;
};

} // namespace assets
