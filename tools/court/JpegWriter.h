// Saves a picture as a baseline JFIF 1.01 JPEG with 4:2:0 colour sampling, through libjpeg.
#pragma once

#include "common/Image.h"

#include <string>

namespace assets {

void writeJpeg(const std::string& path, const Image& image, int quality);

} // namespace assets
