// The build's programs as a desktop's own user can run them. Run as root, the tests run
// desktops and the game as an unprivileged user, who may not reach the build (a checkout
// in root's home, mode 700): such a user runs copies in a folder of its own.
#pragma once

#include "support/desktop/Environment.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace harness {

// `path` copied into `folder` (once), readable and runnable by anyone.
std::string reachableCopy(const std::string& path, const std::string& folder);

// The program `argv` names by its path, and the leak suppressions a sanitizer build's
// LSAN_OPTIONS name, replaced by copies in `folder`.
void useReachableCopies(std::vector<std::string>& argv,
                        std::map<std::string, std::string>& environment, const std::string& folder);

// A program's words and environment as execvpe takes them, for a desktop's program:
// the desktop's environment, the sanitizer options of the test, then `changes` (a
// nullopt takes a variable out); with `copiesIn` set, run from reachable copies there.
class ExecLines {
  public:
    ExecLines(const std::vector<std::string>& argv, std::map<std::string, std::string> environment,
              const Environment& changes, const std::optional<std::string>& copiesIn);
    char** args() { return args_.data(); }
    char** envp() { return envp_.data(); }

  private:
    std::vector<std::string> words_, entries_;
    std::vector<char*> args_, envp_;
};

} // namespace harness
