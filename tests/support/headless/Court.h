// What a player sees of the game: the ball drawn on the court, the lives strip, the streak
// bar, the points label and the prize tune asked for, read from the backend (the effects
// heard are named in SoundGame.h).
#pragma once

#include "base/Rect.h"
#include "support/headless/CourtPlace.h"
#include "support/headless/GameDriver.h"
#include "window/break2.h"

#include <cstdint>
#include <string>
#include <vector>

namespace court {

// The court panel's client origin in the window, as the form lays the panel out; read
// while the program is parked.
inline int originX() {
    return harness::courtOnScreen().x;
}
inline int originY() {
    return harness::courtOnScreen().y;
}
constexpr uint32_t kCourtColour = 0xF0F0F0;

// The ball as it shows on the open court (its transparent pixels show the court).
struct Sprite {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
// Reads the ball from the screen where it stands, in court coordinates.
Sprite readSprite(harness::GameDriver& game, int left, int top, int width, int height);

// Pixels that differ from a ball drawn at `ball` and an empty court where it stood
// before (`old`), leaving out the bevel, the outside and the paddle (which lies on
// top); empty when the screen is right, else a description of the first faults.
std::string ballDrawingFaults(harness::GameDriver& game, const Sprite& sprite, base::Rect ball,
                              base::Rect old, base::Rect paddle);

// True once the prize tune was asked for: the media player opened "premio.mp3", or the
// error box of a tune that cannot be opened is showing.
bool prizeTuneAsked(harness::GameDriver& game);

// Columns of the lives strip that show (its picture, not the side panel behind it).
int livesStripShownWidth(harness::GameDriver& game);
// The last column of the streak bar that shows a filled segment, from the bar's left
// edge; -1 when the bar is empty.
int streakBarFilledEnd(harness::GameDriver& game);
// The pixels of the points label.
std::vector<uint32_t> pointsLabelPixels(harness::GameDriver& game);

} // namespace court
