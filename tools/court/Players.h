// The players on the court: simple standing figures made of rounded limbs, and their shadows.
#pragma once

#include "common/Image.h"
#include "court/Vec3.h"

#include <vector>

namespace assets {

struct Figure {
    double x; // where the figure stands on the floor
    double z;
    double facing; // turn about the vertical, radians
    Color shirt;
    Color shorts;
    double stride; // how far the feet are apart, forwards and back
    bool swinging; // the racket arm raised
};

struct FigureHit {
    double t = 0;
    Vec3 point;
    Vec3 normal;
    Color albedo;
};

class Players {
  public:
    explicit Players(std::vector<Figure> figures) : figures_(std::move(figures)) {}

    // The nearest point of a figure on the ray closer than maxT, if there is one.
    bool trace(const Ray& ray, double maxT, FigureHit& hit) const;
    // How much of the lamps' light reaches this floor point past the figures, 0..1.
    double lightPast(const Vec3& floorPoint) const;

  private:
    std::vector<Figure> figures_;
};

} // namespace assets
