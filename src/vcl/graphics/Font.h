// Fonts: a face found through fontconfig for a family name, rendered with FreeType.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vcl {

// What tells one face from another: the family asked for, the size and the weight.
struct FontKey {
    std::string name = "MS Sans Serif"; // the family asked for
    int height = 11;                    // character height in pixels: an em of this size
    bool bold = false;
    bool operator==(const FontKey&) const = default;
};

struct GlyphRun; // opaque

// One face at one pixel size, with its glyphs cached. Faces are shared: get() returns
// the same object for the same key.
class FontFace {
  public:
    static std::shared_ptr<FontFace> get(const FontKey& key);
    virtual ~FontFace() = default;

    virtual int lineHeight() const = 0; // ascent + descent, rounded: the text height
    virtual int ascent() const = 0;
    // Width in pixels of a UTF-8 text drawn with this face.
    virtual int textWidth(const std::string& utf8) const = 0;
    // The cached coverage (0..255) of one glyph, so that the canvas can blend whole rows
    // without a call per pixel: `height` rows of `width` bytes whose top-left pixel lies
    // at (left, -top) from the pen on the baseline, and the advance of the pen. The
    // coverage stays valid as long as the face lives.
    struct GlyphImage {
        const uint8_t* coverage = nullptr;
        int width = 0, height = 0, left = 0, top = 0, advance = 0;
    };
    virtual GlyphImage glyphImage(uint32_t codepoint) const = 0;
    // Which file was matched (for messages and tests); empty for the built-in face.
    virtual std::string fileName() const = 0;
};

} // namespace vcl
