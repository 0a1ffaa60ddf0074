// Faces found for the window's fonts, their metrics, and text drawn with them: into an
// in-memory framebuffer, read back pixel by pixel.
#include "vcl/graphics/Font.h"
#include "vcl/graphics/Canvas.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using backend::Rect;
using vcl::Canvas;
using vcl::FontFace;
using vcl::FontKey;

constexpr uint32_t kSkyBlue = 0xA6CAF0;
constexpr uint32_t kNavy = 0x000080;

struct Page {
    Page(int width, int height, uint32_t fill = kSkyBlue)
        : width(width), height(height), pixels(static_cast<size_t>(width) * height, fill) {}
    backend::PixelBuffer buffer() { return {pixels.data(), width, height, width}; }
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    int width, height;
    std::vector<uint32_t> pixels;
};

// The box around every pixel that is not `fill`; empty when there is none.
Rect inked(const Page& page, uint32_t fill) {
    int left = page.width, top = page.height, right = -1, bottom = -1;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            if (page.at(x, y) != fill) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

int countDark(const Page& page) {
    int dark = 0;
    for (uint32_t p : page.pixels)
        dark += ((p >> 16) & 0xFF) < 0x40 && ((p >> 8) & 0xFF) < 0x40;
    return dark;
}

struct MatchCase {
    const char* name;
    FontKey spec;
    const char* fileHas; // in the matched file's name
    int lineHeight;      // 0: not checked
    int ascent;
    friend void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }
};

const MatchCase kMatchCases[] = {
    {"PerpetuaBold", {"Perpetua", 24, true}, "Serif-Bold", 0, 0},
    {"Perpetua", {"Perpetua", 24, false}, "Serif", 0, 0},
    // The bitmap face at its strikes of 13 and 16 pixels, which draw characters of
    // 11 and 13 pixels; at a height it has no strike for, Tahoma.
    {"MsSansSerif11", {"MS Sans Serif", 11, false}, "/ms_sans_serif.ttf", 13, 11},
    {"MsSansSerif11Bold", {"MS Sans Serif", 11, true}, "/ms_sans_serif.ttf", 13, 11},
    {"MsSansSerif13", {"MS Sans Serif", 13, false}, "/ms_sans_serif.ttf", 16, 13},
    {"MsSansSerif12", {"MS Sans Serif", 12, false}, "/tahoma.ttf", 0, 0},
    {"DejaVuSans11", {"DejaVu Sans", 11, false}, "DejaVuSans.ttf", 13, 10},
    {"SomeUnknownFamilyBold", {"Some Unknown Family", 11, true}, "DejaVuSans-Bold", 0, 0},
};

class Face : public testing::TestWithParam<MatchCase> {};

TEST_P(Face, KeepsItsKindAndSize) {
    const MatchCase& c = GetParam();
    const auto face = FontFace::get(c.spec);
    ASSERT_NE(face, nullptr);
    EXPECT_NE(face->fileName().find(c.fileHas), std::string::npos) << face->fileName();
    if (c.lineHeight != 0) {
        EXPECT_EQ(face->lineHeight(), c.lineHeight);
        EXPECT_EQ(face->ascent(), c.ascent);
    }
}

INSTANTIATE_TEST_SUITE_P(FontMatch, Face, testing::ValuesIn(kMatchCases),
                         testing::PrintToStringParamName());

TEST(FontMatch, SameKeySharesOneFace) {
    const auto a = FontFace::get({"MS Sans Serif", 11, false});
    EXPECT_EQ(a, FontFace::get({"MS Sans Serif", 11, false}));
    EXPECT_NE(a, FontFace::get({"MS Sans Serif", 11, true}));
    EXPECT_NE(a, FontFace::get({"MS Sans Serif", 13, false}));
}

TEST(FontText, PowerDrawsNavyInsideItsBoxOnTheBaseline) {
    // The "Power" caption: 24-pixel bold serif, centred across an 89-pixel box.
    const auto face = FontFace::get({"Perpetua", 24, true});
    const std::string text = "Power";
    Page page(89, 40);
    Canvas canvas(page.buffer());
    const int width = face->textWidth(text);
    ASSERT_GT(width, 40);
    ASSERT_LT(width, 89);
    canvas.drawText((89 - width) / 2, 0, text, *face, kNavy);
    const Rect ink = inked(page, kSkyBlue);
    ASSERT_FALSE(ink.empty());
    EXPECT_GE(ink.x, (89 - width) / 2 - 1);
    EXPECT_LE(ink.right(), (89 - width) / 2 + width + 1);
    // Capital P stands on the baseline: its lowest row is the one above y + ascent.
    EXPECT_EQ(ink.bottom(), face->ascent());
    EXPECT_GT(countDark(page), 100);
}

