// Which SDL the game runs on: SDL2 itself, or SDL's compatibility layer over SDL 3
// (sdl2-compat), which keeps SDL2's calls but not every behaviour behind them.
#pragma once

namespace backend {

// True when SDL 3 is loaded in this process, as sdl2-compat loads it from the start.
bool sdlIsSdl3Underneath();

} // namespace backend
