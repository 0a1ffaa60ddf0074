// palumek_floor MODE: the programs the play measurement sets the game beside, on the
// same screen and with the same input.
//   idle    only waits for events (and paints its window after each batch of them)
//   tick64  the cheapest honest 64 Hz game: a ball moved every 1/64 s, a paddle that
//           follows the mouse at once, only the changed rectangles shown
// Both run on SDL2's software surface, without its texture path.
#include "floors/IdleFloor.h"
#include "floors/TickFloor.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "idle") == 0) return floors::runIdle();
    if (argc == 2 && std::strcmp(argv[1], "tick64") == 0) return floors::runTick64();
    std::fprintf(stderr, "usage: %s idle|tick64\n", argv[0]);
    return 2;
}
