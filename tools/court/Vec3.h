// Three-component vectors for the court's geometry.
#pragma once

#include <cmath>

namespace assets {

// Small value types for points, directions and rays; the operations return new values and leave
// their operands alone.
struct Vec3 {
    double x = 0;
    double y = 0;
    double z = 0;
    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(double k) const { return {x * k, y * k, z * k}; }
    double dot(const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }
    double length() const { return std::sqrt(dot(*this)); }
    // A zero vector has no direction: the result would be NaN.
    Vec3 unit() const { return *this * (1.0 / length()); }
};

struct Ray {
    Vec3 origin;
    Vec3 direction; // of unit length
    // With a unit direction, t is the distance travelled.
    Vec3 at(double t) const { return origin + direction * t; }
};

} // namespace assets
