// A private PulseAudio server with a null sink, for --pulse: a real sound server with
// no sound card. PULSE_SERVER names it for every program started afterwards.
#pragma once

#include "support/ChildProcess.h"

#include <memory>
#include <string>

namespace play {

class PulseServer {
  public:
    // Runs in `folder` (its home, runtime folder, socket and log); ready() once its
    // socket is there, error() why not.
    explicit PulseServer(const std::string& folder);
    ~PulseServer();
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    bool ready() const { return error_.empty(); }
    const std::string& error() const { return error_; }

  private:
    std::unique_ptr<harness::ChildProcess> server_;
    std::string error_;
};

} // namespace play
