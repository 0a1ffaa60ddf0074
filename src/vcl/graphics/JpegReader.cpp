// Reading JPEG pictures from memory with libjpeg. Its errors and warnings come back
// here through an error manager of our own, so the decoder never prints a word or
// ends the process; no C++ exception passes through libjpeg's frames.
#include "ImageReaders.h"

#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <new>
#include <string>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace vcl {

namespace {

constexpr int kMaxSide = 16384;
// libjpeg's own working memory for one picture; a forged header asking for more fails.
constexpr long kMaxDecoderMemory = 256L * 1024 * 1024;

// Everything the error handler touches is plain data, so jumping back over libjpeg's
// frames skips no destructor.
struct ErrorState {
    jpeg_error_mgr manager; // first, so libjpeg's pointer to it is a pointer to us
    std::jmp_buf jump;
    int code;
    char text[JMSG_LENGTH_MAX];
};

[[noreturn]] void failJump(j_common_ptr cinfo) {
    auto* state = reinterpret_cast<ErrorState*>(cinfo->err);
    state->code = state->manager.msg_code;
    state->manager.format_message(cinfo, state->text);
    std::longjmp(state->jump, 1);
}

// Warnings (level -1) mean corrupt data that libjpeg would decode anyway; they are
// failures here, so broken data never passes silently. Trace messages are dropped.
void emitMessage(j_common_ptr cinfo, int level) {
    if (level < 0) failJump(cinfo);
}

void outputMessage(j_common_ptr) {}

struct Decoder {
    jpeg_decompress_struct cinfo;
    ErrorState error;
};

void prepare(Decoder& d) {
    d.cinfo.err = jpeg_std_error(&d.error.manager);
    d.error.manager.error_exit = failJump;
    d.error.manager.emit_message = emitMessage;
    d.error.manager.output_message = outputMessage;
    d.error.code = 0;
    d.error.text[0] = '\0';
}

void startReading(Decoder& d, std::span<const uint8_t> bytes) {
    jpeg_create_decompress(&d.cinfo);
    d.cinfo.mem->max_memory_to_use = kMaxDecoderMemory;
    jpeg_mem_src(&d.cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&d.cinfo, TRUE);
}

// Reads the header into `header`; false with the error in `d.error` when it fails.
// Each setjmp sits in a function whose locals are plain data.
bool readHeader(Decoder& d, std::span<const uint8_t> bytes, JpegHeader& header) {
    prepare(d);
    if (setjmp(d.error.jump)) {
        jpeg_destroy_decompress(&d.cinfo);
        return false;
    }
    startReading(d, bytes);
    header.width = static_cast<int>(d.cinfo.image_width);
    header.height = static_cast<int>(d.cinfo.image_height);
    header.components = d.cinfo.num_components;
    jpeg_destroy_decompress(&d.cinfo);
    return true;
}

// Grows `pixels` by one row; false when there is no memory for it.
bool addRow(std::vector<uint32_t>& pixels, int width, const JSAMPLE* row) {
    const size_t start = pixels.size();
    try {
        pixels.resize(start + width);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int x = 0; x < width; ++x)
        pixels[start + x] =
            static_cast<uint32_t>(row[3 * x]) << 16 | row[3 * x + 1] << 8 | row[3 * x + 2];
    return true;
}

// Decodes at full size in RGB, a row at a time: the pixels grow only as far as the
// data really reaches, so a forged size in a short file costs no memory. False with
// the error in `d.error` when it fails.
bool decodeRows(Decoder& d, std::span<const uint8_t> bytes, std::vector<uint32_t>& pixels,
                std::vector<JSAMPLE>& row) {
    prepare(d);
    if (setjmp(d.error.jump)) {
        jpeg_destroy_decompress(&d.cinfo);
        return false;
    }
    startReading(d, bytes);
    d.cinfo.out_color_space = JCS_RGB;
    d.cinfo.scale_num = d.cinfo.scale_denom = 1;
    jpeg_start_decompress(&d.cinfo);
    const int width = static_cast<int>(d.cinfo.output_width);
    if (d.cinfo.output_components != 3 || row.size() != static_cast<size_t>(width) * 3)
        ERREXIT(&d.cinfo, JERR_CONVERSION_NOTIMPL);
    while (d.cinfo.output_scanline < d.cinfo.output_height) {
        JSAMPROW rows[1] = {row.data()};
        if (jpeg_read_scanlines(&d.cinfo, rows, 1) != 1) ERREXIT(&d.cinfo, JERR_INPUT_EMPTY);
        if (!addRow(pixels, width, row.data())) ERREXIT(&d.cinfo, JERR_OUT_OF_MEMORY);
    }
    jpeg_finish_decompress(&d.cinfo);
    jpeg_destroy_decompress(&d.cinfo);
    return true;
}

} // namespace

JpegHeader readJpegHeader(std::span<const uint8_t> bytes) {
    Decoder d{};
    JpegHeader header;
    if (!readHeader(d, bytes, header))
        throw PictureError(std::string("JPEG picture: ") + d.error.text);
    if (header.width > kMaxSide || header.height > kMaxSide)
        throw PictureError("JPEG picture of " + std::to_string(header.width) + " x " +
                           std::to_string(header.height) + " pixels is too large");
    return header;
}

Bitmap decodeJpeg(std::span<const uint8_t> bytes) {
    const auto fail = [](int code) {
        throw JpegDecodeError(code, "JPEG error #" + std::to_string(code));
    };
    Decoder d{};
    JpegHeader header;
    if (!readHeader(d, bytes, header)) fail(d.error.code);
    if (header.width > kMaxSide || header.height > kMaxSide) fail(JERR_IMAGE_TOO_BIG);

    Bitmap bitmap;
    std::vector<JSAMPLE> row(static_cast<size_t>(header.width) * 3);
    if (!decodeRows(d, bytes, bitmap.pixels, row)) fail(d.error.code);
    bitmap.width = header.width;
    bitmap.height = header.height;
    return bitmap;
}

} // namespace vcl
