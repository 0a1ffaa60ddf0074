// The device-independent bitmap layout that BMP files and icon pictures share: an info
// header, an optional colour table, then rows of pixels. Every read is checked.
#pragma once

#include "ImageReaders.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vcl::dib {

// The largest side a picture may have; forged headers beyond it are refused before any
// memory is set aside for them.
constexpr int kMaxSide = 16384;

// Little-endian numbers at checked offsets; reading past the end throws PictureError.
uint16_t u16(std::span<const uint8_t> bytes, size_t offset);
uint32_t u32(std::span<const uint8_t> bytes, size_t offset);

struct Info {
    int width = 0;
    int height = 0; // of the colour picture, without an icon's mask
    bool topDown = false;
    int bitCount = 0;
    uint32_t masks[4] = {};        // red, green, blue, alpha, for 16 and 32 bits per pixel
    bool hasMasks = false;         // pixels are split by `masks` rather than stored as BGR
    std::vector<uint32_t> palette; // 0x00RRGGBB
    size_t tableEnd = 0;           // offset just past the header, masks and colour table
};

// Reads the header at the start of `dib`. An icon's header counts the colour rows
// and the mask rows together, so `iconHeight` halves it.
Info readInfo(std::span<const uint8_t> dib, bool iconHeight);

// Bytes per row of `width` pixels of `bitCount` bits: rows are padded to 4 bytes.
uint64_t rowStride(int width, int bitCount);

// The pixels at `offset`, rows bottom-up unless the header said top-down. When
// `alpha` is given, the top byte of 32-bit pixels is copied there as well.
Bitmap readPixels(std::span<const uint8_t> dib, const Info& info, size_t offset,
                  std::vector<uint8_t>* alpha = nullptr);

} // namespace vcl::dib
