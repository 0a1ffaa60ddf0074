// Reading the layout's pictures from the program's resources.
#include "vcl/Picture.h"

#include "vcl/graphics/ImageReaders.h"
#include "win/Resources.h"

// Finds a picture's bytes in the program's resources and turns them into pixels, a BMP at once and
// a JPEG only when Bitmap() first asks for it. A name is looked up under BITMAP before JPEG, so
// the bitmap wins when both exist. The load methods leave the size and the flags that Bitmap()
// chooses by: decoded_ hands out the stored pixels, while failed_, or nothing loaded, gives null.
void TPicture::LoadFromResource(const std::string& name) {
    if (const win::Resource* r = win::findResource("BITMAP", name)) return LoadBitmap(r->bytes);
    if (const win::Resource* r = win::findResource("JPEG", name)) return LoadJpeg(r->bytes);
    throw EResourceError("Resource " + name + " not found");
}

void TPicture::LoadBitmap(std::span<const unsigned char> bytes) {
    try {
        bitmap_ = vcl::readBmp(bytes);
    } catch (const vcl::PictureError& error) {
        throw EResourceError(std::string("Bitmap image is not valid: ") + error.what());
    }
    width_ = bitmap_.width;
    height_ = bitmap_.height;
    jpeg_ = false;
    decoded_ = true;
}

void TPicture::LoadJpeg(std::span<const unsigned char> bytes) {
    vcl::JpegHeader header;
    try {
        header = vcl::readJpegHeader(bytes);
    } catch (const vcl::PictureError& error) {
        throw EResourceError(std::string("JPEG image is not valid: ") + error.what());
    }
    // Only a view is kept: the bytes must stay in place until Bitmap() has decoded them.
    jpegBytes_ = bytes;
    width_ = header.width;
    height_ = header.height;
    jpeg_ = true;
    decoded_ = false;
    failed_ = false;
}

const vcl::Bitmap* TPicture::Bitmap() {
    if (decoded_) return &bitmap_;
    if (failed_ || !jpeg_) return nullptr;
    try {
        bitmap_ = vcl::decodeJpeg(jpegBytes_);
        decoded_ = true;
        return &bitmap_;
    } catch (const vcl::JpegDecodeError& error) {
        failed_ = true; // decoded once: a broken picture is reported once, then left blank
        throw EJPEG("JPEG error #" + std::to_string(error.code));
    }
}
