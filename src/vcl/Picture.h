// A picture of the layout: a bitmap, or a JPEG read at once up to its header and
// decoded when first drawn.
#pragma once

#include "vcl/SysUtils.h"
#include "vcl/graphics/Bitmap.h"

#include <span>
#include <string>

class EJPEG : public Exception {
  public:
    using Exception::Exception;
    const char* ClassName() const override { return "EJPEG"; }
};

class TPicture {
  public:
    // Reads a picture resource of the program by name (a BMP, or a JPEG's header).
    // Throws EResourceError when it cannot be read.
    void LoadFromResource(const std::string& name);
    void LoadBitmap(std::span<const unsigned char> bytes);
    void LoadJpeg(std::span<const unsigned char> bytes);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool IsJpeg() const { return jpeg_; }
    // The pixels; a JPEG is decoded on the first call. A JPEG whose data is broken
    // throws EJPEG once, and draws nothing from then on.
    const vcl::Bitmap* Bitmap();

  private:
    vcl::Bitmap bitmap_;
    std::span<const unsigned char> jpegBytes_;
    int width_ = 0, height_ = 0;
    bool jpeg_ = false;
    bool decoded_ = false;
    bool failed_ = false;
};
