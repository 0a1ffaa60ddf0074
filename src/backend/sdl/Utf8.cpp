// Decodes UTF-8 strictly: no overlong forms, no surrogates, nothing above U+10FFFF.
#include "backend/sdl/Utf8.h"

namespace backend {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

} // namespace

std::vector<uint32_t> decodeUtf8(std::string_view text) {
    std::vector<uint32_t> points;
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        // The smallest code point that needs this many bytes. C0 80 decodes to 0, below the 0x80
        // of a two-byte form, so it counts as overlong.
        uint32_t point = 0, minimum = 0;
        if (lead < 0x80) {
            length = 1, point = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, point = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, point = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, point = lead & 0x07, minimum = 0x10000;
        } else {
            // A continuation byte with no lead, or a byte from F8 up, costs one replacement and
            // one byte.
            points.push_back(kReplacement);
            ++i;
            continue;
        }
        size_t taken = 1;
        // Stops before the first byte that does not continue the sequence, leaving it to be
        // decoded as a lead: E2 82 41 gives U+FFFD, then A.
        while (taken < length && i + taken < text.size() &&
               isContinuation(static_cast<unsigned char>(text[i + taken]))) {
            point = (point << 6) | (static_cast<unsigned char>(text[i + taken]) & 0x3F);
            ++taken;
        }
        const bool valid = taken == length && point >= minimum && point <= 0x10FFFF &&
                           !(point >= 0xD800 && point <= 0xDFFF);
        points.push_back(valid ? point : kReplacement);
        // The lead is counted in taken, so even a rejected sequence moves on by at least one byte.
        i += taken;
    }
    return points;
}

} // namespace backend
