// The rules the game's variables keep from tick to tick, checked by the soak, the
// events fuzzer and the tests: velocidad 3..15, vidas 1..6 (0 while the game-over
// question is up, as it opens inside the tick that lost the last life), seguidas 0..9,
// and buenas never falling within a run. Header only: the fuzzers compile it with
// their own instrumentation.
#pragma once

#include "support/headless/GameState.h"

#include <string>

namespace harness {

// Follows one run of the program from one checked state to the next.
class RuleWatch {
  public:
    // The first rule `now` breaks, in a few words ("vidas 7 out of 1..6"), or an empty
    // text; `gameOverAsked`: the game-over question is up. Remembers buenas either way.
    std::string check(const GameState& now, bool gameOverAsked = false) {
        const int before = lastBuenas_;
        lastBuenas_ = now.buenas;
        const auto outside = [](const char* name, int value, int low, int high) {
            return name + (" " + std::to_string(value)) + " out of " + std::to_string(low) + ".." +
                   std::to_string(high);
        };
        if (now.velocidad < 3 || now.velocidad > 15)
            return outside("velocidad", now.velocidad, 3, 15);
        const int fewestVidas = gameOverAsked ? 0 : 1;
        if (now.vidas < fewestVidas || now.vidas > 6)
            return outside("vidas", now.vidas, fewestVidas, 6);
        if (now.seguidas < 0 || now.seguidas > 9) return outside("seguidas", now.seguidas, 0, 9);
        if (now.buenas < before)
            return "buenas fell from " + std::to_string(before) + " to " +
                   std::to_string(now.buenas);
        return {};
    }

    // buenas at the last check (0 before the first).
    int lastBuenas() const { return lastBuenas_; }

  private:
    int lastBuenas_ = 0;
};

} // namespace harness
