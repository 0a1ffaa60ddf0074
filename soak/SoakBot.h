// A player for the soak. It plays in spells: following the ball with the paddle,
// wandering the pointer anywhere on the screen, or leaving the mouse alone; it presses
// the speed keys now and then and answers the game-over question both ways.
#pragma once

#include "backend/Backend.h"

#include <cstdint>
#include <random>
#include <string>

class SoakBot {
  public:
    explicit SoakBot(uint32_t seed) : random_(seed) {}

    // The input for this tick (a mouse move, a typed key), if any; `screenWidth` and
    // `screenHeight` bound a wandering pointer.
    bool input(backend::Event& event, int screenWidth, int screenHeight);
    // The answer to an open box: Enter (its default button), or Esc (its cancel button)
    // for the game-over question when the bot has had enough.
    backend::Event answer(const std::string& question);

    int64_t yesAnswers() const { return yes_; }
    int64_t noAnswers() const { return no_; }

  private:
    enum class Spell { Follow, Wander, Still };
    bool chance(int oneIn) { return std::uniform_int_distribution<int>(1, oneIn)(random_) == 1; }
    int between(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random_);
    }

    std::mt19937 random_;
    Spell spell_ = Spell::Follow;
    int64_t yes_ = 0;
    int64_t no_ = 0;
};
