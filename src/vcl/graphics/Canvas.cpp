// Software drawing into the framebuffer: every operation clips first, then touches only
// the pixels that remain visible.
#include "Canvas.h"

#include "base/Assert.h"
#include "base/Utf8.h"

#include <algorithm>
#include <cstring>

namespace vcl {

using backend::Rect;

namespace {

// The colour `color` laid over `under` with a coverage of 0..255 (255 covers it fully).
uint32_t blend(uint32_t under, uint32_t color, uint32_t coverage) {
    const uint32_t rest = 255 - coverage;
    const auto channel = [&](int shift) {
        const uint32_t v =
            ((color >> shift) & 0xFF) * coverage + ((under >> shift) & 0xFF) * rest + 127;
        return ((v + 1 + (v >> 8)) >> 8) << shift; // v / 255, exact below 65535
    };
    return channel(16) | channel(8) | channel(0);
}

// Steps through source positions for consecutive destination positions without a
// division per pixel: position d maps to floor(d * sourceSize / destSize). The step is
// 32.32 fixed point rounded up; for sides below 65536 pixels the excess it gathers stays
// below the distance of any non-integer quotient to the next integer, so every position
// equals the exact quotient.
class NearestStep {
  public:
    NearestStep(int first, int sourceSize, int destSize)
        : step_(((static_cast<uint64_t>(sourceSize) << 32) + destSize - 1) / destSize),
          position_(step_ * static_cast<uint64_t>(first)) {}
    int pos() const { return static_cast<int>(position_ >> 32); }
    void next() { position_ += step_; }

  private:
    uint64_t step_;
    uint64_t position_;
};

} // namespace

Canvas::Canvas(backend::PixelBuffer target) : target_(target) {
    state_.clip = {0, 0, std::max(target.width, 0), std::max(target.height, 0)};
    if (target.pixels == nullptr) state_.clip = {};
}

void Canvas::save(const Rect& clip, int originX, int originY) {
    stack_.push_back(state_);
    state_.clip = state_.clip.intersected(clip.translated(state_.originX, state_.originY));
    state_.originX += originX;
    state_.originY += originY;
}

void Canvas::restore() {
    PALUMEK_ASSERT(!stack_.empty(), "every Canvas::restore() matches a save()");
    if (stack_.empty()) return; // a release build keeps the outermost state
    state_ = stack_.back();
    stack_.pop_back();
}

Rect Canvas::clipInTarget() const {
    return state_.clip;
}

void Canvas::fillRect(const Rect& rect, TColor color) {
    const Rect r = state_.clip.intersected(rect.translated(state_.originX, state_.originY));
    if (r.empty()) return;
    // The first row pixel by pixel, the others copied from it: the copy runs at the
    // speed of the C library's block moves, which a plain loop does not reach.
    uint32_t* const first = target_.pixels + static_cast<ptrdiff_t>(r.y) * target_.pitch + r.x;
    std::fill_n(first, r.w, color);
    for (int y = 1; y < r.h; ++y)
        std::memcpy(first + static_cast<ptrdiff_t>(y) * target_.pitch, first,
                    static_cast<size_t>(r.w) * sizeof(uint32_t));
}

void Canvas::bevel(const Rect& rect, TColor light, TColor dark) {
    if (rect.empty()) return;
    // The light edges stop one pixel short, so the top-right and bottom-left corners
    // belong to the dark edges, as a raised edge is drawn.
    fillRect({rect.x, rect.y, rect.w - 1, 1}, light);
    fillRect({rect.x, rect.y, 1, rect.h - 1}, light);
    fillRect({rect.x, rect.bottom() - 1, rect.w, 1}, dark);
    fillRect({rect.right() - 1, rect.y, 1, rect.h}, dark);
}

void Canvas::frame(const Rect& rect, TColor color) {
    if (rect.empty()) return;
    fillRect({rect.x, rect.y, rect.w, 1}, color);
    fillRect({rect.x, rect.bottom() - 1, rect.w, 1}, color);
    fillRect({rect.x, rect.y, 1, rect.h}, color);
    fillRect({rect.right() - 1, rect.y, 1, rect.h}, color);
}

void Canvas::drawBitmap(int x, int y, const Bitmap& bitmap) {
    if (bitmap.empty()) return;
    const Rect dest{x + state_.originX, y + state_.originY, bitmap.width, bitmap.height};
    const Rect r = state_.clip.intersected(dest);
    if (r.empty()) return;
    for (int ty = r.y; ty < r.bottom(); ++ty) {
        const uint32_t* from =
            &bitmap.pixels[static_cast<size_t>(ty - dest.y) * bitmap.width + (r.x - dest.x)];
        uint32_t* to = target_.pixels + static_cast<ptrdiff_t>(ty) * target_.pitch + r.x;
        std::memcpy(to, from, static_cast<size_t>(r.w) * sizeof(uint32_t));
    }
}

void Canvas::stretchBitmap(const Rect& dest, const Bitmap& bitmap, bool transparent) {
    if (bitmap.empty() || dest.empty()) return;
    const Rect box = dest.translated(state_.originX, state_.originY);
    const Rect r = state_.clip.intersected(box);
    if (r.empty()) return;
    // The key colour is compared before scaling, so the left-out pixels scale with the
    // picture: a destination pixel is left out exactly when its source pixel is.
    const uint32_t key = bitmap.at(0, bitmap.height - 1);
    NearestStep row(r.y - box.y, bitmap.height, box.h);
    for (int ty = r.y; ty < r.bottom(); ++ty, row.next()) {
        const uint32_t* source = &bitmap.pixels[static_cast<size_t>(row.pos()) * bitmap.width];
        uint32_t* to = target_.pixels + static_cast<ptrdiff_t>(ty) * target_.pitch + r.x;
        NearestStep column(r.x - box.x, bitmap.width, box.w);
        if (transparent) {
            for (int i = 0; i < r.w; ++i, column.next()) {
                const uint32_t pixel = source[column.pos()];
                if (pixel != key) to[i] = pixel;
            }
        } else {
            for (int i = 0; i < r.w; ++i, column.next())
                to[i] = source[column.pos()];
        }
    }
}

void Canvas::drawText(int x, int y, const std::string& utf8, const FontFace& face, TColor color) {
    const Rect& clip = state_.clip;
    int penX = x + state_.originX;
    const int top = y + state_.originY;
    if (clip.empty() || top >= clip.bottom() || top + face.lineHeight() <= clip.y) return;
    const int baseline = top + face.ascent();

    size_t pos = 0;
    while (pos < utf8.size() && penX < clip.right()) {
        const uint32_t cp = base::nextCodepoint(utf8, pos);
        const FontFace::GlyphImage glyph = face.glyphImage(cp);
        const Rect box{penX + glyph.left, baseline - glyph.top, glyph.width, glyph.height};
        const Rect r = clip.intersected(box);
        for (int ty = r.y; ty < r.bottom() && r.w > 0; ++ty) {
            const uint8_t* cover =
                glyph.coverage + static_cast<size_t>(ty - box.y) * glyph.width + (r.x - box.x);
            uint32_t* to = target_.pixels + static_cast<ptrdiff_t>(ty) * target_.pitch + r.x;
            for (int i = 0; i < r.w; ++i) {
                if (cover[i] == 255)
                    to[i] = color;
                else if (cover[i] != 0)
                    to[i] = blend(to[i], color, cover[i]);
            }
        }
        penX += glyph.advance;
    }
}

} // namespace vcl
