// The tick's time is kept on SDL's performance counter: tick n is due at n/64 s after
// the start, so that late wake-ups do not add up; a tick missed is made up at the next.
#include "floors/TickFloor.h"

#include "floors/FloorLook.h"
#include "floors/FloorWindow.h"

#include <algorithm>

namespace floors {

namespace {

class TickGame {
  public:
    explicit TickGame(FloorWindow& window) : window_(window) { fitWindow(); }

    // Everything placed for the window's size, and painted whole.
    void fitWindow() {
        paddle_.y = window_.height() - kPaddleFromBottom;
        ball_.x = std::clamp(ball_.x, 0, std::max(0, window_.width() - kBallSize));
        ball_.y = std::clamp(ball_.y, 0, std::max(0, paddle_.y - kBallSize));
        paintAll();
    }

    void paintAll() {
        window_.fill({0, 0, window_.width(), window_.height()}, kCourtColour);
        window_.fill(ball_, kBallColour);
        window_.fill(paddle_, kPaddleColour);
    }

    // One tick: the ball one step on, turned back at the window's edges and at the
    // paddle's line, so that it never crosses the paddle.
    void tick() {
        const SDL_Rect old = ball_;
        if (ball_.x + dx_ < 0 || ball_.x + dx_ + kBallSize > window_.width()) dx_ = -dx_;
        if (ball_.y + dy_ < 0 || ball_.y + dy_ + kBallSize > paddle_.y) dy_ = -dy_;
        ball_.x += dx_;
        ball_.y += dy_;
        window_.fill(old, kCourtColour);
        window_.fill(ball_, kBallColour);
    }

    // The paddle centred under the pointer, kept inside the window.
    void followMouse(int x) {
        const int left = std::clamp(x - kPaddleWidth / 2, 0, window_.width() - kPaddleWidth);
        if (left == paddle_.x) return;
        window_.fill(paddle_, kCourtColour);
        paddle_.x = left;
        window_.fill(paddle_, kPaddleColour);
    }

  private:
    FloorWindow& window_;
    SDL_Rect ball_{100, 100, kBallSize, kBallSize};
    int dx_ = kBallStep, dy_ = kBallStep;
    SDL_Rect paddle_{0, 0, kPaddleWidth, kPaddleHeight};
};

// Whole milliseconds until tick `next` is due, at least 1 so that the wait sleeps.
int millisecondsUntil(Uint64 start, Uint64 next) {
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    const Uint64 due = start + next * frequency / kTicksPerSecond;
    const Uint64 now = SDL_GetPerformanceCounter();
    if (now >= due) return 0;
    return static_cast<int>(std::max<Uint64>(1, ((due - now) * 1000 + frequency - 1) / frequency));
}

// The ticks due by now since the start.
Uint64 ticksDue(Uint64 start) {
    return (SDL_GetPerformanceCounter() - start) * kTicksPerSecond / SDL_GetPerformanceFrequency();
}

} // namespace

int runTick64() {
    FloorWindow window;
    if (!window.ready()) return 1;
    TickGame game(window);
    window.show();
    const Uint64 start = SDL_GetPerformanceCounter();
    Uint64 ticks = 0;
    for (;;) {
        SDL_Event event;
        const int wait = millisecondsUntil(start, ticks + 1);
        bool got = wait > 0 ? SDL_WaitEventTimeout(&event, wait) : SDL_PollEvent(&event);
        while (got) {
            if (event.type == SDL_QUIT) return 0;
            if (event.type == SDL_MOUSEMOTION) game.followMouse(event.motion.x);
            if (event.type == SDL_WINDOWEVENT &&
                event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                window.renew();
                game.fitWindow();
            }
            got = SDL_PollEvent(&event);
        }
        for (const Uint64 due = ticksDue(start); ticks < due; ++ticks)
            game.tick();
        window.show();
    }
}

} // namespace floors
