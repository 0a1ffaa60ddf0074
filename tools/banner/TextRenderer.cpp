// Sets a line of text into a coverage map with FreeType, in a face found through fontconfig.
#include "banner/TextRenderer.h"

#include <algorithm>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <stdexcept>

namespace assets {

// Finds a font file through fontconfig, opens it with FreeType and either measures a line of text
// or draws it into a coverage map. The constructor opens the face, and both measure and draw then
// run the text through layOut, which decodes it, applies kerning and moves the pen. Because the
// two share that path, a measured width can be used to place a drawn line. Both also set the pixel
// size on the one shared face, so each call replaces the size the last one left.
struct TextRenderer::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

namespace {

std::string matchFont(const std::string& pattern, int& index) {
    if (!FcInit()) throw std::runtime_error("fontconfig did not start");
    FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    if (wanted == nullptr) throw std::runtime_error("bad font pattern " + pattern);
    // Fontconfig expects both substitutions before a match: the configured rules first, then
    // defaults for whatever the pattern leaves open.
    FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
    FcDefaultSubstitute(wanted);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, wanted, &result);
    FcPatternDestroy(wanted);
    FcChar8* file = nullptr;
    if (found == nullptr || FcPatternGetString(found, FC_FILE, 0, &file) != FcResultMatch) {
        if (found != nullptr) FcPatternDestroy(found);
        throw std::runtime_error("no font matches " + pattern);
    }
    // file points into memory owned by found, so the path is copied before the pattern is
    // destroyed.
    std::string path(reinterpret_cast<const char*>(file));
    // Zero stays in place when the match carries no index; a collection file holds several faces
    // and needs the real one.
    index = 0;
    FcPatternGetInteger(found, FC_INDEX, 0, &index);
    FcPatternDestroy(found);
    return path;
}

// Decodes UTF-8 into code points; the banner's texts are short and well formed.
std::vector<FT_ULong> codePoints(const std::string& text) {
    std::vector<FT_ULong> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        int extra = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : c >= 0xc0 ? 1 : 0;
        // The mask keeps the payload bits of the lead byte. For the bytes c3 b3, extra is 1, c3 &
        // 1f gives 3, and the loop makes (3 << 6) | 33 = f3 in hexadecimal, the letter ó.
        FT_ULong cp = extra == 0 ? c : c & (0x3f >> extra);
        for (int k = 1; k <= extra && i + k < text.size(); ++k) {
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

// Loads each glyph of the text in turn and hands it to use(slot, pen) with the pen position
// in 26.6 fixed point, kerning applied; returns the pen position after the last glyph.
template <typename Use>
FT_Pos layOut(FT_Face face, const std::string& text, int pixelSize, FT_Int32 flags, Use use) {
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
    FT_Pos pen = 0;
    FT_UInt previous = 0;
    for (FT_ULong cp : codePoints(text)) {
        const FT_UInt glyph = FT_Get_Char_Index(face, cp);
        // Kerning belongs to a pair, so the first glyph, with no predecessor, gets none.
        if (previous != 0 && FT_HAS_KERNING(face)) {
            FT_Vector kern;
            FT_Get_Kerning(face, previous, glyph, FT_KERNING_DEFAULT, &kern);
            pen += kern.x;
        }
        if (FT_Load_Glyph(face, glyph, flags) != 0) continue;
        use(face->glyph, pen);
        pen += face->glyph->advance.x;
        previous = glyph;
    }
    return pen;
}

} // namespace

TextRenderer::TextRenderer(const std::string& pattern) : impl_(new Impl) {
    int index = 0;
    file_ = matchFont(pattern, index);
    if (FT_Init_FreeType(&impl_->library) != 0 ||
        FT_New_Face(impl_->library, file_.c_str(), index, &impl_->face) != 0) {
        delete impl_;
        throw std::runtime_error("FreeType cannot open " + file_);
    }
}

TextRenderer::~TextRenderer() {
    // The face goes first, because closing the library also frees the faces it still owns.
    FT_Done_Face(impl_->face);
    FT_Done_FreeType(impl_->library);
    delete impl_;
}

int TextRenderer::measure(const std::string& text, int pixelSize) {
    const FT_Pos end =
        layOut(impl_->face, text, pixelSize, FT_LOAD_DEFAULT, [](FT_GlyphSlot, FT_Pos) {});
    // Adding 32, half a pixel in 26.6 units, rounds to the nearest pixel: 100 units become 132 >>
    // 6 = 2.
    return static_cast<int>((end + 32) >> 6);
}

void TextRenderer::draw(Coverage& into, const std::string& text, int pixelSize, int x,
                        int baseline) {
    layOut(impl_->face, text, pixelSize, FT_LOAD_RENDER, [&](FT_GlyphSlot slot, FT_Pos pen) {
        const FT_Bitmap& bitmap = slot->bitmap;
        const int left = x + static_cast<int>((pen + 32) >> 6) + slot->bitmap_left;
        // bitmap_top counts upwards from the baseline while rows count downwards, hence the
        // subtraction: baseline 62 and top 40 start at row 22.
        const int top = baseline - slot->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            for (unsigned col = 0; col < bitmap.width; ++col) {
                const int px = left + static_cast<int>(col);
                const int py = top + static_cast<int>(row);
                if (px < 0 || py < 0 || px >= into.width || py >= into.height) continue;
                int& a = into.alpha[static_cast<std::size_t>(py) * into.width + px];
                // Keeping the larger value stops a glyph's empty border from erasing a neighbour's
                // ink where their boxes overlap.
                a = std::max(a, static_cast<int>(bitmap.buffer[row * bitmap.pitch + col]));
            }
        }
    });
}

} // namespace assets
