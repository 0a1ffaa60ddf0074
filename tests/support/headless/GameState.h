// A snapshot of everything the game's handlers change, to compare before and after.
#pragma once

#include "window/break2.h"

#include <ostream>
#include <string>

struct GameState {
    int velocidad, movx, movy, vidas, buenas, seguidas;
    int ballLeft, ballTop, paddleLeft, paddleTop, livesWidth, streak;
    std::string points;

    static GameState now() {
        return {::velocidad,
                ::movx,
                ::movy,
                ::vidas,
                ::buenas,
                ::seguidas,
                form1->balon->Left,
                form1->balon->Top,
                form1->raqueta->Left,
                form1->raqueta->Top,
                form1->imgvidas->Width,
                form1->pb->Position,
                form1->lblbuenas->Caption.get()};
    }
    bool operator==(const GameState&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const GameState& s) {
    return out << "{velocidad " << s.velocidad << ", movx " << s.movx << ", movy " << s.movy
               << ", vidas " << s.vidas << ", buenas " << s.buenas << ", seguidas " << s.seguidas
               << ", ball " << s.ballLeft << "," << s.ballTop << ", paddle " << s.paddleLeft << ","
               << s.paddleTop << ", lives strip " << s.livesWidth << ", streak " << s.streak
               << ", points \"" << s.points << "\"}";
}
