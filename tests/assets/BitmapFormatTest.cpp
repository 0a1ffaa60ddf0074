// Every bitmap picture is an uncompressed 24-bit bottom-up Windows bitmap of its own size.
#include "assets/BmpFile.h"

#include <gtest/gtest.h>

using namespace asset_test;

namespace {

// Runs the same two checks on each picture in a table of names and expected sizes: the header
// fields together with the total file length, then the filler bytes that end each row. The table's
// sizes, not the header's, drive the arithmetic, so a wrong header cannot confirm itself.
struct BitmapCase {
    const char* file;
    int width;
    int height;
};

// GoogleTest finds this overload by the argument's namespace and prints the file name for a case
// instead of its raw bytes.
void PrintTo(const BitmapCase& c, std::ostream* os) {
    *os << c.file;
}

const BitmapCase bitmaps[] = {
    {"banner.bmp", 593, 83},
    {"balon.bmp", 21, 20},
    {"raqueta.bmp", 186, 13},
    {"vidas.bmp", 125, 22},
};

class BitmapAsset : public testing::TestWithParam<BitmapCase> {};

TEST_P(BitmapAsset, HeaderGivesSizeAnd24BitsBottomUp) {
    const BitmapCase& c = GetParam();
    const Bytes file = readAsset(c.file);
    const BmpHeader h = readBmpHeader(file);
    // Rows are rounded up to a multiple of four bytes: 593 pixels take 1779 bytes, stored as 1780.
    const std::uint32_t stride = (c.width * 3 + 3) / 4 * 4;
    EXPECT_EQ(h.signature, "BM");
    EXPECT_EQ(h.infoSize, 40u) << "BITMAPINFOHEADER";
    EXPECT_EQ(h.width, c.width);
    EXPECT_EQ(h.height, c.height) << "positive height: rows from the bottom up";
    EXPECT_EQ(h.planes, 1u);
    EXPECT_EQ(h.bitsPerPixel, 24u);
    EXPECT_EQ(h.compression, 0u);
    EXPECT_EQ(h.pixelOffset, 54u) << "no palette between the header and the pixels";
    EXPECT_EQ(h.fileSize, file.size());
    EXPECT_EQ(file.size(), 54u + stride * c.height);
}

TEST_P(BitmapAsset, RowPaddingBytesAreZero) {
    const BitmapCase& c = GetParam();
    const Bytes file = readAsset(c.file);
    const std::size_t stride = (c.width * 3 + 3) / 4 * 4;
    for (int row = 0; row < c.height; ++row) {
        // Runs from the end of the pixels to the stride, one byte per row for the banner.
        for (std::size_t pad = c.width * 3; pad < stride; ++pad) {
            ASSERT_EQ(file.at(54 + row * stride + pad), 0) << "row " << row;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Assets, BitmapAsset, testing::ValuesIn(bitmaps), [](const auto& info) {
    const std::string file = info.param.file;
    // Test names may not hold a dot, so "balon.bmp" becomes "balon".
    return file.substr(0, file.find('.'));
});

} // namespace
