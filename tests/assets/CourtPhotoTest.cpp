// The court photograph: a baseline JFIF 1.01 JPEG of 320 x 240 with 4:2:0 sampling, read marker
// by marker, then decoded to check that it shows an indoor court.
#include "assets/AssetBytes.h"
#include "assets/Pixels.h"
#include "base/Rect.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <gtest/gtest.h>
#include <jpeglib.h>

using namespace asset_test;

namespace {

// Checks the court photograph in two independent ways. headerSegments walks the marker segments as
// far as the scan, and the CourtJpeg tests read fields at fixed offsets from the positions it
// stored. decode turns the same file into pixels, and the CourtPicture tests judge the scene by
// the colour shares shareIn counts in a region, or by the spread of green values in a patch of
// wall.
struct Segment {
    int marker;
    std::size_t at; // of the segment's length field
    std::size_t length;
};

// The segments before the image data, up to and including the start of scan.
std::vector<Segment> headerSegments(const Bytes& jpeg) {
    std::vector<Segment> segments;
    // The two bytes of the SOI marker carry no length field, so the walk starts behind them.
    std::size_t at = 2;
    // Marker and length take four bytes; a file that ends sooner ends the walk without a start of
    // scan.
    while (at + 4 <= jpeg.size()) {
        if (jpeg[at] != 0xff) throw std::runtime_error("marker expected");
        const int marker = jpeg[at + 1];
        const std::size_t length = jpeg[at + 2] << 8 | jpeg[at + 3];
        segments.push_back({marker, at + 2, length});
        // Compressed data follows the scan header, and it cannot be walked by segment lengths.
        if (marker == 0xda) break;
        // The length counts its own two bytes but not the marker's: a segment at 2 with length 16
        // is followed by one at 20.
        at += 2 + length;
    }
    return segments;
}

class CourtJpeg : public testing::Test {
  protected:
    Bytes jpeg = readAsset("cancha.jpg");
    // Must stay declared after jpeg, because members are initialised in declaration order and this
    // one reads it.
    std::vector<Segment> segments = headerSegments(jpeg);
    // Gives the first segment with the marker, or null; the pointer leads into segments.
    const Segment* find(int marker) const {
        for (const Segment& s : segments) {
            if (s.marker == marker) return &s;
        }
        return nullptr;
    }
};

TEST_F(CourtJpeg, StartsAndEndsWithImageMarkers) {
    ASSERT_GE(jpeg.size(), 4u);
    EXPECT_EQ(jpeg[0], 0xff);
    EXPECT_EQ(jpeg[1], 0xd8) << "SOI";
    EXPECT_EQ(jpeg[jpeg.size() - 2], 0xff);
    EXPECT_EQ(jpeg[jpeg.size() - 1], 0xd9) << "EOI";
    // Fatal, because front() and back() need at least one element.
    ASSERT_FALSE(segments.empty());
    EXPECT_EQ(segments.front().marker, 0xe0) << "APP0 comes first";
    EXPECT_EQ(segments.back().marker, 0xda) << "a start of scan";
}

TEST_F(CourtJpeg, App0IsJfif101) {
    const Segment* app0 = find(0xe0);
    ASSERT_NE(app0, nullptr);
    // The explicit length keeps the closing zero byte in the expected string; without it the
    // literal would end at "JFIF".
    EXPECT_EQ(text(jpeg, app0->at + 2, 5), std::string("JFIF\0", 5));
    // Two bytes of length and five of identifier come before the version.
    EXPECT_EQ(jpeg[app0->at + 7], 1) << "major version";
    EXPECT_EQ(jpeg[app0->at + 8], 1) << "minor version";
}

// Baseline only: one SOF0 and no other kind of frame (progressive, extended, lossless ...).
TEST_F(CourtJpeg, FrameIsBaseline320x240WithFourTwoZeroSampling) {
    int frames = 0;
    for (const Segment& s : segments) {
        // The three markers left out lie in the same range but start no frame: 0xc4 defines
        // Huffman tables, 0xc8 is reserved and 0xcc sets arithmetic coding.
        const bool frame = s.marker >= 0xc0 && s.marker <= 0xcf && s.marker != 0xc4 &&
                           s.marker != 0xc8 && s.marker != 0xcc;
        if (frame) {
            ++frames;
            EXPECT_EQ(s.marker, 0xc0) << "frame kind";
        }
    }
    EXPECT_EQ(frames, 1);
    const Segment* sof = find(0xc0);
    ASSERT_NE(sof, nullptr);
    const std::size_t at = sof->at;
    EXPECT_EQ(jpeg[at + 2], 8) << "sample precision";
    EXPECT_EQ(jpeg[at + 3] << 8 | jpeg[at + 4], 240) << "height";
    EXPECT_EQ(jpeg[at + 5] << 8 | jpeg[at + 6], 320) << "width";
    ASSERT_EQ(jpeg[at + 7], 3) << "components";
    // The high half of each byte is the horizontal factor, the low half the vertical: luma has 2 x
    // 2 samples for each one of the two chroma components.
    const int sampling[3] = {0x22, 0x11, 0x11};
    for (int c = 0; c < 3; ++c) {
        // Each component takes three bytes, identifier, sampling and table number, so component 1
        // has its sampling at at + 12.
        EXPECT_EQ(jpeg[at + 8 + c * 3 + 1], sampling[c]) << "component " << c;
    }
}

struct ErrorTrap {
    // Must stay the first member: trapError casts the manager's address back to the whole
    // ErrorTrap.
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

void trapError(j_common_ptr info) {
    // libjpeg does not expect error_exit to return, and its default ends the process; the jump
    // hands control back to decode.
    std::longjmp(reinterpret_cast<ErrorTrap*>(info->err)->back, 1);
}

// Decoded with libjpeg itself, the reference decoder.
bool decode(const Bytes& jpeg, Picture& picture) {
    jpeg_decompress_struct info{};
    ErrorTrap trap{};
    info.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = trapError;
    // Allocated before setjmp, so a jump back skips no destructor and the buffer is freed on both
    // ways out.
    std::vector<JSAMPLE> row(320 * 3);
    picture.pixels.reserve(320 * 240);
    // Returns 0 when first called and 1 after a jump, so failures from here on share this cleanup.
    if (setjmp(trap.back) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    // The row buffer holds exactly 320 x 3 bytes, so any other width or component count must stop
    // before a line is read into it.
    if (info.output_width != 320 || info.output_components != 3) std::longjmp(trap.back, 1);
    picture.width = static_cast<int>(info.output_width);
    picture.height = static_cast<int>(info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[] = {row.data()};
        // Each line read advances output_scanline, which ends the loop.
        jpeg_read_scanlines(&info, rows, 1);
        for (int x = 0; x < picture.width; ++x) {
            picture.pixels.push_back({row[x * 3], row[x * 3 + 1], row[x * 3 + 2]});
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

struct Region {
    const char* what;
    base::Rect place;
};

// Shares of a region's pixels that are clearly green, blue or lamp white; how many are red.
struct Share {
    double green = 0, blue = 0, bright = 0;
    int redPixels = 0;
    Pixel mean;
};

// Counts first and divides at the end. The region must hold at least one pixel, since n is the
// divisor, and must lie inside the picture.
Share shareIn(const Picture& p, const Region& r) {
    Share s;
    long sums[3] = {0, 0, 0};
    int n = 0;
    for (int y = r.place.y; y < r.place.bottom(); ++y) {
        for (int x = r.place.x; x < r.place.right(); ++x) {
            const Pixel& q = p.at(x, y);
            // Green needs a lead over both other channels: (60, 100, 85) passes, as 100 is above
            // 90 and 95. No pixel can count as both green and blue.
            s.green += q.g > q.r + 30 && q.g > q.b + 10 ? 1 : 0;
            s.blue += q.b > q.r + 50 && q.b > q.g + 20 ? 1 : 0;
            s.bright += std::min({q.r, q.g, q.b}) > 235 ? 1 : 0;
            s.redPixels += q.r > q.g + 70 && q.r > q.b + 70 ? 1 : 0;
            sums[0] += q.r;
            sums[1] += q.g;
            sums[2] += q.b;
            ++n;
        }
    }
    s.green /= n;
    s.blue /= n;
    s.bright /= n;
    s.mean = {static_cast<int>(sums[0] / n), static_cast<int>(sums[1] / n),
              static_cast<int>(sums[2] / n)};
    return s;
}

class CourtPicture : public testing::Test {
  protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test looks at a
    // half-decoded picture.
    void SetUp() override { ASSERT_TRUE(decode(readAsset("cancha.jpg"), photo)); }
    Picture photo;
};

TEST_F(CourtPicture, TallGreenWallsAtBothSides) {
    for (const Region& r :
         {Region{"left wall", {0, 60, 50, 110}}, Region{"right wall", {270, 60, 50, 110}}}) {
        EXPECT_GT(shareIn(photo, r).green, 0.8) << r.what;
    }
}

TEST_F(CourtPicture, WhiteCeilingWithLampsAtTheTop) {
    const Region ceiling{"ceiling", {110, 0, 100, 60}};
    const Share s = shareIn(photo, ceiling);
    EXPECT_GT(s.mean.brightness(), 170);
    // A colour cast would pull red and blue apart even at the right brightness.
    EXPECT_LT(std::abs(s.mean.r - s.mean.b), 30) << "a neutral white";
    EXPECT_GT(s.bright, 0.02) << "the lamps shine";
    EXPECT_LT(s.bright, 0.5) << "lamps in a ceiling, not a white sheet";
}

TEST_F(CourtPicture, BlueBandAlongTheWallTopsAndBlueAndGreenFloor) {
    EXPECT_GT(shareIn(photo, {"upper half", {0, 0, 320, 120}}).blue, 0.04) << "blue band";
    const Share floor = shareIn(photo, {"floor", {0, 200, 320, 40}});
    EXPECT_GT(floor.green, 0.3);
    EXPECT_GT(floor.blue, 0.05);
}

TEST_F(CourtPicture, PlayersStandOnTheCourt) {
    const Share s = shareIn(photo, {"court", {60, 120, 200, 100}});
    EXPECT_GT(s.redPixels, 40) << "red shirts";
}

// A photograph is never flat: even a patch of plain wall has grain.
TEST_F(CourtPicture, HasPhotographicGrain) {
    double sum = 0, squares = 0;
    int n = 0;
    for (int y = 90; y < 110; ++y) {
        for (int x = 10; x < 30; ++x) {
            const double g = photo.at(x, y).g;
            sum += g;
            squares += g * g;
            ++n;
        }
    }
    // The standard deviation as the root of the mean square minus the squared mean: equal numbers
    // of 100 and 102 give 10202 - 10201 = 1, so a deviation of 1.
    const double deviation = std::sqrt(squares / n - (sum / n) * (sum / n));
    EXPECT_GT(deviation, 1.0);
    // The upper bound rejects a patch with strong edges or contrast, which would not be plain
    // wall.
    EXPECT_LT(deviation, 20.0);
}

} // namespace
