// The end of a program whose invariant broke.
#include "base/Assert.h"

#include "base/ProgramName.h"

#include <cstdio>
#include <cstdlib>

namespace base {

void invariantBroken(const char* file, int line, const char* condition, const char* what) {
    std::fprintf(stderr, "%s: %s:%d: broken invariant: %s (%s)\n", kProgramName, file, line, what,
                 condition);
    std::fflush(stderr);
    std::abort();
}

} // namespace base
