// Reading the player's view of the game from the headless backend.
#include "support/headless/Court.h"

#include "vcl/Graphics.h"
#include "window/break2.h"

#include <sstream>

namespace court {

// Reads row by row from the top left; left and top are court coordinates, which originX() and
// originY() shift to the screen.
Sprite readSprite(harness::GameDriver& game, int left, int top, int width, int height) {
    Sprite sprite{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            sprite.pixels.push_back(game.pixel(originX() + left + x, originY() + top + y));
    return sprite;
}

namespace {

// Inside the court's one-pixel bevel, and not under the paddle, which lies on top.
bool onOpenCourt(int x, int y, base::Rect paddle) {
    // right and bottom are the last column and row, which belong to the bevel: with a client width
    // of 100, x may run from 1 to 98.
    int right = form1->forma->ClientWidth() - 1, bottom = form1->forma->ClientHeight() - 1;
    return x >= 1 && y >= 1 && x < right && y < bottom && !paddle.contains(x, y);
}

} // namespace

// Checks two areas: where the ball is now the screen must match the sprite, and where it was
// before the bare court must be back. An empty result means no fault; pixels under the paddle or
// on the bevel are not judged.
std::string ballDrawingFaults(harness::GameDriver& game, const Sprite& sprite, base::Rect ball,
                              base::Rect old, base::Rect paddle) {
    std::ostringstream faults;
    int count = 0;
    auto fault = [&](int x, int y, uint32_t want, uint32_t got) {
        // Every fault is counted but only the first three are spelled out, which keeps a failure
        // message short.
        if (count++ < 3)
            faults << std::hex << "(" << std::dec << x << "," << y << "): want 0x" << std::hex
                   << want << " got 0x" << got << "; ";
    };
    for (int y = 0; y < ball.h; ++y) {
        for (int x = 0; x < ball.w; ++x) {
            int cx = ball.x + x, cy = ball.y + y;
            if (!onOpenCourt(cx, cy, paddle)) continue;
            uint32_t got = game.pixel(originX() + cx, originY() + cy);
            if (got != sprite.at(x, y)) fault(cx, cy, sprite.at(x, y), got);
        }
    }
    for (int y = 0; y < old.h; ++y) {
        for (int x = 0; x < old.w; ++x) {
            int cx = old.x + x, cy = old.y + y;
            // Where the two places overlap, the ball rightly covers the court. With a ball 10 wide
            // moved from x = 5 to x = 8 on the same row, only columns 5 to 7 are checked here.
            if (!onOpenCourt(cx, cy, paddle) || ball.contains(cx, cy)) continue;
            uint32_t got = game.pixel(originX() + cx, originY() + cy);
            if (got != kCourtColour) fault(cx, cy, kCourtColour, got);
        }
    }
    if (count > 3) faults << "... " << std::dec << count << " pixels in all";
    return faults.str();
}

bool prizeTuneAsked(harness::GameDriver& game) {
    for (const std::string& call : game.backend().musicLog())
        if (call == "open premio.mp3") return true;
    // A stop box under the application's title also counts as asking, even when the log holds no
    // such open call.
    const TMessageForm* box = game.box();
    return box && box->Icon() == vcl::BoxIcon::Stop && box->Caption == Application->Title();
}

int livesStripShownWidth(harness::GameDriver& game) {
    // The strip's first row is its beige ground, unlike the side panel around it.
    int left = form1->imgvidas->ScreenLeft(), row = form1->imgvidas->ScreenTop() + 1;
    uint32_t panel = ColorToRGB(clGradientActiveCaption);
    int width = 0;
    // Counts up to the first pixel in the panel's colour, so a strip that shows nothing gives 0;
    // the screen's edge bounds the scan.
    while (left + width < game.backend().screenWidth() && game.pixel(left + width, row) != panel)
        ++width;
    return width;
}

// Gives the offset of the last filled pixel from the bar's left edge, or -1 when none is filled.
// The scan does not stop at a gap, so a bar drawn in separate blocks is measured to the end of its
// last one.
int streakBarFilledEnd(harness::GameDriver& game) {
    int left = form1->pb->ScreenLeft(), row = form1->pb->ScreenTop() + form1->pb->Height / 2;
    uint32_t filled = ColorToRGB(clHighlight);
    int end = -1;
    for (int x = left; x < game.backend().screenWidth(); ++x)
        if (game.pixel(x, row) == filled) end = x - left;
    return end;
}

// A snapshot, row by row, for comparing the label before and after a change; its length is Width
// times Height, so a resized label differs as well.
std::vector<uint32_t> pointsLabelPixels(harness::GameDriver& game) {
    const TLabel* label = form1->lblbuenas;
    std::vector<uint32_t> pixels;
    for (int y = 0; y < label->Height; ++y)
        for (int x = 0; x < label->Width; ++x)
            pixels.push_back(game.pixel(label->ScreenLeft() + x, label->ScreenTop() + y));
    return pixels;
}

} // namespace court
