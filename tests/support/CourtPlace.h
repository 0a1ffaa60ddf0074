// Where the form lays the court out (the panel `forma` that the ball and the paddle
// stand on), read from the running game's form: the layout says it once, and the tests
// read it instead of copying its numbers. Read while the program is parked (between the
// game driver's calls).
#pragma once

#include "vcl/Controls.h"
#include "window/break2.h"

namespace harness {

// The court's client area on the screen: its origin in the window, whose client fills
// the screen from 0,0, and its client size.
inline TRect courtOnScreen() {
    const TPanel& court = *form1->forma;
    return {court.ScreenLeft(), court.ScreenTop(), court.ClientWidth(), court.ClientHeight()};
}

} // namespace harness
