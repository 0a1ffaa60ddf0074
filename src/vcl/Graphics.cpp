// The colour scheme and font lookup.
#include "vcl/Graphics.h"

#include <array>

namespace {
// The desktop's colour scheme: light grey faces, white highlights, grey shadows and a
// pale blue caption gradient.
constexpr std::array<TColor, static_cast<size_t>(SystemColor::Count)> kScheme = {
    0xF0F0F0, // BtnFace
    0xFFFFFF, // BtnHighlight
    0xA0A0A0, // BtnShadow
    0x000000, // BtnText
    0x696969, // DkShadow3D
    0xB9D1EA, // GradientActiveCaption
    0x000000, // WindowText
    0xFFFFFF, // Window
    0x99B4D1, // ActiveCaption
    0x000000, // CaptionText
    0x3399FF, // Highlight
    0xFFFFFF, // HighlightText
};
} // namespace

TColor ColorToRGB(TColor color) {
    if ((color & kSystemColorFlag) != kSystemColorFlag) return color & 0xFFFFFF;
    size_t index = color & 0xFF;
    return index < kScheme.size() ? kScheme[index] : 0;
}

const vcl::FontFace& TFont::face() const {
    vcl::FontKey key{Name, Height, Bold};
    if (!face_ || !(key == faceKey_)) {
        face_ = vcl::FontFace::get(key);
        faceKey_ = key;
    }
    return *face_;
}
