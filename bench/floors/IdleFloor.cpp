// Sleeps in SDL_WaitEvent, takes what else is queued, then paints and shows the window.
#include "floors/IdleFloor.h"

#include "floors/FloorLook.h"
#include "floors/FloorWindow.h"

namespace floors {

namespace {

void paintWhole(FloorWindow& window) {
    window.fill({0, 0, window.width(), window.height()}, kIdleColour);
    window.show();
}

} // namespace

int runIdle() {
    FloorWindow window;
    if (!window.ready()) return 1;
    paintWhole(window);
    SDL_Event event;
    while (SDL_WaitEvent(&event)) {
        bool quit = false;
        do {
            if (event.type == SDL_QUIT) quit = true;
            if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                window.renew();
        } while (SDL_PollEvent(&event));
        if (quit) return 0;
        paintWhole(window);
    }
    return 1;
}

} // namespace floors
