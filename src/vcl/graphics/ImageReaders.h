// Readers for the picture formats the program carries: BMP, ICO and JPEG.
#pragma once

#include "Bitmap.h"

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace vcl {

// Thrown by a reader when its bytes are not a picture it can read.
class PictureError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Uncompressed Windows bitmap (BITMAPINFOHEADER or later; 1, 4, 8, 24 or 32 bits per
// pixel, bottom-up or top-down). Throws PictureError.
Bitmap readBmp(std::span<const uint8_t> bytes);

// The first (largest when several) picture of an icon file, with its AND mask applied
// as alpha in the top byte (0xFF opaque). Throws PictureError.
struct IconPicture {
    Bitmap bitmap;              // colour, 0x00RRGGBB
    std::vector<uint8_t> alpha; // 0 or 255 per pixel
};
IconPicture readIco(std::span<const uint8_t> bytes);

// A JPEG is read in two steps, as the window needs: the header when the layout is
// loaded (a broken header fails the start), the pixels when first drawn.
struct JpegHeader {
    int width = 0;
    int height = 0;
    int components = 0;
};
// Throws PictureError with libjpeg's text when the header cannot be read.
JpegHeader readJpegHeader(std::span<const uint8_t> bytes);

// Thrown when the image data is broken; `code` is libjpeg's message number.
class JpegDecodeError : public std::runtime_error {
  public:
    JpegDecodeError(int code, const std::string& what) : std::runtime_error(what), code(code) {}
    int code;
};
// Decodes at full size into 24-bit colour. Warnings (corrupt but decodable data) are
// reported as errors too, so broken data never passes silently. Throws JpegDecodeError.
Bitmap decodeJpeg(std::span<const uint8_t> bytes);

} // namespace vcl
