// Drawing into the framebuffer: fills, bevels, pictures and text, each clipped to the
// current clip rectangle and offset by the current origin.
#pragma once

#include "Bitmap.h"
#include "Font.h"
#include "backend/Backend.h"

#include <string>
#include <vector>

namespace vcl {

using TColor = uint32_t; // 0x00RRGGBB

class Canvas {
  public:
    explicit Canvas(backend::PixelBuffer target);

    // Narrows the clip to `rect` (in current coordinates) and moves the origin to
    // `origin` (in current coordinates) until the matching restore().
    void save(const backend::Rect& clip, int originX, int originY);
    void restore();
    backend::Rect clipInTarget() const; // the clip in framebuffer coordinates

    void fillRect(const backend::Rect& rect, TColor color);
    // A raised bevel one pixel wide just inside `rect`: top and left light, bottom and
    // right dark.
    void bevel(const backend::Rect& rect, TColor light, TColor dark);
    // A 1-pixel outline
    void frame(const backend::Rect& rect, TColor color);
    // The bitmap at its own size with its top-left corner at (x, y).
    void drawBitmap(int x, int y, const Bitmap& bitmap);
    // The bitmap scaled into `dest` by nearest pixel. When `transparent`, pixels equal
    // to the bitmap's bottom-left pixel are left out (the mask scales with it).
    void stretchBitmap(const backend::Rect& dest, const Bitmap& bitmap, bool transparent);
    // UTF-8 text with its top-left corner at (x, y), anti-aliased over what is there.
    void drawText(int x, int y, const std::string& utf8, const FontFace& face, TColor color);

  private:
    struct State {
        backend::Rect clip; // in target coordinates
        int originX = 0, originY = 0;
    };
    backend::PixelBuffer target_;
    std::vector<State> stack_;
    State state_;
};

} // namespace vcl
