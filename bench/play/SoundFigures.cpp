// The matching of sounds with requests, and the figures' medians over the runs.
#include "play/SoundFigures.h"

#include <algorithm>
#include <functional>

namespace play {

namespace {

// Held against the median and the worst sound of a run alike, cold and warm.
constexpr double kHeardWithinMs = 12;
constexpr double kSilentWakeupsHz = 0.5;

// Takes its own copy, since it sorts. An even count averages the two middle values: {4, 10, 6, 8}
// sorts to 4, 6, 8, 10 and gives 7. Nothing measured gives nullopt, which is kept apart from a
// measured 0.
std::optional<double> middle(std::vector<double> values) {
    if (values.empty()) return std::nullopt;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::optional<double> largest(const std::vector<double>& values) {
    if (values.empty()) return std::nullopt;
    return *std::max_element(values.begin(), values.end());
}

std::string shown(const std::optional<double>& value) {
    return value ? fixed(*value, 1) : "NA";
}

using RunFigure = std::function<std::optional<double>(const SoundRunFigures&)>;

// The median over the runs of a figure of each run, of the runs that measured it.
std::optional<double> overRuns(const std::vector<SoundRunFigures>& runs, const RunFigure& figure) {
    std::vector<double> values;
    // A run without the figure, such as one with no warm sound, is left out rather than counted as
    // 0, so the median may rest on fewer runs than were made.
    for (const SoundRunFigures& run : runs)
        if (const std::optional<double> value = figure(run)) values.push_back(*value);
    return middle(values);
}

// The one table behind the run line, the median line and the budget, built on first use. Its order
// is the order printed, and soundBudgetLine looks its rows up by these names, so a renamed row
// must be renamed there too.
const std::vector<std::pair<const char*, RunFigure>>& runFigures() {
    static const std::vector<std::pair<const char*, RunFigure>> figures = {
        {"cold_ms_median", [](const SoundRunFigures& run) { return middle(run.coldMs); }},
        {"cold_ms_max", [](const SoundRunFigures& run) { return largest(run.coldMs); }},
        {"warm_ms_median", [](const SoundRunFigures& run) { return middle(run.warmMs); }},
        {"warm_ms_max", [](const SoundRunFigures& run) { return largest(run.warmMs); }},
        {"silent_audio_wakeups_hz",
         [](const SoundRunFigures& run) { return run.silentWakeupsHz; }}};
    return figures;
}

} // namespace

SoundRunFigures matchSounds(const std::vector<double>& requests,
                            const std::vector<double>& onsets) {
    SoundRunFigures run;
    run.requests = static_cast<int>(requests.size());
    std::vector<bool> used(requests.size(), false);
    size_t last = 0; // the last request at or before the onset
    // The first request has none before it and counts as after a silence.
    for (size_t i = 0; i < requests.size(); ++i)
        if (i == 0 || requests[i] - requests[i - 1] >= kAloneAfterS) ++run.alone;
    for (const double onset : onsets) {
        // Moves only forward, which is why both lists must be in time order. With requests at 1.0
        // and 1.5, an onset at 1.508 moves to the second and gives 8 ms; one at 1.75 is 0.25 s
        // late and is dropped below.
        while (last + 1 < requests.size() && requests[last + 1] <= onset)
            ++last;
        if (requests.empty() || requests[last] > onset || onset - requests[last] > kLongestWaitS)
            continue;
        if (used[last]) continue;
        used[last] = true;
        ++run.heard;
        const double ms = (onset - requests[last]) * 1000;
        // The gap is between requests, not sounds. After 5.0, a request at 5.3 is warm yet still
        // counts as after a silence; one at 8.0, 2.7 s later, is cold. The first request is given
        // the cold gap itself, so it lands in coldMs.
        const double since = last == 0 ? kColdAfterS : requests[last] - requests[last - 1];
        if (since >= kAloneAfterS) ++run.aloneHeard;
        if (since >= kColdAfterS)
            run.coldMs.push_back(ms);
        else
            run.warmMs.push_back(ms);
    }
    return run;
}

std::string soundLine(const SoundRunFigures& run) {
    std::string line =
        "effects=" + std::to_string(run.requests) + " heard=" + std::to_string(run.heard) +
        " after_silence=" + std::to_string(run.alone) +
        " heard_after_silence=" + std::to_string(run.aloneHeard) +
        " cold=" + std::to_string(run.coldMs.size()) + " warm=" + std::to_string(run.warmMs.size());
    for (const auto& [name, figure] : runFigures())
        line += std::string(" ") + name + "=" + shown(figure(run));
    return line + " silent_wakers=" + run.silentWakers;
}

std::string soundMedianLine(const std::vector<SoundRunFigures>& runs) {
    std::string line = "median_of=" + std::to_string(runs.size());
    for (const auto& [name, figure] : runFigures()) {
        const std::optional<double> value = overRuns(runs, figure);
        line += std::string(" ") + name + "=" + (value ? awkNumber(*value) : "NA");
    }
    return line;
}

std::string soundBudgetLine(const std::vector<SoundRunFigures>& runs) {
    // A name the table lacks gives nullopt, the same as a figure no run measured.
    const auto figure = [&](const char* name) {
        for (const auto& [known, value] : runFigures())
            if (std::string(known) == name) return overRuns(runs, value);
        return std::optional<double>{};
    };
    // Misses are counted per run, then the median is taken: 1, 0 and 0 over three runs give 0.
    const std::optional<double> unheard = overRuns(runs, [](const SoundRunFigures& run) {
        return std::optional<double>(run.alone - run.aloneHeard);
    });
    // The worst rows are medians of each run's maximum, not the maximum over all runs.
    return budgetVerdict(
        {{"cold_ms_median", figure("cold_ms_median"), kHeardWithinMs},
         {"cold_ms_worst", figure("cold_ms_max"), kHeardWithinMs},
         {"warm_ms_median", figure("warm_ms_median"), kHeardWithinMs},
         {"warm_ms_worst", figure("warm_ms_max"), kHeardWithinMs},
         {"unheard_after_silence", unheard, 0},
         {"silent_audio_wakeups_hz", figure("silent_audio_wakeups_hz"), kSilentWakeupsHz}});
}

} // namespace play
