// The program's one UTF-8 decoder: the texts it draws and the text typed to it.
//
// The rule: a well-formed sequence gives its code point; any byte that does not begin
// one (a stray continuation, a sequence cut short, an overlong form, a surrogate, a
// value past U+10FFFF, a byte no sequence starts with) stands for itself as a Latin-1
// character, and decoding goes on with the next byte. So text that was never UTF-8
// still shows its letters, and a broken byte never swallows the characters after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace base {

// The code point that starts at `pos` (below text.size()), moving `pos` past it.
inline uint32_t nextCodepoint(std::string_view text, size_t& pos) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(pos);
    int length = 0;
    uint32_t cp = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
    }
    if (length == 0 || pos + length > text.size()) {
        ++pos;
        return lead;
    }
    for (int i = 1; i < length; ++i) {
        const uint8_t next = byte(pos + i);
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return lead;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past the last code point are not text.
    static constexpr uint32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < smallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return lead;
    }
    pos += length;
    return cp;
}

} // namespace base
