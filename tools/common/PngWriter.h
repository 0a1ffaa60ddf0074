// Writes a picture as an 8-bit RGB PNG, deflated with zlib.
#pragma once

#include "common/FileOut.h"
#include "common/Image.h"

#include <string>

namespace assets {

Bytes encodePng(const Image& image);
void writePng(const std::string& path, const Image& image);

} // namespace assets
