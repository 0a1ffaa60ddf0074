// `floor tick64`: the cheapest honest 64 Hz game. A ball moves every 1/64 s and bounces
// off the window's edges, a paddle follows the mouse across the bottom at once (in the
// batch of events the move comes in, not at the next tick), and only the rectangles that
// changed are shown. Between ticks it sleeps in SDL_WaitEventTimeout until the next tick
// is due or an event comes.
#pragma once

namespace floors {

int runTick64();

} // namespace floors
