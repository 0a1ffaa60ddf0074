// 20 steps of 50 ms from the court's left to its right, 20 back.
#include "play/PlayInput.h"

namespace play {

std::vector<std::string> playInputChain(int seconds, const base::Rect& court) {
    // Twenty steps make a second; half as many again and one full sweep are the spare, so 20
    // seconds give 640 steps, at least 32 seconds of sleeping.
    const int steps = seconds * 20 * 3 / 2 + 40;
    const int x0 = court.x + 20, span = court.w - 40;
    std::vector<std::string> chain = {"xdotool"};
    for (int k = 0; k < steps; ++k) {
        int phase = k % 40;
        // Folds the way back onto the way out: step 30 stands where step 10 did.
        if (phase > 20) phase = 40 - phase;
        chain.insert(chain.end(), {"mousemove", std::to_string(x0 + span * phase / 20),
                                   std::to_string(sweepHeight(court))});
        if (k % 10 == 9) chain.insert(chain.end(), {"key", "y"});
        chain.insert(chain.end(), {"sleep", "0.05"});
    }
    return chain;
}

} // namespace play
