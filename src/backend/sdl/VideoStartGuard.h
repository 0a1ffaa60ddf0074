// A crash inside SDL while its video starts (SDL 3 under sdl2-compat crashes on an
// 8-bit X screen, for one) ends the program as any other start that fails: with its
// message on stderr and exit code 1, not a core dump.
#pragma once

#include <string>

namespace backend {

class VideoStartGuard {
  public:
    // `line`: what is written to stderr if a crash comes while the guard stands.
    explicit VideoStartGuard(std::string line);
    ~VideoStartGuard(); // the crash signals' actions as they were
    VideoStartGuard(const VideoStartGuard&) = delete;
    VideoStartGuard& operator=(const VideoStartGuard&) = delete;

  private:
    std::string line_;
};

} // namespace backend