TEST(FontText, AntiAliasedEdgesBlendTheColourOverTheBackground) {
    // An outline face, drawn smoothed.
    const auto face = FontFace::get({"DejaVu Sans", 11, false});
    Page page(60, 13);
    Canvas canvas(page.buffer());
    canvas.drawText(1, 0, "Vidas:", *face, kNavy);
    int partial = 0;
    for (uint32_t p : page.pixels) {
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        // Every pixel lies on the way from sky blue to navy, by one share for all three
        // channels.
        const double share = (166.0 - r) / 166.0;
        EXPECT_NEAR((202.0 - g) / 202.0, share, 0.02);
        EXPECT_NEAR((240.0 - b) / (240.0 - 128.0), share, 0.02);
        partial += share > 0.05 && share < 0.95;
    }
    EXPECT_GT(partial, 5);
}

TEST(FontText, TextIsClippedAndPlacedByTheOrigin) {
    const auto face = FontFace::get({"MS Sans Serif", 11, false});
    const std::string text = "Puntos: 1234567";
    // The same text drawn at (10, 8) without a clip, and with a clip to a box narrower
    // than the text: inside the box both are the same, outside it nothing is drawn.
    Page whole(80, 30), clipped(80, 30);
    Canvas(whole.buffer()).drawText(10, 8, text, *face, 0x000000);
    Canvas canvas(clipped.buffer());
    const Rect box{10, 8, 20, 13};
    canvas.save(box, box.x, box.y);
    canvas.drawText(0, 0, text, *face, 0x000000);
    canvas.restore();
    ASSERT_GT(inked(whole, kSkyBlue).right(), box.right()) << "the text is wider than the box";
    int inkInside = 0;
    for (int y = 0; y < clipped.height; ++y)
        for (int x = 0; x < clipped.width; ++x) {
            const bool inside = x >= box.x && x < box.right() && y >= box.y && y < box.bottom();
            EXPECT_EQ(clipped.at(x, y), inside ? whole.at(x, y) : kSkyBlue) << x << ", " << y;
            inkInside += inside && clipped.at(x, y) != kSkyBlue;
        }
    EXPECT_GT(inkInside, 20);
}

// The window's text at its small sizes is drawn in its own colour only, from bitmaps:
// the bitmap face's strikes (emboldened for bold) and Tahoma's bitmaps where the face has
// no strike.
struct SmallText {
    const char* name;
    FontKey spec;
    friend void PrintTo(const SmallText& t, std::ostream* os) { *os << t.name; }
};

const SmallText kSmallTexts[] = {
    {"MsSansSerif11", {"MS Sans Serif", 11, false}},
    {"MsSansSerif13", {"MS Sans Serif", 13, false}},
    {"MsSansSerif11Bold", {"MS Sans Serif", 11, true}},
    {"MsSansSerif12", {"MS Sans Serif", 12, false}},
};

class SmallTextIn : public testing::TestWithParam<SmallText> {};

TEST_P(SmallTextIn, IsCrisp) {
    const auto face = FontFace::get(GetParam().spec);
    ASSERT_FALSE(face->fileName().empty());
    Page page(200, 20);
    Canvas(page.buffer()).drawText(1, 1, "Pulse 1/2/3/4 Seg\xC3\xBAn Procesador", *face, kNavy);
    int text = 0, other = 0;
    for (uint32_t p : page.pixels) {
        text += p == kNavy;
        other += p != kNavy && p != kSkyBlue;
    }
    EXPECT_GT(text, 100);
    EXPECT_EQ(other, 0) << "pixels blended between the text and the background";
}

INSTANTIATE_TEST_SUITE_P(FontText, SmallTextIn, testing::ValuesIn(kSmallTexts),
                         testing::PrintToStringParamName());

