// Where the form lays the court out (the panel `forma` that the ball and the paddle
// stand on), the paddle on it, the banner and the side panel's labels, read from the
// game's form: the layout says it once, and the tests read it instead of copying its
// numbers.
#pragma once

#include "base/Rect.h"
#include "vcl/Controls.h"
#include "window/break2.h"

#include <cstdint>

namespace harness {

// The court's client area on the screen: its origin in the window, whose client fills
// the screen from 0,0, and its client size. Read from the form of the game that runs in
// this process, while it is parked (between the game driver's calls).
inline TRect courtOnScreen() {
    const TPanel& court = *form1->forma;
    return {court.ScreenLeft(), court.ScreenTop(), court.ClientWidth(), court.ClientHeight()};
}

// The court, the paddle and the parts of the window the tests of the real binary look
// at, as the layout makes them: those tests cannot look into its process. The layout
// places them the same on any screen.
struct CourtLayout {
    TRect court;               // as courtOnScreen() reads it
    int paddleTop = 0;         // the paddle's top row, in the court's coordinates
    int paddleWidth = 0;       // and its width
    TRect banner;              // the banner picture, on the screen
    TRect pointsLabel;         // "Puntos:", on the screen
    TRect powerLabel;          // "Power", on the screen
    uint32_t pointsColour = 0; // the colour the points label stands on, 0xRRGGBB
    int ballWidth = 0;         // the ball's picture
    int ballHeight = 0;
    // The open court above the paddle, on the screen: inside the court's bevel, where
    // only the ball moves.
    base::Rect openCourt() const { return {court.x + 2, court.y + 2, court.w - 4, paddleTop - 2}; }
    // A patch in the banner's bottom right corner, right of its text, where the picture
    // is plain cyan.
    base::Rect bannerCyan() const { return {banner.right() - 20, banner.bottom() - 11, 16, 8}; }
};
// Read once, from the program started for it on the headless backend in this process.
const CourtLayout& courtLayout();

} // namespace harness
