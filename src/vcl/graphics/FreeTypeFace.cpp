// Glyph coverage and text metrics from a font file through FreeType.
#include "FreeTypeFace.h"

#include "base/Utf8.h"

#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>

namespace vcl {

namespace {

// A face of bitmaps only is used at a strike drawn for the wanted character height, never
// scaled. The character height of a strike is taken as its ascent: the old desktop's
// bitmap faces keep the room for accents above the capitals (their internal leading) as
// tall as their descent, so that ascent and em are one. "MS Sans Serif" has its 11-pixel
// characters in the strike 13 pixels tall and its 13-pixel ones in the strike of 16.
// Selects that strike; false when the face has none.
bool selectStrike(FT_Face face, int height) {
    for (int i = 0; i < face->num_fixed_sizes; ++i)
        if (FT_Select_Size(face, i) == 0 && ((face->size->metrics.ascender + 32) >> 6) == height)
            return true;
    return false;
}

} // namespace

std::unique_ptr<FreeTypeFace> FreeTypeFace::open(FT_Library library, const std::string& file,
                                                 int index, int height, bool embolden) {
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.c_str(), index, &face) != 0) return nullptr;
    const bool sized = FT_IS_SCALABLE(face)
                           ? FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(height)) == 0
                           : selectStrike(face, height);
    if (!sized) {
        FT_Done_Face(face);
        return nullptr;
    }
    std::unique_ptr<FreeTypeFace> result(new FreeTypeFace(face, file, embolden));
    // A file that opens but cannot render even a letter is as good as unreadable.
    if (result->render('x').advance <= 0) return nullptr;
    return result;
}

FreeTypeFace::FreeTypeFace(FT_Face face, std::string file, bool embolden)
    : face_(face), file_(std::move(file)), embolden_(embolden) {
    // The text height is ascent plus descent, each rounded from the font's design
    // units, the way the desktop measured a face: from the OS/2 table's window ascent
    // and descent where there is one, otherwise from the horizontal header.
    const FT_Size_Metrics& size = face->size->metrics;
    if (FT_IS_SCALABLE(face) && face->units_per_EM > 0) {
        double up = face->ascender, down = -face->descender;
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        if (os2 != nullptr && os2->usWinAscent + os2->usWinDescent > 0) {
            up = os2->usWinAscent;
            down = os2->usWinDescent;
        }
        const double pixelsPerUnit = static_cast<double>(size.y_ppem) / face->units_per_EM;
        ascent_ = static_cast<int>(std::lround(up * pixelsPerUnit));
        descent_ = static_cast<int>(std::lround(down * pixelsPerUnit));
    } else {
        ascent_ = static_cast<int>((size.ascender + 32) >> 6);
        descent_ = static_cast<int>((-size.descender + 32) >> 6);
    }
}

FreeTypeFace::~FreeTypeFace() {
    FT_Done_Face(face_);
}

FreeTypeFace::Glyph FreeTypeFace::render(uint32_t codepoint) const {
    Glyph glyph;
    // A character the face lacks renders as the face's own "missing" glyph (index 0).
    // Outlines are hinted by the face's own instructions and drawn smoothed. Looked at
    // side by side at 11 pixels, Liberation Sans drawn one-bit loses the weight of its
    // bold and misshapes its digits, and light hinting or none blurs the stems; the
    // layout's small text is crisp through the bitmap face and the bitmaps that faces
    // such as Tahoma carry for small sizes, which FreeType takes as they are.
    if (FT_Load_Char(face_, codepoint, FT_LOAD_DEFAULT) != 0) return glyph;
    FT_GlyphSlot slot = face_->glyph;
    if (embolden_) FT_GlyphSlot_Embolden(slot);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return glyph;
    glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO)
        return glyph; // colour glyphs: keep the advance, draw nothing
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.height = static_cast<int>(bitmap.rows);
    glyph.coverage.resize(static_cast<size_t>(glyph.width) * glyph.height);
    for (int y = 0; y < glyph.height; ++y) {
        const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        uint8_t* out = &glyph.coverage[static_cast<size_t>(y) * glyph.width];
        for (int x = 0; x < glyph.width; ++x) {
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            else
                out[x] = row[x];
        }
    }
    return glyph;
}

const FreeTypeFace::Glyph& FreeTypeFace::glyph(uint32_t codepoint) const {
    auto found = glyphs_.find(codepoint);
    if (found == glyphs_.end()) found = glyphs_.emplace(codepoint, render(codepoint)).first;
    return found->second;
}

int FreeTypeFace::textWidth(const std::string& utf8) const {
    int width = 0;
    for (size_t pos = 0; pos < utf8.size();)
        width += glyph(base::nextCodepoint(utf8, pos)).advance;
    return width;
}

FontFace::GlyphImage FreeTypeFace::glyphImage(uint32_t codepoint) const {
    const Glyph& g = glyph(codepoint);
    GlyphImage image;
    image.coverage = g.coverage.data();
    image.width = g.width;
    image.height = g.height;
    image.left = g.left;
    image.top = g.top;
    image.advance = g.advance;
    return image;
}

} // namespace vcl
