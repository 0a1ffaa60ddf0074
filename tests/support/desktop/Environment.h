// Changes to a program's environment, for it alone: a variable set (a value) or taken out
// (nullopt). The one type for them, whichever way the program is started.
#pragma once

#include "support/desktop/ChildProcess.h"

namespace harness {

using Environment = decltype(ChildOptions::environment);

} // namespace harness
