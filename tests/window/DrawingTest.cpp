// What the game window shows: colours, pictures, the lives strip, the z-order and the
// parts of the screen the layout does not cover.
#include "support/headless/CourtPlace.h"
#include "support/headless/GameDriver.h"
#include "support/headless/ProgramName.h"
#include "win/Resources.h"
#include "window/break2.h"

#include <gtest/gtest.h>

using harness::GameDriver;

namespace {

constexpr uint32_t kCourt = 0xF0F0F0;     // the court panel's face colour
constexpr uint32_t kSidePanel = 0xB9D1EA; // the side panel's caption-gradient colour
constexpr uint32_t kSkyBlue = 0xA6CAF0;
constexpr uint32_t kBeige = 0xEFEBDE; // the lives strip's background

// Pixels are 0xRRGGBB. The shift binds tighter than the mask, so 0xB9D1EA gives red 185, green 209
// and blue 234. The result is a signed int, so the tests can add margins such as red(p) + 40 and
// compare them plainly.
int red(uint32_t p) {
    return static_cast<int>(p >> 16 & 0xFF);
}
int green(uint32_t p) {
    return static_cast<int>(p >> 8 & 0xFF);
}
int blue(uint32_t p) {
    return static_cast<int>(p & 0xFF);
}

// Gives each test its own started game. form1 is used only after start(), and Timer1 is switched
// off at once so that the ball stays at its starting place while pixels are read.
class Drawing : public ::testing::Test {
  protected:
    void SetUp() override {
        game.start();
        form1->Timer1->Enabled = false; // hold the ball still
    }
    // Lets the driver run on so that a property just changed on form1 reaches the picture. Call it
    // between setting a Width or Position and reading pixels, or the old drawing is compared.
    void repaint() { game.advance(1000); }
    GameDriver game;
};

TEST_F(Drawing, TheBallLeavesOutExactlyItsWhitePixelsAndShowsALightFringe) {
    // The ball stands at court (288, 0).
    const TRect court = harness::courtOnScreen();
    // With the court at (2, 91), as on the start screen, the ball's 21 x 20 box begins at window
    // (290, 91).
    const int left = court.x + 288, top = court.y;
    EXPECT_EQ(game.pixel(left, top + 19), kCourt) << "its white bottom-left corner";
    EXPECT_EQ(game.pixel(left + 1, top + 2), kCourt);
    EXPECT_EQ(game.pixel(left + 5, top), 0xFFFFFFu)
        << "the court's top bevel row lies under the ball";
    int fringe = 0, dark = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 21; ++x) {
            uint32_t p = game.pixel(left + x, top + y);
            if (p != kCourt && red(p) > 200 && green(p) > 200 && blue(p) > 200) ++fringe;
            // Dark needs both a low red and a clear lead of blue, so the grey court, with 240 in
            // each channel, is not counted.
            if (blue(p) > red(p) + 40 && red(p) < 100) ++dark;
        }
    EXPECT_GT(fringe, 0) << "nearly white rim pixels are drawn";
    // A disc of radius 8.5, as make_ball draws it, covers about 227 of the box's 420 pixels. The
    // limit of 150 leaves room for the light highlight, which does not count as dark.
    EXPECT_GT(dark, 150) << "a dark blue ball";
}

TEST_F(Drawing, ThePaddleIsSqueezedIntoItsBoxOverTheCourtColour) {
    // Paddle at court (230, 418), 131 x 13.
    const TRect court = harness::courtOnScreen();
    const int left = court.x + 230, top = court.y + 418;
    EXPECT_EQ(game.pixel(left, top + 12), kCourt) << "white corners leave the court showing";
    // The exact centre of the 131 x 13 box: column 65 of 0 to 130, row 6 of 0 to 12.
    uint32_t middle = game.pixel(left + 65, top + 6);
    EXPECT_GT(green(middle), red(middle));
    EXPECT_GT(green(middle), blue(middle));
    // Purple knobs at both ends, within the 131 pixels.
    auto purple = [](uint32_t p) { return red(p) > green(p) + 30 && blue(p) > green(p) + 30; };
    bool leftKnob = false, rightKnob = false;
    // Searches 12 columns inward from each end along the middle row: 0 to 11 on the left, 130 down
    // to 119 on the right. One purple pixel on a side is enough.
    for (int x = 0; x < 12; ++x) {
        leftKnob = leftKnob || purple(game.pixel(left + x, top + 6));
        rightKnob = rightKnob || purple(game.pixel(left + 130 - x, top + 6));
    }
    EXPECT_TRUE(leftKnob);
    EXPECT_TRUE(rightKnob);
    // Column 131 is the first one outside the box, so a paddle drawn at a greater width would show
    // here.
    EXPECT_EQ(game.pixel(left + 131, top + 6), kCourt);
}

