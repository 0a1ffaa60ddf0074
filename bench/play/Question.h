// The end of a play: with the input stopped, the last balls are lost and the game-over
// question comes up and waits.
#pragma once

#include "play/PlayScreen.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace play {

// Waits, bounded (a minute), for the question: a whole second in which the game's main
// thread hardly wakes (no tick, no paint; in play it wakes more than 64 times a second).
// The game's write calls would not tell: the picture goes to the X server with send
// calls, which /proc does not count as writes. With no input the last lives run out,
// unless the paddle stands where the ball keeps coming down: so every 2 s it is put
// somewhere else along the court (and left there, so that the quiet can be seen).
// True once the question is up.
bool waitForQuestion(pid_t game, PlayScreen& screen);

// xdotool with these arguments, bounded.
void xdotool(const std::vector<std::string>& args);
// Stopped between the press and the release of a "y", the key would stay down and
// repeat, answering every question at once: released after each play.
void releaseY();

} // namespace play
