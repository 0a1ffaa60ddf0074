// A snapshot of everything the game's handlers change: the six variables, the ball, the
// paddle, the lives strip, the streak bar and the points label. The tests compare one
// before and after; the tick cases set and expect the first eight; the rules (GameRules.h)
// are about four of them. Header only: the soak and the fuzzers compile it too.
#pragma once

#include "window/break2.h"

#include <ostream>
#include <string>

namespace harness {

struct GameState {
    int ballLeft = 0, ballTop = 0;
    int movx = 0, movy = 0, velocidad = 0, vidas = 0, buenas = 0, seguidas = 0;
    int paddleLeft = 0, paddleTop = 0, livesWidth = 0, streak = 0;
    std::string points = {};

    bool operator==(const GameState&) const = default;
};

// The state of the game running in this process.
inline GameState currentState() {
    return {form1->balon->Left,
            form1->balon->Top,
            ::movx,
            ::movy,
            ::velocidad,
            ::vidas,
            ::buenas,
            ::seguidas,
            form1->raqueta->Left,
            form1->raqueta->Top,
            form1->imgvidas->Width,
            form1->pb->Position,
            form1->lblbuenas->Caption.get()};
}

// The variables the rules are about, as "velocidad 9, vidas 3, seguidas 2, buenas 14".
inline std::string describe(const GameState& state) {
    return "velocidad " + std::to_string(state.velocidad) + ", vidas " +
           std::to_string(state.vidas) + ", seguidas " + std::to_string(state.seguidas) +
           ", buenas " + std::to_string(state.buenas);
}

inline std::ostream& operator<<(std::ostream& out, const GameState& s) {
    return out << "{" << describe(s) << ", movx " << s.movx << ", movy " << s.movy << ", ball "
               << s.ballLeft << "," << s.ballTop << ", paddle " << s.paddleLeft << ","
               << s.paddleTop << ", lives strip " << s.livesWidth << ", streak " << s.streak
               << ", points \"" << s.points << "\"}";
}

} // namespace harness
