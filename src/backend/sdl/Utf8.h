// Splits UTF-8 text, as SDL delivers typed text, into Unicode code points.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace backend {

// Every malformed or truncated sequence becomes one U+FFFD and decoding goes on
// after it, so a stray byte never swallows the characters that follow.
std::vector<uint32_t> decodeUtf8(std::string_view text);

} // namespace backend
