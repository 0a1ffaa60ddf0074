// A private PulseAudio sound server with one null sink, as a desktop's own server would
// be: for tests that play through a real server rather than SDL's disk driver, and for
// the measurements' --pulse.
#pragma once

#include "support/desktop/ChildProcess.h"
#include "support/headless/TempDir.h"

#include <memory>
#include <string>

namespace harness {

class SoundServer {
  public:
    // Starts the server on a socket in a scratch folder and waits (bounded) until it
    // listens; running() tells whether it did, error() why not.
    SoundServer();
    ~SoundServer(); // stops the server
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    bool running() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    // The value of PULSE_SERVER that names it.
    std::string address() const { return "unix:" + socket_; }
    // The names of the clients connected to it now, pactl's own look left out, one a
    // line; empty when none is.
    std::string clients() const;

  private:
    TempDir dir_;
    std::string socket_;
    std::unique_ptr<ChildProcess> server_;
    std::string error_;
};

} // namespace harness
