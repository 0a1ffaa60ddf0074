// Writes a picture as an 8-bit PNG, deflated with zlib: RGB, or RGBA when an alpha is given.
#pragma once

#include "common/FileOut.h"
#include "common/Image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace assets {

// `alpha` holds one opacity a pixel (0 transparent, 255 opaque), rows packed; empty for
// none.
Bytes encodePng(const Image& image, const std::vector<std::uint8_t>& alpha = {});
void writePng(const std::string& path, const Image& image,
              const std::vector<std::uint8_t>& alpha = {});

} // namespace assets
