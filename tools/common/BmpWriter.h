// Writes a picture as an uncompressed 24-bit Windows bitmap.
#pragma once

#include "common/FileOut.h"
#include "common/Image.h"

#include <string>

namespace assets {

// File header, BITMAPINFOHEADER, then the rows from the bottom up in blue-green-red order,
// each padded to a multiple of four bytes.
Bytes encodeBmp24(const Image& image);
void writeBmp24(const std::string& path, const Image& image);

} // namespace assets
