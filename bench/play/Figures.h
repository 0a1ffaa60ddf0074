// The figures of one run of the play measurement, their medians over the runs and the
// budget they are checked against. Each figure is kept as the text printed for it: a
// number, "NA" when it was not measured, or a number marked "~" (from the screen grab)
// or "<" (an upper bound).
#pragma once

#include "base/TimerPeriod.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace play {

// The game's timer periods in a second: the system calls and the wake-ups of play are
// counted per period.
inline constexpr double kTicksPerSecond = base::kTimerTicksPerSecond;

// The figures in the order they are printed, after run=, status= and load=.
inline constexpr std::array<const char*, 26> kFigureNames = {
    "cpu_pct",            // the game, all its threads, % of one core over the play
    "xserver_cpu_pct",    // Xvfb over the same time
    "peak_rss_mb",        // the game's VmHWM at the end of play
    "play_rss_mb",        // the highest VmRSS sampled during play
    "first_frame_ms",     // exec to the first frame sent (probes), else "~" and the screen's
    "first_seen_ms",      // spawn to the first look at the screen that shows it (an upper bound)
    "tick_hz",            // ticks a second while the timer runs
    "tick_min_ms",        // the shortest gap between two ticks of play
    "tick_max_ms",        // and the longest
    "tick_bursts",        // gaps under half a period: a catch-up would show here
    "pauses",             // how often the question stopped the timer during play
    "tick_to_screen_us",  // median, a tick's start to the end of the send that shows it
    "box_wakeups_hz",     // the main thread's context switches a second while the box waits
    "box_all_wakeups_hz", // the same for all its threads
    "main_syscalls_per_tick", // the main thread's system calls in play, per timer period
    "all_syscalls_per_tick",  // the same for all threads
    "main_wakeups_hz",        // the main thread's context switches a second in play
    "all_wakeups_hz",         // the same for all threads
    "floor_cpu_pct",          // the floor program, with the same input
    "floor_xserver_cpu_pct",  // its Xvfb
    "floor_peak_rss_mb",      // its VmHWM
    "cpu_ratio",              // game CPU / floor CPU
    "total_ratio",            // (game + X) / (floor + X)
    "stream_cpu_pct",         // the game with --pointer-rate moves on top of the play's
    "stream_xserver_cpu_pct", // its Xvfb
    "stream_extra_ratio"      // (stream - play) / play CPU
};

class RunFigures {
  public:
    RunFigures();
    // Throws std::out_of_range for a name that is no figure.
    std::string& operator[](const std::string& name);
    const std::string& operator[](const std::string& name) const;
    const std::array<std::string, kFigureNames.size()>& values() const { return values_; }

  private:
    std::array<std::string, kFigureNames.size()> values_;
};

// The number in a figure's text, its mark taken off; nullopt for "NA" or no number.
std::optional<double> figureValue(const std::string& text);

// A number as awk prints it: whole numbers as such, others with six significant digits.
std::string awkNumber(double value);

// The median of the figure over the runs that measured it (of two middle ones, their
// mean); nullopt when none did.
std::optional<double> median(const std::vector<RunFigures>& runs, const std::string& name);
// The largest value of the figure over the runs that measured it.
std::optional<double> worst(const std::vector<RunFigures>& runs, const std::string& name);

// "median_of=N name=value ...", every figure's median ("NA" where no run measured it).
std::string medianLine(const std::vector<RunFigures>& runs);

// "budget: name=ok(value<=limit) ... -> within budget": the medians (the first frame:
// the worst run) against the budget of docs/performance.md; a figure no run measured
// is "unmeasured": it does not count as over, and the line is then never "within
// budget" ("not all measured").
std::string budgetLine(const std::vector<RunFigures>& runs);

// One item of a budget line: its name, its value (nullopt: unmeasured) and its limit.
struct BudgetItem {
    std::string shown;
    std::optional<double> value;
    double limit;
};
// "budget: name=ok(value<=limit) ... -> verdict" of these items, as budgetLine's.
std::string budgetVerdict(const std::vector<BudgetItem>& items);

// printf's "%.Nf" of a number, the form of every per-run figure.
std::string fixed(double value, int decimals);

} // namespace play