struct SameOrDifferent {
    const char* name;
    std::string a, b;
    bool same;
    friend void PrintTo(const SameOrDifferent& c, std::ostream* os) { *os << c.name; }
};

const SameOrDifferent kLetterCases[] = {
    {"UWithAcuteDiffersFromU", "u", "\xC3\xBA", false},
    {"OWithAcuteDiffersFromO", "o", "\xC3\xB3", false},
    {"AStrayLatin1ByteStandsForItsLetter", "Seg\xC3\xBAn", "Seg\xFAn", true},
    {"ACutOffSequenceAtTheEndStillDraws", "ab\xC3", "ab\xC3\x83", true},
};

class Utf8AndLatin1Letters : public testing::TestWithParam<SameOrDifferent> {};

TEST_P(Utf8AndLatin1Letters, DrawAsTheirLetters) {
    const SameOrDifferent& c = GetParam();
    const auto face = FontFace::get({"MS Sans Serif", 11, false});
    Page first(40, 13), second(40, 13);
    Canvas(first.buffer()).drawText(0, 0, c.a, *face, 0);
    Canvas(second.buffer()).drawText(0, 0, c.b, *face, 0);
    EXPECT_EQ(first.pixels == second.pixels, c.same);
    if (c.same) {
        EXPECT_EQ(face->textWidth(c.a), face->textWidth(c.b));
    }
    EXPECT_FALSE(inked(first, kSkyBlue).empty());
}

INSTANTIATE_TEST_SUITE_P(FontText, Utf8AndLatin1Letters, testing::ValuesIn(kLetterCases),
                         testing::PrintToStringParamName());

TEST(FontText, WidthIsTheSumOfTheAdvances) {
    const auto face = FontFace::get({"MS Sans Serif", 11, false});
    const std::string text = "R -  Cambia de Resoluci\xC3\xB3n";
    int sum = 0;
    for (uint32_t cp :
         {U'R', U' ', U'-', U' ', U' ', U'C', U'a', U'm', U'b', U'i', U'a',      U' ', U'd',
          U'e', U' ', U'R', U'e', U's', U'o', U'l', U'u', U'c', U'i', U'\u00F3', U'n'})
        sum += face->glyphImage(cp).advance;
    EXPECT_EQ(face->textWidth(text), sum);
    EXPECT_GT(sum, 100);
}

