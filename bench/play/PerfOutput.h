// Reading what perf writes: the counters of `perf stat -x,`, the symbols of `nm` that
// the probes are placed on, and the probe hits of `perf script` turned into the start
// and tick figures.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace play {

// The count of the event in perf stat's CSV output (value,unit,event,...; the event is
// the third field, or the fourth when perf puts another before it); nullopt when the
// event is missing or "<not counted>" / "<not supported>".
std::optional<double> counterOf(const std::string& csv, const std::string& event);

// The first text symbol (nm's type T or t, no '.' in its name: no clone or part of a
// function) whose name starts with the prefix; empty when there is none.
std::string findSymbol(const std::string& nmOutput, const std::string& prefix);

// What the probes tell of one game: from `perf script -F pid,time,event,trace`, the
// lines of the game's pid after its exec of `binary`. Times are the kernel's monotonic
// clock in microseconds; the play is the time from playStart to playEnd.
struct TickFigures {
    std::optional<double> firstFrameMs; // exec -> the first present has returned
    std::optional<double> tickHz;       // ticks a second while the timer ran
    std::optional<double> tickMinMs, tickMaxMs;
    std::optional<int> bursts;            // gaps under half a period
    std::optional<int> pauses;            // gaps with the game-over question up
    std::optional<double> tickToScreenUs; // median tick start -> end of its present
    std::vector<std::string> oddGaps;     // "gap of X ms at Y s of play", each unusual gap
};

// The times, in seconds, of the game's hits of the probe event named `event` (its name
// after the group: "effect" for "group:effect:") in `perf script -F pid,time,event,trace`.
std::vector<double> eventTimes(const std::string& perfScript, pid_t game, const std::string& event);

TickFigures tickFigures(const std::string& perfScript, pid_t game, const std::string& binary,
                        double playStart, double playEnd);

} // namespace play
