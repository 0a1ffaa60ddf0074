// One font file opened with FreeType at one pixel size, its glyphs rendered once and kept.
#pragma once

#include "Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <unordered_map>
#include <vector>

namespace vcl {

class FreeTypeFace final : public FontFace {
  public:
    // The face in `file` at an em of `height` pixels; nullptr when FreeType cannot read
    // the file or cannot size it (a face of bitmaps only without a strike of that height).
    // `embolden` thickens a regular face that stands in for a bold one.
    static std::unique_ptr<FreeTypeFace> open(FT_Library library, const std::string& file,
                                              int index, int height, bool embolden);
    ~FreeTypeFace() override;

    int lineHeight() const override { return ascent_ + descent_; }
    int ascent() const override { return ascent_; }
    int textWidth(const std::string& utf8) const override;
    GlyphImage glyphImage(uint32_t codepoint) const override;
    std::string fileName() const override { return file_; }

  private:
    FreeTypeFace(FT_Face face, std::string file, bool embolden);
    struct Glyph {
        int left = 0, top = 0, width = 0, height = 0, advance = 0;
        std::vector<uint8_t> coverage;
    };
    const Glyph& glyph(uint32_t codepoint) const;
    Glyph render(uint32_t codepoint) const;

    FT_Face face_;
    std::string file_;
    bool embolden_;
    int ascent_ = 0, descent_ = 0;
    // Nodes of an unordered_map stay put as it grows, so handed-out coverage stays valid.
    mutable std::unordered_map<uint32_t, Glyph> glyphs_;
};

} // namespace vcl
