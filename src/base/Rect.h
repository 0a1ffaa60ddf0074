// The rectangle of the whole program: the layer's dirty region, clipping and hit-tests,
// and the rectangles the backends present, all in whole pixels.
#pragma once

#include <algorithm>

namespace base {

// x, y is the top-left pixel; the rectangle holds the pixels from x to right() - 1 and
// from y to bottom() - 1. A width or height of 0 or less holds no pixel (empty()).
struct Rect {
    int x = 0, y = 0, w = 0, h = 0;

    constexpr bool empty() const { return w <= 0 || h <= 0; }
    constexpr int right() const { return x + w; }
    constexpr int bottom() const { return y + h; }
    constexpr long long area() const { return empty() ? 0 : static_cast<long long>(w) * h; }

    constexpr bool contains(int px, int py) const {
        return px >= x && py >= y && px < right() && py < bottom();
    }
    // The pixels in both. When they share none the result is empty, with its width and
    // height 0 and its corner where the overlap would have begun.
    constexpr Rect intersected(const Rect& other) const {
        const int left = std::max(x, other.x), top = std::max(y, other.y);
        const int r = std::min(right(), other.right()), b = std::min(bottom(), other.bottom());
        if (r <= left || b <= top) return {left, top, 0, 0};
        return {left, top, r - left, b - top};
    }
    // The smallest rectangle that holds both, as drawn from their corners and sizes (an
    // empty one still counts with its corner).
    constexpr Rect united(const Rect& other) const {
        const int left = std::min(x, other.x), top = std::min(y, other.y);
        return {left, top, std::max(right(), other.right()) - left,
                std::max(bottom(), other.bottom()) - top};
    }
    // True when the two overlap or share an edge or a corner.
    constexpr bool touches(const Rect& other) const {
        return x <= other.right() && other.x <= right() && y <= other.bottom() &&
               other.y <= bottom();
    }
    constexpr Rect translated(int dx, int dy) const { return {x + dx, y + dy, w, h}; }
    // Shrunk by `by` pixels on every side (grown where `by` is negative).
    constexpr Rect inset(int by) const { return {x + by, y + by, w - 2 * by, h - 2 * by}; }
    // The part that lies on a surface of this width and height with its corner at 0, 0.
    constexpr Rect clippedTo(int width, int height) const {
        return intersected({0, 0, width, height});
    }

    constexpr bool operator==(const Rect&) const = default;
};

// What is left of `from` once `hole` is cut out of it: up to four pieces that do not
// overlap (the band above the hole, the band below it, then the parts left and right of
// it), written to `pieces`; returns how many. Without an overlap that is `from` itself.
constexpr int cutOut(const Rect& from, const Rect& hole, Rect (&pieces)[4]) {
    const Rect h = from.intersected(hole);
    if (h.empty()) {
        pieces[0] = from;
        return 1;
    }
    int count = 0;
    if (h.y > from.y) pieces[count++] = {from.x, from.y, from.w, h.y - from.y};
    if (h.bottom() < from.bottom())
        pieces[count++] = {from.x, h.bottom(), from.w, from.bottom() - h.bottom()};
    if (h.x > from.x) pieces[count++] = {from.x, h.y, h.x - from.x, h.h};
    if (h.right() < from.right()) pieces[count++] = {h.right(), h.y, from.right() - h.right(), h.h};
    return count;
}

} // namespace base
