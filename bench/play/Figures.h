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
inline constexpr std::array<const char*, 26> kFigureNames = {"cpu_pct",
                                                             "xserver_cpu_pct",
                                                             "peak_rss_mb",
                                                             "play_rss_mb",
                                                             "first_frame_ms",
                                                             "first_seen_ms",
                                                             "tick_hz",
                                                             "tick_min_ms",
                                                             "tick_max_ms",
                                                             "tick_bursts",
                                                             "pauses",
                                                             "tick_to_screen_us",
                                                             "box_wakeups_hz",
                                                             "box_all_wakeups_hz",
                                                             "main_syscalls_per_tick",
                                                             "all_syscalls_per_tick",
                                                             "main_wakeups_hz",
                                                             "all_wakeups_hz",
                                                             "floor_cpu_pct",
                                                             "floor_xserver_cpu_pct",
                                                             "floor_peak_rss_mb",
                                                             "cpu_ratio",
                                                             "total_ratio",
                                                             "stream_cpu_pct",
                                                             "stream_xserver_cpu_pct",
                                                             "stream_extra_ratio"};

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
