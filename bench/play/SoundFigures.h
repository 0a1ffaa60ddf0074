// The figures of one run of the sound measurement: each sound heard on the sink's monitor
// matched with the effect request before it, the requests told apart by whether the
// audio device was open (warm) or had closed after a silence (cold); their medians over
// the runs and the budget they are checked against.
#pragma once

#include "play/Figures.h"

#include <optional>
#include <string>
#include <vector>

namespace play {

// A request less than this long after the one before found the device open: the
// shortest effect (38 ms) and the 30 ms of silence the device waits for before it closes
// were not over.
inline constexpr double kWarmBeforeS = 0.06;
// One at least this long after found it closed: the longest effect (0.15 s), the
// silence and the close itself were over. Requests in between are left out of both.
inline constexpr double kColdAfterS = 0.25;
// A sound is matched with a request at most this long before it.
inline constexpr double kLongestWaitS = 0.2;

struct SoundRunFigures {
    int requests = 0, heard = 0;
    std::vector<double> coldMs, warmMs;    // request to sound, each matched request
    std::optional<double> silentWakeupsHz; // nullopt: the silence was not counted
    std::string silentWakers = "-";        // name:switches,... of those wake-ups
};

// `requests` and `onsets` in seconds of one clock, each in order: every onset is matched
// with the last request at or before it, not more than kLongestWaitS before, each
// request once.
SoundRunFigures matchSounds(const std::vector<double>& requests, const std::vector<double>& onsets);

// "effects=N heard=N cold=N cold_ms_median=X cold_ms_max=X warm=... silent_...".
std::string soundLine(const SoundRunFigures& run);

// Over the runs: the median of each run's figures (cold and warm worst, the silent
// wake-ups) against the budget: heard within 12 ms, at most 0.5 wake-ups a second.
std::string soundMedianLine(const std::vector<SoundRunFigures>& runs);
std::string soundBudgetLine(const std::vector<SoundRunFigures>& runs);

} // namespace play
