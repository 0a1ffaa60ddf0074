// Plain text parsing of perf's and nm's output, line by line.
#include "play/PerfOutput.h"

#include "base/TimerPeriod.h"
#include "play/Figures.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace play {

namespace {

// The text of perf and nm is read a line at a time, and lines that do not fit are passed over.
// tickFigures() walks the script once, in time order, pairing ticks with the presents that follow
// and marking those with a box before them. A second pass over the collected ticks turns their
// gaps into rates and extremes. Figures without data stay empty instead of becoming 0.
constexpr double kTickPeriodUs = base::kTimerResolutionUs;

std::vector<std::string> split(const std::string& line, char separator) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, separator))
        fields.push_back(field);
    return fields;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace

std::optional<double> counterOf(const std::string& csv, const std::string& event) {
    std::istringstream in(csv);
    std::string line;
    std::optional<std::string> value;
    while (std::getline(in, line)) {
        const std::vector<std::string> fields = split(line, ',');
        // In "1234.5,msec,task-clock" the event is fields[2]. When several lines name the event,
        // the last one counts.
        if ((fields.size() > 2 && fields[2] == event) || (fields.size() > 3 && fields[3] == event))
            value = fields[0];
    }
    // Catches "<not counted>" and "<not supported>", which stand where the number would be.
    if (!value || value->empty() || contains(*value, "not")) return std::nullopt;
    return figureValue(*value);
}

std::string findSymbol(const std::string& nmOutput, const std::string& prefix) {
    std::istringstream in(nmOutput);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string address, type, name;
        // Undefined symbols have no address in nm's output, so their lines yield two words and are
        // skipped here.
        if (!(words >> address >> type >> name)) continue;
        if ((type == "T" || type == "t") && !contains(name, ".") &&
            name.compare(0, prefix.size(), prefix) == 0)
            return name;
    }
    return {};
}

std::vector<double> eventTimes(const std::string& perfScript, pid_t game,
                               const std::string& event) {
    std::vector<double> times;
    std::istringstream in(perfScript);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string pid, time, name;
        if (!(words >> pid >> time >> name) || pid != std::to_string(game)) continue;
        const size_t colon = name.find(':');
        // For "group:effect:" the text after the first colon is "effect:", hence the colon added
        // to the event. The whole name must match, so "effect2" does not pass for "effect".
        if (colon == std::string::npos || name.substr(colon + 1) != event + ":") continue;
        // The number ends at the colon perf puts after the time.
        times.push_back(std::strtod(time.c_str(), nullptr));
    }
    return times;
}

TickFigures tickFigures(const std::string& perfScript, pid_t game, const std::string& binary,
                        double playStart, double playEnd) {
    TickFigures figures;
    std::optional<double> exec, firstPresent;
    double openTick = -1; // the start of the tick whose present is to come; -1: none
    std::vector<double> ticks, latencies;
    std::vector<bool> paused; // the question came up in the tick before this one
    bool boxed = false;
    std::istringstream in(perfScript);
    std::string line;
    // The space at the end keeps a longer path that begins with this one from matching.
    const std::string execMark = "filename=" + binary + " ";
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string pid, time, event;
        if (!(words >> pid >> time >> event) || pid != std::to_string(game)) continue;
        if (!time.empty() && time.back() == ':') time.pop_back();
        // perf prints seconds; from here on all is in microseconds, as playStart and playEnd are.
        const double t = std::strtod(time.c_str(), nullptr) * 1e6;
        if (contains(event, "sched_process_exec") && contains(line, execMark)) {
            exec = t;
            continue;
        }
        // Before the exec the pid still runs the program that started the game, so its events do
        // not count.
        if (!exec) continue;
        const bool present = contains(event, "present__return");
        // Looked at before the window check below, since the first frame comes before the play
        // starts.
        if (present && !firstPresent) firstPresent = t;
        if (t < playStart || t > playEnd) continue;
        if (present) { // the frame that shows a tick
            // The first present after a tick closes it; further ones before the next tick find
            // openTick at -1 and add nothing.
            if (openTick >= 0) latencies.push_back(t - openTick);
            openTick = -1;
        } else if (contains(event, ":box:")) { // a box opens within a tick
            boxed = true;
            // The next present may show the box and not the tick, so this tick gives no latency.
            openTick = -1;
        } else if (contains(event, ":tick:")) {
            ticks.push_back(t);
            // Kept in step with ticks: paused[i] belongs to the gap between tick i - 1 and tick i.
            paused.push_back(boxed);
            boxed = false;
            openTick = t;
        }
    }
    if (!exec) return figures;
    if (firstPresent) figures.firstFrameMs = (*firstPresent - *exec) / 1000;
    double busy = 0, shortest = 0, longest = 0;
    int gaps = 0, pauses = 0, bursts = 0;
    for (size_t i = 1; i < ticks.size(); ++i) {
        const double gap = ticks[i] - ticks[i - 1];
        // Such a gap lasts as long as the question was up, so it is left out of the rate and the
        // extremes.
        if (paused[i]) { // the question was up between them
            ++pauses;
            continue;
        }
        busy += gap;
        if (gap < kTickPeriodUs / 2) ++bursts;
        // Both sides are reported, but just the short gaps count as bursts.
        if (gap < kTickPeriodUs / 2 || gap > kTickPeriodUs * 3 / 2)
            figures.oddGaps.push_back("gap of " + fixed(gap / 1000, 2) + " ms at " +
                                      fixed((ticks[i] - playStart) / 1e6, 3) + " s of play");
        // The first gap sets both extremes; their starting 0 would otherwise win as the shortest.
        shortest = gaps == 0 ? gap : std::min(shortest, gap);
        longest = gaps == 0 ? gap : std::max(longest, gap);
        ++gaps;
    }
    figures.pauses = pauses;
    if (gaps > 0) {
        // Four gaps over 62500 us give 64 ticks a second; time spent in pauses is not in busy.
        figures.tickHz = gaps / busy * 1e6;
        figures.tickMinMs = shortest / 1000;
        figures.tickMaxMs = longest / 1000;
        figures.bursts = bursts;
    }
    if (!latencies.empty()) {
        std::sort(latencies.begin(), latencies.end());
        // The middle one of an odd count (index 2 of 5), the lower middle one of an even count
        // (index 1 of 4), so the figure is a latency that occurred.
        figures.tickToScreenUs = latencies[(latencies.size() + 1) / 2 - 1];
    }
    return figures;
}

} // namespace play
