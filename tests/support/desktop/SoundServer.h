// A private sound server with one null sink and no sound card, as a desktop's own server
// would be: PulseAudio, or PipeWire with its session manager (WirePlumber) and its
// PulseAudio service (pipewire-pulse). For tests that play through a real server rather
// than SDL's disk driver, and for the measurements' --sound-server.
#pragma once

#include "support/desktop/ChildProcess.h"
#include "support/headless/TempDir.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace harness {

enum class SoundServerKind { PulseAudio, PipeWire };

// "pulseaudio" or "pipewire"; and back (nullopt for another name).
const char* soundServerName(SoundServerKind kind);
std::optional<SoundServerKind> soundServerNamed(const std::string& name);

class SoundServer {
  public:
    // Starts the server in a scratch folder and waits (bounded) until its PulseAudio
    // socket listens and its sink is there; running() tells whether it did, error() why
    // not.
    explicit SoundServer(SoundServerKind kind = SoundServerKind::PulseAudio);
    ~SoundServer(); // stops the server
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    SoundServerKind kind() const { return kind_; }
    bool running() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    // The value of PULSE_SERVER that names it.
    std::string address() const { return "unix:" + socket_; }
    // What a client needs in its environment to play through this server: PULSE_SERVER,
    // and for PipeWire the folder of its own socket (SDL's PipeWire driver).
    std::map<std::string, std::string> clientEnvironment() const;
    // The sink, and the source that hears what it plays.
    static constexpr const char* kSink = "test";
    static constexpr const char* kMonitor = "test.monitor";
    // The names of the clients of process `pid` connected to it now, one a line; empty
    // when none is.
    std::string clientsOf(pid_t pid) const;
    // What plays on the sink now, one stream a line.
    std::string streams() const;
    // The same streams in full, with their properties and whether they are corked.
    std::string streamDetails() const;
    // The sink's state: "RUNNING", "IDLE" or "SUSPENDED".
    std::string sinkState() const;
    // Stops the server's PulseAudio service (pulseaudio, or pipewire-pulse) and starts
    // it again; true once its sink is back.
    bool restartService();
    // Records the sink's monitor into `path` (44100 Hz signed 16-bit stereo, raw, as
    // readCapture reads it) until the recorder is stopped; its stream is on the server,
    // and the sink mixes no further ahead than the recorder asked for, when this
    // returns (a bounded wait).
    //
    // A recording holds what the sink played, not the time between: while no client
    // plays, the monitor hands the recorder little or nothing, so seconds of silence
    // between two sounds may shrink to a few milliseconds. Sounds apart in time are
    // recorded apart (a recorder each).
    std::unique_ptr<ChildProcess> record(const std::string& path) const;

  private:
    size_t recorders() const; // the recording streams on the server now
    bool sinkMixesAtItsLatency() const;
    void startPulseAudio();
    void startPipeWire();
    bool waitForSink();
    std::unique_ptr<ChildProcess> start(const std::vector<std::string>& command,
                                        const std::string& log);

    SoundServerKind kind_;
    TempDir dir_;
    std::string socket_;
    ChildOptions options_;
    std::vector<std::unique_ptr<ChildProcess>> processes_;     // stopped last first
    std::pair<std::vector<std::string>, std::string> service_; // the last started, its log
    std::string error_;
};

} // namespace harness
