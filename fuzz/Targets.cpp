// The table of the fuzzed readers.
#include "Targets.h"

namespace fuzzing {

// The array is static, so the returned span stays valid after the call. A new target needs a
// declaration in Targets.h and an entry here.
std::span<const Target> targets() {
    static const Target all[] = {{"bmp", bmp},
                                 {"ico", ico},
                                 {"jpeg", jpeg},
                                 {"wave", wave},
                                 {"layout", layout},
                                 {"tune", tune},
                                 {"tune_player", tunePlayer},
                                 {"events", events}};
    return all;
}

} // namespace fuzzing
