// The build's programs as a desktop's own user can run them. Run as root, the tests run
// desktops and the game as an unprivileged user, who may not reach the build (a checkout
// in root's home, mode 700): such a user runs copies in a folder of its own.
#pragma once

#include "support/desktop/Environment.h"

#include <string>
#include <vector>

namespace harness {

// `path` copied into `folder` (once), readable and runnable by anyone.
std::string reachableCopy(const std::string& path, const std::string& folder);

// The program `argv` names by its path, and the leak suppressions a sanitizer build's
// LSAN_OPTIONS name, replaced by copies in `folder`.
void useReachableCopies(std::vector<std::string>& argv, Environment& environment,
                        const std::string& folder);

} // namespace harness
