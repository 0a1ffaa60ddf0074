// The figures of one run of the sound measurement: each sound heard on the sink's monitor
// matched with the effect request before it, the requests told apart by whether they came
// after seconds of silence (cold) or in play (warm); their medians over the runs and the
// budget they are checked against.
#pragma once

#include "play/Figures.h"

#include <optional>
#include <string>
#include <vector>

namespace play {

// A request at least this long after the one before is cold: the first effect after a
// silence (the voice corked, or SDL's device closed). The others are in play.
inline constexpr double kColdAfterS = 2.0;
// A request at least this long after the one before comes after a silence the recorder
// hears (the longest effect, 0.15 s, and its 30 ms of quiet): it must be heard as a
// sound of its own. One sooner may cut the last without a silence between them.
inline constexpr double kAloneAfterS = 0.2;
// A sound is matched with a request at most this long before it.
inline constexpr double kLongestWaitS = 0.2;

struct SoundRunFigures {
    int requests = 0, heard = 0;
    int alone = 0, aloneHeard = 0;         // the requests after a silence, and those heard
    std::vector<double> coldMs, warmMs;    // request to sound, each matched request
    std::optional<double> silentWakeupsHz; // nullopt: the silence was not counted
    std::string silentWakers = "-";        // name:switches,... of those wake-ups
};

// `requests` and `onsets` in seconds of one clock, each in order: every onset is matched
// with the last request at or before it, not more than kLongestWaitS before, each
// request once.
SoundRunFigures matchSounds(const std::vector<double>& requests, const std::vector<double>& onsets);

// "effects=N heard=N after_silence=N heard_after_silence=N cold=N warm=N
// cold_ms_median=X cold_ms_max=X warm_ms_... silent_...".
std::string soundLine(const SoundRunFigures& run);

// Over the runs: the median of each run's figures (cold and warm median and worst, the
// effects after a silence not heard, the silent wake-ups) against the budget: heard
// within 12 ms, every one heard, at most 0.5 wake-ups a second.
std::string soundMedianLine(const std::vector<SoundRunFigures>& runs);
std::string soundBudgetLine(const std::vector<SoundRunFigures>& runs);

} // namespace play
