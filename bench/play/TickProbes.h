// Uprobes on the game's functions, and their recording with the exec of the game (perf
// probe, perf record): the play's on the tick handler, its message box and the end of
// the backend's present; the sound's on the backend's effect voice. Each hit costs the
// game about 2 us.
#pragma once

#include "support/desktop/ChildProcess.h"

#include <memory>
#include <string>
#include <vector>

namespace play {

// One probe: its event name, the start of the symbol it is placed on (the first
// function symbol of the binary with that start), and whether it fires on the return.
struct Probe {
    std::string name;
    std::string symbolPrefix;
    bool atReturn = false;
};

// The play's probes: "tick", "box" and "present" (at its return).
std::vector<Probe> playProbes();
// The sound's probe: "effect", the effect voice's play.
std::vector<Probe> soundProbes();

class TickProbes {
  public:
    // Places the probes on the binary's symbols; ready() tells whether all are placed,
    // error() why not.
    explicit TickProbes(const std::string& binary, const std::vector<Probe>& probes = playProbes());
    ~TickProbes(); // removes them
    TickProbes(const TickProbes&) = delete;
    TickProbes& operator=(const TickProbes&) = delete;

    bool ready() const { return !group_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& group() const { return group_; }
    // perf's names of the probes' events ("group:tick", "group:present__return", ...).
    const std::vector<std::string>& events() const { return events_; }

  private:
    void remove();

    std::string group_;
    std::vector<std::string> events_;
    std::string error_;
};

// perf record of the probes and of every exec, system-wide, with the kernel's monotonic
// clock, into `folder`/perf.data.
class ProbeRecording {
  public:
    // Started with its events off; true from started() once perf said the events are
    // on, so that nothing of the game's start is missed.
    ProbeRecording(const TickProbes& probes, const std::string& folder);
    ~ProbeRecording();
    ProbeRecording(const ProbeRecording&) = delete;
    ProbeRecording& operator=(const ProbeRecording&) = delete;

    bool started() const { return started_; }
    // Ends the recording (perf writes its data on SIGINT).
    void stop();
    // perf script's lines of the recording: pid, time, event and trace.
    std::string script();

  private:
    std::string data_;
    std::unique_ptr<harness::ChildProcess> perf_;
    bool started_ = false;
};

} // namespace play
