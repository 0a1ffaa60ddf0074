// The drawn fallback face: a small pixel font of our own, scaled to the wanted height,
// so that text still shows when no font file can be found or read.
#pragma once

#include "Font.h"

#include <array>
#include <vector>

namespace vcl {

class BuiltinFace final : public FontFace {
  public:
    BuiltinFace(int height, bool bold);

    int lineHeight() const override;
    int ascent() const override;
    int textWidth(const std::string& utf8) const override;
    GlyphImage glyphImage(uint32_t codepoint) const override;
    std::string fileName() const override { return {}; }

  private:
    struct Glyph {
        std::vector<uint8_t> coverage;
    };
    const Glyph& glyphFor(uint32_t codepoint) const;

    int scale_;
    int width_;                     // of every glyph's image, in pixels
    int advance_;                   // the same for every character
    std::array<Glyph, 257> glyphs_; // Latin-1, then the box shown for anything else
};

} // namespace vcl
