// The picture readers: BMP, ICO and the JPEG wrapper around libjpeg.
#include "Check.h"

#include "vcl/graphics/ImageReaders.h"

#include <string>

namespace fuzzing {

namespace {

// Throws a Finding at the first promise that fails. The callers' handlers catch only the readers'
// own exceptions, so a Finding raised inside their try blocks still gets out.
void checkBitmap(const vcl::Bitmap& bitmap, const char* what) {
    require(bitmap.width > 0 && bitmap.height > 0,
            std::string(what) + " accepted with no pixels: " + std::to_string(bitmap.width) +
                " x " + std::to_string(bitmap.height));
    // Both sides are known to be positive here, and the cast widens the product: 65536 x 65536
    // overflows 32 bits but fits a 64-bit size_t.
    require(bitmap.pixels.size() == static_cast<size_t>(bitmap.width) * bitmap.height,
            std::string(what) + " whose pixels do not match its size");
    for (uint32_t pixel : bitmap.pixels)
        require(pixel <= 0xFFFFFF, std::string(what) + " with a pixel above 24 bits");
}

void checkRefusal(const std::exception& error, const char* what) {
    require(error.what()[0] != '\0', std::string(what) + " refused without a message");
}

} // namespace

void bmp(Bytes bytes) {
    try {
        checkBitmap(vcl::readBmp(bytes), "bitmap");
    } catch (const vcl::PictureError& error) {
        checkRefusal(error, "bitmap");
    }
}

void ico(Bytes bytes) {
    try {
        const vcl::IconPicture icon = vcl::readIco(bytes);
        checkBitmap(icon.bitmap, "icon");
        // One mask byte for each pixel; as checkBitmap has tied the pixels to width x height, this
        // ties the mask to them too.
        require(icon.alpha.size() == icon.bitmap.pixels.size(), "icon whose mask does not match");
        for (uint8_t a : icon.alpha)
            require(a == 0 || a == 255, "icon with a partial mask");
    } catch (const vcl::PictureError& error) {
        checkRefusal(error, "icon");
    }
}

// libjpeg must never print or end the process: its errors and its warnings both come
// back through the wrapper as exceptions.
void jpeg(Bytes bytes) {
    // If a Finding escapes, unwinding destroys the capture and so restores stderr before an outer
    // handler prints the message.
    StderrCapture capture;
    bool headerRead = false;
    vcl::JpegHeader header;
    try {
        header = vcl::readJpegHeader(bytes);
        headerRead = true;
        require(header.width > 0 && header.height > 0, "JPEG header with no pixels");
    } catch (const vcl::PictureError& error) {
        checkRefusal(error, "JPEG header");
    }
    // Decoding is tried even after a refused header, since data that decodes then shows the two
    // readers disagreeing.
    try {
        const vcl::Bitmap bitmap = vcl::decodeJpeg(bytes);
        // Comes before the size comparison because header keeps its initial values after a
        // refusal.
        require(headerRead, "JPEG decoded whose header was refused");
        checkBitmap(bitmap, "JPEG");
        require(bitmap.width == header.width && bitmap.height == header.height,
                "JPEG decoded at another size than its header gives");
    } catch (const vcl::JpegDecodeError& error) {
        checkRefusal(error, "JPEG data");
    }
    const std::string printed = capture.finish();
    require(printed.empty(), "libjpeg wrote to stderr: " + printed);
}

} // namespace fuzzing
