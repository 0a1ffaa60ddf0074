// make_banner: writes banner.bmp, the title banner: the game's name and a credit line in black
// serif letters with a light grey shadow on plain cyan.
#include "banner/TextRenderer.h"
#include "common/BmpWriter.h"
#include "common/Generator.h"

#include <cstdio>

using namespace assets;

namespace {

constexpr int bannerWidth = 593;
constexpr int bannerHeight = 83;
constexpr Rgb cyan{0, 255, 255};
constexpr Rgb ink{0, 0, 0};
constexpr Rgb shadowGrey{190, 190, 190};

struct Line {
    const char* text;
    int pixelSize;
    int baseline;
    int shadowOffset;
};

// The name large on the left; the credit in two smaller lines to its right, each line centred
// in the space that the name leaves, the lower one on the name's baseline.
constexpr Line title{"Palu-Mek", 66, 62, 3};
constexpr Line credit[] = {{"un juego", 30, 34, 2}, {"de frontón", 30, 66, 2}};
constexpr int margin = 16;

// Blends colour over the pixel by coverage in 0..255; no coverage leaves the pixel exact.
void blend(Rgb& pixel, Rgb colour, int coverage) {
    auto one = [coverage](int under, int over) {
        return static_cast<std::uint8_t>((under * (255 - coverage) + over * coverage + 127) / 255);
    };
    pixel = {one(pixel.r, colour.r), one(pixel.g, colour.g), one(pixel.b, colour.b)};
}

void paint(Image& image, const Coverage& coverage, int dx, int dy, Rgb colour) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            blend(image.at(x, y), colour, coverage.at(x - dx, y - dy));
        }
    }
}

void drawLine(Image& image, TextRenderer& font, const Line& line, int x) {
    Coverage text(bannerWidth, bannerHeight);
    font.draw(text, line.text, line.pixelSize, x, line.baseline);
    paint(image, text, line.shadowOffset, line.shadowOffset, shadowGrey);
    paint(image, text, 0, 0, ink);
}

void writeBanner(const std::string& folder) {
    TextRenderer font("serif:bold");
    Image image(bannerWidth, bannerHeight, cyan);
    drawLine(image, font, title, margin);
    const int creditLeft = margin + font.measure(title.text, title.pixelSize);
    const int creditSpace = bannerWidth - creditLeft;
    for (const Line& line : credit) {
        drawLine(image, font, line,
                 creditLeft + (creditSpace - font.measure(line.text, line.pixelSize)) / 2);
    }
    std::printf("banner set in %s\n", font.fontFile().c_str());
    writeBmp24(folder + "/banner.bmp", image);
}

} // namespace

int main(int argc, char** argv) {
    return runGenerator(argc, argv, writeBanner);
}
