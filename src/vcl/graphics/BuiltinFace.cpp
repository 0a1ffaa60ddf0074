// The drawn fallback face: ASCII shapes, Latin-1 letters composed from a base letter
// and an accent, a box for everything else; scaled by whole pixels to stay crisp.
#include "BuiltinFace.h"

#include "BuiltinGlyphs.h"
#include "base/Utf8.h"

#include <algorithm>
#include <string_view>

namespace vcl {

namespace {

using builtin::kGlyphColumns;
using builtin::kGlyphRows;

// A character cell: two rows above the capitals for their accents, then the glyph rows.
constexpr int kAccentRows = 2;
constexpr int kCellRows = kAccentRows + kGlyphRows;
constexpr int kCellAscent = kAccentRows + 7;
constexpr int kCellAdvance = kGlyphColumns + 1;
using Cell = std::array<uint8_t, kCellRows>;

enum class Mark : uint8_t { None, Grave, Acute, Circumflex, Tilde, Diaeresis, Ring, Cedilla };

// The two rows of each mark; a cedilla hangs below the baseline, the others sit above.
constexpr uint8_t kMarkRows[][2] = {
    {0x00, 0x00}, {0x08, 0x04}, {0x02, 0x04}, {0x04, 0x0A},
    {0x0D, 0x16}, {0x00, 0x0A}, {0x0E, 0x0A}, {0x04, 0x0C},
};

struct Composed {
    char base;
    Mark mark;
};

// U+00C0 to U+00FF as a base letter and a mark; letters without a shape of their own
// borrow the nearest ASCII one.
constexpr Composed kLatin1Letters[64] = {
    {'A', Mark::Grave},      {'A', Mark::Acute}, {'A', Mark::Circumflex}, {'A', Mark::Tilde},
    {'A', Mark::Diaeresis},  {'A', Mark::Ring},  {'A', Mark::None},       {'C', Mark::Cedilla},
    {'E', Mark::Grave},      {'E', Mark::Acute}, {'E', Mark::Circumflex}, {'E', Mark::Diaeresis},
    {'I', Mark::Grave},      {'I', Mark::Acute}, {'I', Mark::Circumflex}, {'I', Mark::Diaeresis},
    {'D', Mark::None},       {'N', Mark::Tilde}, {'O', Mark::Grave},      {'O', Mark::Acute},
    {'O', Mark::Circumflex}, {'O', Mark::Tilde}, {'O', Mark::Diaeresis},  {'x', Mark::None},
    {'0', Mark::None},       {'U', Mark::Grave}, {'U', Mark::Acute},      {'U', Mark::Circumflex},
    {'U', Mark::Diaeresis},  {'Y', Mark::Acute}, {'P', Mark::None},       {'B', Mark::None},
    {'a', Mark::Grave},      {'a', Mark::Acute}, {'a', Mark::Circumflex}, {'a', Mark::Tilde},
    {'a', Mark::Diaeresis},  {'a', Mark::Ring},  {'a', Mark::None},       {'c', Mark::Cedilla},
    {'e', Mark::Grave},      {'e', Mark::Acute}, {'e', Mark::Circumflex}, {'e', Mark::Diaeresis},
    {'i', Mark::Grave},      {'i', Mark::Acute}, {'i', Mark::Circumflex}, {'i', Mark::Diaeresis},
    {'o', Mark::None},       {'n', Mark::Tilde}, {'o', Mark::Grave},      {'o', Mark::Acute},
    {'o', Mark::Circumflex}, {'o', Mark::Tilde}, {'o', Mark::Diaeresis},  {'+', Mark::None},
    {'o', Mark::None},       {'u', Mark::Grave}, {'u', Mark::Acute},      {'u', Mark::Circumflex},
    {'u', Mark::Diaeresis},  {'y', Mark::Acute}, {'p', Mark::None},       {'y', Mark::Diaeresis},
};

Cell asciiCell(char c) {
    Cell cell{};
    const auto& rows = builtin::kAsciiGlyphs[static_cast<uint8_t>(c) - builtin::kFirstAscii];
    std::copy(std::begin(rows), std::end(rows), cell.begin() + kAccentRows);
    return cell;
}

Cell boxCell() {
    Cell cell{};
    for (int row = kAccentRows; row < kCellAscent; ++row)
        cell[row] = 0x11;
    cell[kAccentRows] = cell[kCellAscent - 1] = 0x1F;
    return cell;
}

// The glyph turned half a turn, for the inverted marks of Spanish.
Cell upsideDown(char c) {
    Cell cell{};
    const Cell upright = asciiCell(c);
    for (int row = 0; row < 7; ++row) {
        uint8_t bits = upright[kAccentRows + 6 - row], mirrored = 0;
        for (int col = 0; col < kGlyphColumns; ++col)
            if (bits & (1 << col)) mirrored |= 1 << (kGlyphColumns - 1 - col);
        cell[kAccentRows + row] = mirrored;
    }
    return cell;
}

Cell composedCell(const Composed& letter) {
    Cell cell = asciiCell(letter.base);
    const auto& mark = kMarkRows[static_cast<int>(letter.mark)];
    if (letter.mark == Mark::None) return cell;
    if (letter.mark == Mark::Cedilla) {
        cell[kCellRows - 2] |= mark[0];
        cell[kCellRows - 1] |= mark[1];
        return cell;
    }
    // Capitals take the mark in the rows above them; small letters in place of the
    // space (and the dot of the i) above their x-height.
    const bool small = letter.base >= 'a' && letter.base <= 'z';
    const int top = small ? kAccentRows : 0;
    cell[top] = mark[0];
    cell[top + 1] = mark[1];
    return cell;
}

Cell cellFor(uint32_t cp) {
    if (cp >= 32 && cp < 127) return asciiCell(static_cast<char>(cp));
    if (cp >= 0xC0 && cp <= 0xFF) return composedCell(kLatin1Letters[cp - 0xC0]);
    switch (cp) {
    case 0xA0:
        return asciiCell(' ');
    case 0xA1:
        return upsideDown('!');
    case 0xAB:
        return asciiCell('<');
    case 0xAD:
        return asciiCell('-');
    case 0xB7:
        return asciiCell('.');
    case 0xBB:
        return asciiCell('>');
    case 0xBF:
        return upsideDown('?');
    default:
        return boxCell();
    }
}

} // namespace

BuiltinFace::BuiltinFace(int height, bool bold)
    : scale_(std::max(1, (height + kCellRows / 2) / kCellRows)) {
    const int boldExtra = bold ? scale_ : 0;
    width_ = kGlyphColumns * scale_ + boldExtra;
    advance_ = kCellAdvance * scale_ + boldExtra;
    for (uint32_t cp = 0; cp < glyphs_.size(); ++cp) {
        const Cell cell = cp < 256 ? cellFor(cp) : boxCell();
        auto& coverage = glyphs_[cp].coverage;
        coverage.assign(static_cast<size_t>(width_) * kCellRows * scale_, 0);
        for (int y = 0; y < kCellRows * scale_; ++y) {
            const uint8_t bits = cell[y / scale_];
            for (int col = 0; col < kGlyphColumns; ++col) {
                if (!(bits & (0x10 >> col))) continue;
                // Bold smears each pixel to the right by one unit of the scale.
                const int from = col * scale_, to = from + scale_ + boldExtra;
                std::fill(coverage.begin() + static_cast<ptrdiff_t>(y) * width_ + from,
                          coverage.begin() + static_cast<ptrdiff_t>(y) * width_ + to, 255);
            }
        }
    }
}

int BuiltinFace::lineHeight() const {
    return kCellRows * scale_;
}
int BuiltinFace::ascent() const {
    return kCellAscent * scale_;
}

const BuiltinFace::Glyph& BuiltinFace::glyphFor(uint32_t codepoint) const {
    return glyphs_[std::min<uint32_t>(codepoint, 256)];
}

int BuiltinFace::textWidth(const std::string& utf8) const {
    int width = 0;
    for (size_t pos = 0; pos < utf8.size(); width += advance_)
        base::nextCodepoint(utf8, pos);
    return width;
}

FontFace::GlyphImage BuiltinFace::glyphImage(uint32_t codepoint) const {
    GlyphImage image;
    image.coverage = glyphFor(codepoint).coverage.data();
    image.width = width_;
    image.height = kCellRows * scale_;
    image.top = ascent();
    image.advance = advance_;
    return image;
}

} // namespace vcl
