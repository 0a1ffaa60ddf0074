// premio.mp3 of every size and kind a player may leave beside the game: gigabytes of
// zeros or noise, a huge tag before a real tune, a huge WAVE, a MIDI file. The big ones
// are sparse: they take next to no room on the disk and are written in milliseconds.
// Shared by the prize runs of the real game and the measurement of the tune's open.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <sys/types.h>
#include <vector>

namespace harness {

struct BigTune {
    const char* name;
    int64_t size; // bytes; 0 for a small file
    // Writes `folder`/premio.mp3; returns what went wrong, or an empty text.
    std::string (*make)(const std::string& folder);
    bool plays; // else the error box
};

void PrintTo(const BigTune& tune, std::ostream* out);

std::span<const BigTune> bigTunes();

// Whether the process, or one it started, holds the file open: the tune's player keeps
// premio.mp3 open while the tune is open.
bool holdsFile(pid_t pid, const std::string& file);
// The processes `pid` has started and not yet reaped.
std::vector<pid_t> childProcesses(pid_t pid);

} // namespace harness
