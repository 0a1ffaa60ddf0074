// Driving the game to the moments that make sounds, and naming what it played.
#pragma once

#include "backend/Backend.h"
#include "backend/headless/HeadlessBackend.h"
#include "win/Mci.h"

#include <string>
#include <vector>

namespace harness {

// While the program is parked: places the ball so that the next tick returns it with
// the tenth return in a row, bringing the points to `points`.
void prepareBonusReturn(int points);

// While the program is parked: places the last ball beside the paddle, falling with
// key 1's speed (9) after its step down (5), so that the next tick loses it and asks
// the game-over question.
void prepareLastBallLost();

// The embedded effect whose samples these are ("rebote", "buena", "mala"), else "" (the
// platform's default sound, say).
std::string effectName(const backend::Pcm& pcm);
// The names of the effects asked for from index `from` of the backend's log on.
std::vector<std::string> effectsSince(const backend::HeadlessBackend& backend, size_t from);

// The application's title, which captions the error box.
std::string applicationTitle();

// The platform's text of an error code, as the error box shows it (with its full stop).
std::string boxTextFor(MCIERROR code);

// Every media command sent while this lives.
class MciRecorder {
  public:
    MciRecorder();
    ~MciRecorder();
    const std::vector<win::MciCommand>& commands() const { return commands_; }
    // The commands that change what plays (open, close, play, seek), from `from` on.
    std::vector<win::MciCommand> transport(size_t from = 0) const;

  private:
    std::vector<win::MciCommand> commands_;
};

} // namespace harness
