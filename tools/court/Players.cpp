// The players on the court: simple standing figures made of rounded limbs, and their shadows.
#include "court/Players.h"

#include <algorithm>
#include <cmath>

namespace assets {

namespace {

// Finds where a ray meets a standing figure by stepping along it, each step about as long as the
// distance to the nearest limb. The search first cuts the ray to a figure's bounding cylinder,
// then turns each sample point into the figure's own frame, where distances and colours are worked
// out, and turns the normal back. Shadows are separate: a soft blot on the floor for each figure,
// with no rays cast.
const Color skin{0.72, 0.48, 0.34};
const Color hair{0.10, 0.07, 0.05};
const Color shoe{0.85, 0.85, 0.85};
const Color racket{0.45, 0.28, 0.14};

// Limbs must stay inside these bounds or they are cut off. The lowered racket reaches about 0.68 +
// 0.045 = 0.725 from the axis, the raised one 2.22 + 0.045 = 2.265 high.
constexpr double boundRadius = 0.75;
constexpr double boundHeight = 2.35;

enum class Part { Leg, Body, Head, Arm, Racket };

double capsule(const Vec3& p, const Vec3& a, const Vec3& b, double r) {
    const Vec3 ab = b - a;
    // Clamping to the segment rounds the ends. For the neck, a point at height 1.60 gives h = 1.5,
    // clamped to 1, so its distance is 0.05 - 0.05 = 0. The ends a and b must differ.
    const double h = std::clamp((p - a).dot(ab) / ab.dot(ab), 0.0, 1.0);
    return (p - (a + ab * h)).length() - r;
}

// The distance from p (in the figure's own frame: feet at the origin, facing +z) to its body,
// and which part is nearest.
double figureDistance(const Figure& f, const Vec3& p, Part& part) {
    struct Piece {
        double d;
        Part part;
    };
    const double s = f.stride;
    const Vec3 racketHand = f.swinging ? Vec3{0.40, 1.86, 0.10} : Vec3{0.34, 0.95, 0.18};
    const Vec3 racketTip = f.swinging ? Vec3{0.50, 2.22, 0.16} : Vec3{0.40, 0.86, 0.55};
    // The body is a little wider than deep.
    const Vec3 flat{p.x * 0.82, p.y, p.z * 1.1};
    const Piece pieces[] = {
        {capsule(p, {-0.11, 0.07, s}, {-0.09, 0.86, 0}, 0.075), Part::Leg},
        {capsule(p, {0.11, 0.07, -s}, {0.09, 0.86, 0}, 0.075), Part::Leg},
        {capsule(flat, {0, 0.92, 0}, {0, 1.36, 0}, 0.165), Part::Body},
        {capsule(p, {0, 1.45, 0}, {0, 1.55, 0}, 0.05), Part::Head},
        {(p - Vec3{0, 1.65, 0.01}).length() - 0.115, Part::Head},
        {capsule(p, {-0.22, 1.42, 0}, {-0.30, 0.95, 0.06}, 0.052), Part::Arm},
        {capsule(p, {0.22, 1.42, 0}, racketHand, 0.052), Part::Arm},
        {capsule(p, racketHand, racketTip, 0.045), Part::Racket},
    };
    double best = 1e9;
    for (const Piece& piece : pieces) {
        if (piece.d < best) {
            best = piece.d;
            part = piece.part;
        }
    }
    return best;
}

Color partColour(const Figure& f, Part part, const Vec3& p) {
    switch (part) {
    case Part::Leg:
        return p.y < 0.13 ? shoe : p.y < 0.62 ? skin : f.shorts;
    case Part::Body:
        return p.y < 1.0 ? f.shorts : f.shirt;
    case Part::Head:
        return p.y > 1.69 || (p.y > 1.62 && p.z < -0.04) ? hair : skin;
    case Part::Arm:
        // The height limits make a short sleeve; a raised arm turns to skin above 1.5.
        return p.y > 1.28 && p.y < 1.5 ? f.shirt : skin;
    case Part::Racket:
        return racket;
    }
    return skin;
}

// The inverse of fromFigure: with facing at pi / 2, a point one unit towards +x of the figure
// comes out at z = 1, straight ahead of it.
Vec3 toFigure(const Figure& f, const Vec3& p) {
    const Vec3 d{p.x - f.x, p.y, p.z - f.z};
    const double c = std::cos(f.facing);
    const double s = std::sin(f.facing);
    return {c * d.x - s * d.z, d.y, s * d.x + c * d.z};
}

Vec3 fromFigure(const Figure& f, const Vec3& v) {
    const double c = std::cos(f.facing);
    const double s = std::sin(f.facing);
    return {c * v.x + s * v.z, v.y, -s * v.x + c * v.z};
}

// The span of the ray inside the figure's upright bounding cylinder.
bool bounds(const Figure& f, const Ray& ray, double& t0, double& t1) {
    const double ox = ray.origin.x - f.x;
    const double oz = ray.origin.z - f.z;
    const double a = ray.direction.x * ray.direction.x + ray.direction.z * ray.direction.z;
    const double b = 2 * (ox * ray.direction.x + oz * ray.direction.z);
    const double c = ox * ox + oz * oz - boundRadius * boundRadius;
    const double disc = b * b - 4 * a * c;
    // A nearly vertical ray counts as a miss, which also keeps a near-zero a out of the divisions
    // below.
    if (a < 1e-12 || disc < 0) return false;
    // A ray that starts inside the cylinder is searched from its origin, not from behind it.
    t0 = std::max(0.0, (-b - std::sqrt(disc)) / (2 * a));
    t1 = (-b + std::sqrt(disc)) / (2 * a);
    return t1 > t0;
}

} // namespace

bool Players::trace(const Ray& ray, double maxT, FigureHit& hit) const {
    bool found = false;
    for (const Figure& f : figures_) {
        double t0 = 0;
        double t1 = 0;
        if (!bounds(f, ray, t0, t1)) continue;
        t1 = std::min(t1, maxT);
        Part part = Part::Body;
        for (double t = t0; t < t1;) {
            const Vec3 p = toFigure(f, ray.at(t));
            // A level or climbing ray cannot come back down to the figure, but a descending one
            // still may.
            if (p.y > boundHeight && ray.direction.y >= 0) break;
            const double d = figureDistance(f, p, part);
            if (d < 0.001) {
                const double e = 0.002;
                // The probes for the normal overwrite their part argument, so a copy keeps the
                // part that was hit for the colour.
                Part ignored = part;
                const Vec3 n{figureDistance(f, p + Vec3{e, 0, 0}, ignored) -
                                 figureDistance(f, p - Vec3{e, 0, 0}, ignored),
                             figureDistance(f, p + Vec3{0, e, 0}, ignored) -
                                 figureDistance(f, p - Vec3{0, e, 0}, ignored),
                             figureDistance(f, p + Vec3{0, 0, e}, ignored) -
                                 figureDistance(f, p - Vec3{0, 0, e}, ignored)};
                hit = {t, ray.at(t), fromFigure(f, n.unit()), partColour(f, part, p)};
                // Later figures must now be nearer to replace this hit, so the order of the
                // figures does not matter.
                maxT = t;
                found = true;
                break;
            }
            // The least step keeps a ray that grazes a limb from crawling.
            t += std::max(d, 0.002);
        }
    }
    return found;
}

double Players::lightPast(const Vec3& floorPoint) const {
    double kept = 1.0;
    for (const Figure& f : figures_) {
        const double dx = floorPoint.x - f.x;
        const double dz = floorPoint.z - f.z;
        // Light falls to 0.4 at the figure's centre and recovers to about 0.78 at 0.38 away;
        // overlapping shadows multiply.
        kept *= 1.0 - 0.6 * std::exp(-(dx * dx + dz * dz) / (0.38 * 0.38));
    }
    return kept;
}

} // namespace assets