// Runs `body` in a child process of its own, where fontconfig starts afresh with the
// configuration file given and the program adds the font folders given (none by
// default); the test fails unless the child exits with 0.
void inChildWithFontConfig(const std::string& config, void (*body)(const std::string& dir),
                           const std::string& fontFolders = "") {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto dir =
        std::filesystem::temp_directory_path() / ("palumek-fonts-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "fonts");
    {
        std::ofstream(dir / "fonts.conf")
            << "<?xml version=\"1.0\"?>\n<fontconfig>\n"
            << config << "<cachedir>" << (dir / "cache").string() << "</cachedir>\n</fontconfig>\n";
    }
    EXPECT_EXIT(
        {
            ::setenv("FONTCONFIG_FILE", (dir / "fonts.conf").c_str(), 1);
            ::setenv("PALUMEK_FONT_DIRS", fontFolders.c_str(), 1);
            body(dir.string());
            // The child runs the test from its start, with a folder of its own.
            std::filesystem::remove_all(dir);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    std::filesystem::remove_all(dir);
}

// In the child process: reports a failed condition and ends the child with 1.
void require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "failed: %s\n", what);
    std::exit(1);
}

TEST(FontFallback, WithoutAnyFontTheDrawnFaceStillWritesText) {
    inChildWithFontConfig("", [](const std::string&) {
        for (const FontKey& spec :
             {FontKey{"MS Sans Serif", 11, false}, FontKey{"Perpetua", 24, true}}) {
            const auto face = FontFace::get(spec);
            require(face && face->fileName().empty(), "the built-in face is used");
            require(face->lineHeight() >= spec.height - 2 && face->lineHeight() <= spec.height + 4,
                    "its line height follows the wanted height");
            Page page(120, 30);
            Canvas canvas(page.buffer());
            canvas.drawText(2, 2, "Power Seg\xC3\xBAn", *face, kNavy);
            const Rect ink = inked(page, kSkyBlue);
            require(!ink.empty() && countDark(page) > 30, "it draws dark pixels");
            require(ink.y >= 2 && ink.bottom() <= 2 + face->lineHeight(),
                    "the text stays within its line");
            require(face->textWidth("Power") > 5 * spec.height / 3, "letters have width");
        }
    });
}

TEST(FontFallback, AnUnreadableMatchGivesWayToTheNextCandidate) {
    const std::string fonts = "/usr/share/fonts/truetype/dejavu/";
    if (!std::filesystem::exists(fonts + "DejaVuSans.ttf") ||
        !std::filesystem::exists(fonts + "DejaVuSerif.ttf"))
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    const auto dir =
        std::filesystem::temp_directory_path() / ("palumek-fonts-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "fonts");
    // The test body runs again in the child process, so the copies may already exist.
    const auto overwrite = std::filesystem::copy_options::overwrite_existing;
    std::filesystem::copy_file(fonts + "DejaVuSans.ttf", dir / "fonts/DejaVuSans.ttf", overwrite);
    std::filesystem::copy_file(fonts + "DejaVuSerif.ttf", dir / "fonts/DejaVuSerif.ttf", overwrite);
    inChildWithFontConfig(
        "<dir>" + (dir / "fonts").string() + "</dir>\n", [](const std::string& root) {
            const auto sans = FontFace::get({"MS Sans Serif", 11, false});
            require(sans->fileName() == root + "/fonts/DejaVuSans.ttf", "sans is found first");
            // The file fontconfig knows goes away: the next face in its ranking is used.
            std::filesystem::remove(root + "/fonts/DejaVuSans.ttf");
            const auto next = FontFace::get({"MS Sans Serif", 12, false});
            require(next->fileName() == root + "/fonts/DejaVuSerif.ttf", "serif stands in");
            std::filesystem::remove(root + "/fonts/DejaVuSerif.ttf");
            const auto none = FontFace::get({"MS Sans Serif", 13, false});
            require(none->fileName().empty(), "then the built-in face");
            Page page(60, 20);
            Canvas(page.buffer()).drawText(0, 0, "Power", *none, 0);
            require(countDark(page) > 20, "which draws");
        });
}

// The folders of compatibility faces: fontconfig's configuration has no fonts here, the
// faces come from the two folders named, and only the bitmap face's TrueType file stands
// for "MS Sans Serif", not the folder's Windows bitmap font file of the same family.
TEST(FontFallback, TheNamedFoldersAddTheirFacesToFontconfigs) {
    const std::string wine = "/usr/share/wine/fonts/";
    for (const char* file : {"ms_sans_serif.ttf", "sserife.fon", "tahoma.ttf"})
        if (!std::filesystem::exists(wine + file)) GTEST_SKIP() << "fonts-wine is not installed";
    // The folder inChildWithFontConfig() works in; the test body runs again in the child
    // process, which makes its own.
    const auto dir =
        std::filesystem::temp_directory_path() / ("palumek-fonts-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "first");
    std::filesystem::create_directories(dir / "second");
    const auto overwrite = std::filesystem::copy_options::overwrite_existing;
    for (const char* file : {"ms_sans_serif.ttf", "sserife.fon"})
        std::filesystem::copy_file(wine + file, dir / "first" / file, overwrite);
    std::filesystem::copy_file(wine + "tahoma.ttf", dir / "second/tahoma.ttf", overwrite);
    inChildWithFontConfig(
        "",
        [](const std::string& root) {
            const auto small = FontFace::get({"MS Sans Serif", 11, false});
            require(small->fileName() == root + "/first/ms_sans_serif.ttf",
                    "the bitmap face's TrueType file stands for MS Sans Serif at 11 pixels");
            require(small->lineHeight() == 13 && small->ascent() == 11,
                    "at its strike 13 pixels tall");
            require(small->textWidth("Puntos:") == 36 && small->textWidth("Vidas:") == 29,
                    "with the widths of the old desktop's face");
            const auto other = FontFace::get({"MS Sans Serif", 12, false});
            require(other->fileName() == root + "/second/tahoma.ttf",
                    "Tahoma from the second folder where there is no strike");
        },
        (dir / "first").string() + ":" + (dir / "second").string());
    std::filesystem::remove_all(dir);
}

} // namespace
