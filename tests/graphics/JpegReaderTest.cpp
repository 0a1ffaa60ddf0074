// Reading JPEG pictures: the header when the layout loads, the pixels when first drawn,
// and what broken data gives at each step: never a word printed, never an abort.
#include "vcl/graphics/ImageReaders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace {

using vcl::Bitmap;
using vcl::decodeJpeg;
using vcl::JpegDecodeError;
using vcl::PictureError;
using vcl::readJpegHeader;
using Bytes = std::vector<uint8_t>;

// Both are multiples of 16, so whole 4:2:0 blocks cover the picture and no edge is padded.
constexpr int kWidth = 320, kHeight = 240;

// Each channel runs from 0 to 255 and no further, so the shifted values do not overlap: (0, 0)
// gives 0x000000 and (319, 239) gives 0xFFFFFF.
uint32_t photoPixel(int x, int y) {
    // Smooth bands, so the compressed picture stays close to the original.
    const uint32_t r = x * 255 / (kWidth - 1), g = y * 255 / (kHeight - 1),
                   b = (x + y) * 255 / (kWidth + kHeight - 2);
    return r << 16 | g << 8 | b;
}

// A baseline JPEG of the court photograph's size and sampling, made with libjpeg.
Bytes makeJpeg() {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    // Given a null pointer and size 0, jpeg_mem_dest allocates the buffer and grows it as needed;
    // freeing it is left to the caller.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = kWidth;
    cinfo.image_height = kHeight;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that has to be set before this call.
    jpeg_set_defaults(&cinfo); // JFIF, 4:2:0 chroma sampling
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(kWidth * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t p = photoPixel(x, y);
            row[3 * x] = p >> 16;
            row[3 * x + 1] = (p >> 8) & 0xFF;
            row[3 * x + 2] = p & 0xFF;
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    // The values of out and size are final only after this call. Destroying the compressor does
    // not release the buffer, so it is copied and then freed by hand.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes bytes(out, out + size);
    std::free(out);
    return bytes;
}

const Bytes& goodJpeg() {
    // Built once and shared by the tests. The damage functions take their Bytes by value, so this
    // copy stays whole.
    static const Bytes bytes = makeJpeg();
    return bytes;
}

// Where the entropy-coded data begins: just past the start-of-scan segment.
size_t scanDataStart(const Bytes& b) {
    // Starts after the 2-byte start marker and steps from segment to segment. A segment's length
    // counts its own two bytes but not the marker, hence the 2 added: a segment at 2 with length
    // 16 leads to 20. The result is 0 when no scan segment is met.
    for (size_t i = 2; i + 3 < b.size();) {
        if (b[i] != 0xFF) break;
        const size_t length = b[i + 2] << 8 | b[i + 3];
        if (b[i + 1] == 0xDA) return i + 2 + length;
        i += 2 + length;
    }
    return 0;
}

TEST(JpegReader, ReadsTheHeaderAndDecodesAtFullSize) {
    const Bytes& bytes = goodJpeg();
    const vcl::JpegHeader header = readJpegHeader(bytes);
    EXPECT_EQ(header.width, kWidth);
    EXPECT_EQ(header.height, kHeight);
    EXPECT_EQ(header.components, 3);

    const Bitmap b = decodeJpeg(bytes);
    ASSERT_EQ(b.width, kWidth);
    ASSERT_EQ(b.height, kHeight);
    ASSERT_EQ(b.pixels.size(), static_cast<size_t>(kWidth) * kHeight);
    long error = 0, worst = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int shift : {16, 8, 0}) {
                // Both values become signed before the subtraction, which would wrap in uint32_t
                // when the decoded channel is the smaller.
                const long d = std::labs(static_cast<long>((b.at(x, y) >> shift) & 0xFF) -
                                         static_cast<long>((photoPixel(x, y) >> shift) & 0xFF));
                error += d;
                worst = std::max(worst, d);
            }
    EXPECT_LT(error / (3.0 * kWidth * kHeight), 2.0); // mean difference per channel
    EXPECT_LT(worst, 40);
    for (uint32_t p : b.pixels)
        ASSERT_EQ(p >> 24, 0u);
}

struct DecodeFailure {
    const char* name;
    Bytes (*damage)(Bytes);
    std::vector<int> codes; // the message numbers that may come back
    friend void PrintTo(const DecodeFailure& c, std::ostream* os) { *os << c.name; }
};

const DecodeFailure kBrokenImageDataCases[] = {
    {"DataCutInHalf",
     [](Bytes b) {
         b.resize(scanDataStart(b) + (b.size() - scanDataStart(b)) / 2);
         return b;
     },
     {JWRN_JPEG_EOF}},
    {"EndMarkerMissing",
     [](Bytes b) {
         b.resize(b.size() - 2);
         return b;
     },
     {JWRN_JPEG_EOF}},
    {"AMarkerInTheMiddleOfTheData",
     [](Bytes b) {
         const size_t at = scanDataStart(b) + 300;
         // Puts an end-of-image marker 300 bytes into the data, where the decoder still expects
         // more of the picture.
         b[at] = 0xFF;
         b[at + 1] = 0xD9;
         return b;
     },
     {JWRN_HIT_MARKER}},
    {"BytesFlippedAfterTheHeader",
     [](Bytes b) {
         // Bytes 0xFF and 0x00 are left alone because markers and stuffed bytes are made of them.
         // A new marker can still arise, since 0xA5 ^ 0x5A is 0xFF, so several codes are accepted.
         for (size_t i = scanDataStart(b) + 100; i < scanDataStart(b) + 400; ++i)
             if (b[i] != 0xFF && b[i] != 0x00) b[i] ^= 0x5A;
         return b;
     },
     {JWRN_HUFF_BAD_CODE, JWRN_HIT_MARKER, JWRN_MUST_RESYNC, JWRN_NOT_SEQUENTIAL, JWRN_JPEG_EOF}},
    {"NotAJPEGAtAll",
     [](Bytes b) {
         b[0] = 'G';
         b[1] = 'I';
         return b;
     },
     {JERR_NO_SOI}},
};

