// Small checks shared by the targets.
#pragma once

#include "Targets.h"

#include <string>

namespace fuzzing {

inline void require(bool holds, const std::string& what) {
    if (!holds) throw Finding(what);
}

// Catches everything written to stderr while it lives; silent() says whether nothing was.
class StderrCapture {
  public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;
    // Restores stderr and returns what was written.
    std::string finish();

  private:
    int saved_ = -1;
    int capture_ = -1;
};

} // namespace fuzzing