TEST_F(Drawing, TheLivesStripShowsOneIconPerTwentyFivePixels) {
    // The strip's box stands at window (638, 320); icon i is centred at x = 4 + 25 i + 7.
    for (int icons = 0; icons <= 5; ++icons) {
        // The strip's width alone sets how many icons show. With 2 icons it is 50 wide and covers
        // x 638 to 687: icon 1 has its centre at 674 and its gap at 664, while the centre of icon
        // 2, at 699, must show the bare panel.
        form1->imgvidas->Width = 25 * icons;
        repaint();
        for (int i = 0; i < 5; ++i) {
            uint32_t centre = game.pixel(638 + 4 + 25 * i + 7, 320 + 9);
            uint32_t gap = game.pixel(638 + 25 * i + 1, 320 + 9);
            if (i < icons) {
                EXPECT_NE(centre, kBeige) << icons << " icons, icon " << i;
                EXPECT_EQ(gap, kBeige) << icons << " icons, icon " << i;
            } else {
                EXPECT_EQ(centre, kSidePanel) << icons << " icons, icon " << i;
                EXPECT_EQ(gap, kSidePanel) << icons << " icons, icon " << i;
            }
        }
    }
}

TEST_F(Drawing, TheSidePanelCoversTheCourtsLastColumnAndHidesItsTopBevel) {
    const TRect court = harness::courtOnScreen();
    // For a court at (2, 91) of 591 x 433 these are x = 592 and y = 523, so the rows 100, 300 and
    // 520 below all lie beside the court.
    const int lastColumn = court.x + court.w - 1, bottomRow = court.y + court.h - 1;
    for (int y : {100, 300, 520})
        EXPECT_EQ(game.pixel(lastColumn, y), 0xFFFFFFu) << "the side panel's left bevel at y " << y;
    EXPECT_EQ(game.pixel(lastColumn - 1, 300), kCourt)
        << "so the court shows no right bevel at all";
    EXPECT_EQ(game.pixel(300, bottomRow), 0xA0A0A0u) << "while its bottom bevel shows";
    EXPECT_EQ(game.pixel(700, 0), kSidePanel) << "its top bevel lies above the window";
    EXPECT_EQ(game.pixel(799, 300), kSidePanel) << "its right bevel is off an 800-pixel screen";
}

TEST_F(Drawing, TheStreakBarLooksFullAtEightyAndNinetyOnAnEightHundredPixelScreen) {
    // Reads one line through the bar up to x = 799, the last column of this screen. The bar itself
    // runs on past that edge, so fills that differ only out there give equal rows.
    auto row = [&] {
        std::vector<uint32_t> pixels;
        for (int x = 85; x < 800; ++x)
            pixels.push_back(game.pixel(x, 540));
        return pixels;
    };
    form1->pb->Position = 80;
    repaint();
    auto at80 = row();
    form1->pb->Position = 90;
    repaint();
    EXPECT_EQ(row(), at80);
    // The counter-check: without it, a bar that ignored Position altogether would also pass the
    // comparison of 80 with 90.
    form1->pb->Position = 70;
    repaint();
    EXPECT_NE(row(), at80);
    EXPECT_EQ(game.pixel(798, 540), kCourt) << "70 leaves the end of the bar empty";
}

TEST(DrawingOnALargerScreen, TheRestOfTheScreenIsSkyBlue) {
    GameDriver game(1280, 1024);
    game.start();
    // The points lie right of the layout, below it and in the screen's corners; (1100, 545) is
    // level with the streak bar but beyond its end.
    for (auto [x, y] : {std::pair{900, 300}, {1279, 0}, {400, 700}, {1279, 1023}, {1100, 545}})
        EXPECT_EQ(game.pixel(x, y), kSkyBlue) << x << ", " << y;
    // The streak bar reaches past the side panel, to x = 1017.
    EXPECT_NE(game.pixel(1010, 540), kSkyBlue);
}

TEST(Window, IsBorderlessOverTheScreenWithTheTitleTheIconAndNoPointer) {
    GameDriver game(1024, 768);
    game.start();
    EXPECT_TRUE(game.backend().windowShown());
    // rfind with position 0 can match only at the start, so this asks whether the title begins
    // with the text.
    EXPECT_EQ(game.backend().title().rfind("Palu-Mek", 0), 0u);
    EXPECT_EQ(game.backend().windowLook().windowClass, harness::kProgramName);
    backend::IconImage icon = game.backend().icon();
    // Stops the test when there is no icon of this size, before pixels[0] is read.
    ASSERT_EQ(icon.width, 32);
    EXPECT_EQ(icon.pixels[0], 0xFF000000u) << "an opaque black corner";
    EXPECT_EQ(form1->Width, 1024);
    EXPECT_EQ(form1->Height, 768);
    game.moveMouse(300, 300);
    EXPECT_FALSE(game.backend().pointerVisible());
    game.moveMouse(700, 100); // over the photograph of the side panel
    EXPECT_FALSE(game.backend().pointerVisible());
}