class BrokenImageData : public testing::TestWithParam<DecodeFailure> {};

TEST_P(BrokenImageData, GivesTheDecoderMessageNumber) {
    // The libjpeg-turbo numbers of these messages, from jerror.h.
    static_assert(JWRN_JPEG_EOF == 120 && JWRN_HIT_MARKER == 117 && JERR_NO_SOI == 53);
    const DecodeFailure& c = GetParam();
    const Bytes bytes = c.damage(goodJpeg());
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    try {
        decodeJpeg(bytes);
        // ADD_FAILURE goes on where FAIL would return, so both captured streams are still given
        // back below.
        ADD_FAILURE() << "broken data decoded without an error";
    } catch (const JpegDecodeError& e) {
        EXPECT_NE(std::find(c.codes.begin(), c.codes.end(), e.code), c.codes.end())
            << "code " << e.code;
        EXPECT_EQ(std::string(e.what()), "JPEG error #" + std::to_string(e.code));
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

INSTANTIATE_TEST_SUITE_P(JpegReader, BrokenImageData, testing::ValuesIn(kBrokenImageDataCases),
                         testing::PrintToStringParamName());

TEST(JpegReader, BrokenDataAfterTheHeaderStillReadsTheHeader) {
    // The layout loads with such a picture; the error shows only when it is drawn.
    Bytes bytes = goodJpeg();
    // With 50 bytes of scan data left, the segments before the scan are complete but the pixels
    // run out.
    bytes.resize(scanDataStart(bytes) + 50);
    EXPECT_EQ(readJpegHeader(bytes).width, kWidth);
    EXPECT_THROW(decodeJpeg(bytes), JpegDecodeError);
}

struct HeaderFailure {
    const char* name;
    Bytes (*damage)(Bytes);
    const char* text; // part of libjpeg's message
    friend void PrintTo(const HeaderFailure& c, std::ostream* os) { *os << c.name; }
};

const HeaderFailure kBrokenHeaderCases[] = {
    {"Empty", [](Bytes) { return Bytes{}; }, "Empty input"},
    {"Garbage", [](Bytes) { return Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 2, 3, 4}; },
     "Not a JPEG file"},
    {"CutInsideTheHeader",
     [](Bytes b) {
         b.resize(200);
         return b;
     },
     ""},
    {"StartOfFrameSaysWidth0",
     [](Bytes b) {
         for (size_t i = 2; i + 9 < b.size(); ++i)
             if (b[i] == 0xFF && b[i + 1] == 0xC0) {
                 // Counted from the 0xFF of the start-of-frame marker, the length is at 2, the
                 // precision at 4, the height at 5 and the width at 7, so these two bytes are the
                 // whole width.
                 b[i + 7] = 0;
                 b[i + 8] = 0;
                 break;
             }
         return b;
     },
     "Empty JPEG image"},
    {"StartOfFrameLengthForged",
     [](Bytes b) {
         for (size_t i = 2; i + 9 < b.size(); ++i)
             if (b[i] == 0xFF && b[i + 1] == 0xC0) {
                 // A length of 3 leaves one byte after the length field itself, too few for the
                 // frame's height, width and components.
                 b[i + 2] = 0;
                 b[i + 3] = 3;
                 break;
             }
         return b;
     },
     ""},
};

class BrokenHeader : public testing::TestWithParam<HeaderFailure> {};

TEST_P(BrokenHeader, GivesPictureErrorWithTheDecoderText) {
    const HeaderFailure& c = GetParam();
    const Bytes bytes = c.damage(goodJpeg());
    testing::internal::CaptureStderr();
    try {
        readJpegHeader(bytes);
        ADD_FAILURE() << "a broken header was read";
    } catch (const PictureError& e) {
        EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
        EXPECT_GT(std::string(e.what()).size(), 14u) << e.what();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The same damage has to reach a caller that draws as JpegDecodeError, the type that carries a
    // message number.
    EXPECT_THROW(decodeJpeg(bytes), JpegDecodeError);
}

INSTANTIATE_TEST_SUITE_P(JpegReader, BrokenHeader, testing::ValuesIn(kBrokenHeaderCases),
                         testing::PrintToStringParamName());

TEST(JpegReader, EveryShorterCopyFailsCleanly) {
    const Bytes& whole = goodJpeg();
    const size_t dataStart = scanDataStart(whole);
    // A result of 0 means no scan was found, and the header check in the loop would then not run
    // at all.
    ASSERT_GT(dataStart, 0u);
    // Lengths up to 64 are tried one by one; then the step grows with the length, 2 at 64 and 11
    // at 640, which keeps the number of decodes small.
    for (size_t length = 0; length < whole.size(); length += 1 + length / 64) {
        SCOPED_TRACE(length);
        const Bytes cut(whole.begin(), whole.begin() + length);
        // From dataStart on the header is complete and may be read, so only the decoding must
        // still fail.
        if (length < dataStart) {
            EXPECT_THROW(readJpegHeader(cut), PictureError);
        }
        EXPECT_THROW(decodeJpeg(cut), JpegDecodeError);
    }
}

} // namespace
