// A private Xvfb for one test: started on a free display, ended with the test.
#pragma once

#include "support/desktop/ChildProcess.h"

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace harness {

class XvfbServer {
  public:
    // Starts Xvfb with one screen of this size (24-bit colour unless `depth` says
    // otherwise, and any further arguments, such as "-auth" and a file) and waits,
    // bounded, until it takes connections. On success DISPLAY names it.
    XvfbServer(int width, int height, int depth = 24, const std::vector<std::string>& extra = {});
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool running() const { return server_ != nullptr; }
    pid_t pid() const { return server_ ? server_->pid() : -1; }
    const std::string& error() const { return error_; }
    const std::string& display() const { return display_; }

  private:
    std::unique_ptr<ChildProcess> server_; // once it takes connections
    std::string display_;
    std::string error_;
};

// Adds 800 x 600 to the modes of the running Xvfb (which lists only its start size) with
// xrandr; returns what went wrong, or an empty text.
std::string addMode800x600();

} // namespace harness