TEST(Window, TheDesktopsCloseCommandEndsTheProgramWithCodeZero) {
    GameDriver game;
    game.start();
    game.closeWindow();
    ASSERT_TRUE(game.finished());
    EXPECT_EQ(game.exitCode(), 0);
}

TEST(Window, APictureThatCannotBeReadFailsTheStartWithCodeOne) {
    static const unsigned char broken[] = {'B', 'M', 1, 2, 3};
    // The override has to be in place before start(), because the picture is read during the
    // start.
    win::overrideResource("BITMAP", "BALON", broken);
    GameDriver game;
    testing::internal::CaptureStderr();
    game.start();
    // Ends the capture before the first ASSERT, which could otherwise leave the test with stderr
    // still redirected.
    std::string printed = testing::internal::GetCapturedStderr();
    TMessageForm* box = game.box();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Caption, "Application Error");
    EXPECT_NE(box->Text().find("EResourceError"), std::string::npos) << box->Text();
    EXPECT_NE(box->Text().find(harness::kProgramName), std::string::npos) << box->Text();
    EXPECT_NE(box->Text().find("Bitmap image is not valid"), std::string::npos) << box->Text();
    EXPECT_NE(printed.find("Application Error"), std::string::npos);
    // The program ends only once the box is closed, so the key comes before the checks of
    // finished() and the exit code.
    game.key(backend::Key::Enter);
    ASSERT_TRUE(game.finished());
    EXPECT_EQ(game.exitCode(), 1);
    win::overrideResource("BITMAP", "BALON", {});
}

} // namespace

namespace {

// Returns a copy, so a test can shorten the bytes without touching the resource itself.
std::vector<unsigned char> courtPhotograph() {
    const win::Resource* photo = win::findResource("JPEG", "CANCHA");
    return {photo->bytes.begin(), photo->bytes.end()};
}

TEST(Photograph, BrokenImageDataShowsTheJpegErrorOnceAndTheGameGoesOn) {
    std::vector<unsigned char> cut = courtPhotograph();
    cut.resize(cut.size() / 3); // the header stands, the image data ends early
    win::overrideResource("JPEG", "CANCHA", cut);
    GameDriver game;
    game.start();
    TMessageForm* box = game.box();
    ASSERT_NE(box, nullptr);
    // The box bears the game's own title, not "Application Error" as when the start fails: this
    // error is reported and play continues.
    EXPECT_EQ(box->Caption, game.backend().title());
    EXPECT_EQ(box->Text().rfind("JPEG error #", 0), 0u) << box->Text();
    EXPECT_EQ(box->Text().back(), '.');
    EXPECT_EQ(box->Icon(), vcl::BoxIcon::Stop);
    game.key(backend::Key::Enter);
    EXPECT_EQ(game.box(), nullptr);
    game.ticks(10); // repaints do not bring the box back
    EXPECT_EQ(game.box(), nullptr);
    EXPECT_FALSE(game.finished());
    EXPECT_EQ(game.pixel(650, 100), kSidePanel) << "the photograph's box shows the panel";
    win::overrideResource("JPEG", "CANCHA", {});
}

TEST(Photograph, AnUnreadableHeaderFailsTheStart) {
    // JPEG data begins with the bytes FF D8, so a run of 0x5A fails at the header, unlike the
    // shortened photograph above, whose header can still be read.
    std::vector<unsigned char> garbage(300, 0x5A);
    win::overrideResource("JPEG", "CANCHA", garbage);
    GameDriver game;
    game.start();
    TMessageForm* box = game.box();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Caption, "Application Error");
    game.key(backend::Key::Escape);
    ASSERT_TRUE(game.finished());
    EXPECT_EQ(game.exitCode(), 1);
    win::overrideResource("JPEG", "CANCHA", {});
}

TEST(Photograph, IsDecodedOnceAtItsFullSize) {
    GameDriver game;
    game.start();
    const vcl::Bitmap* decoded = form1->Image2->Picture.Bitmap();
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->width, 320);
    EXPECT_EQ(decoded->height, 240);
    // Comparing the pointers shows that a second call hands back the same bitmap. Its 320 x 240
    // size shows that the scaling happens when it is drawn, not when it is decoded.
    EXPECT_EQ(form1->Image2->Picture.Bitmap(), decoded) << "kept, not decoded again";
    // Scaled into 181 x 138 at window (596, 47): green walls show in it.
    uint32_t wall = game.pixel(596 + 20, 47 + 60);
    EXPECT_GT(green(wall), red(wall));
}

} // namespace
