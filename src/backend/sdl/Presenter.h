// Putting the game's picture on a window whose own surface SDL cannot hand out in a
// format the game draws into: the game draws into a copy (0x00RRGGBB) and a presenter
// carries the changed rectangles over.
#pragma once

#include "backend/Backend.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace backend {

class Presenter {
  public:
    virtual ~Presenter() = default;
    // Called with the window's size in pixels before the first present and after
    // every change of it; an empty text, or why the window cannot be drawn into.
    virtual std::string resize(int width, int height) = 0;
    // Shows these rectangles (clipped to the size) of the picture, rows `pitch`
    // pixels apart.
    virtual void present(const uint32_t* pixels, int pitch, std::span<const Rect> rects) = 0;
    // Pixels of its own, at the size of the last resize with rows as wide as it, that
    // the game draws into directly where no conversion is needed; else null, and the
    // game draws into a copy that present() converts.
    virtual uint32_t* ownPixels() { return nullptr; }
};

} // namespace backend
