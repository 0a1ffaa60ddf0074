// Counts the program's allocations through operator new, so that a benchmark can show
// how many one tick or one paint makes.
#pragma once

namespace bench {
// Allocations through operator new since the process began.
long allocationCount();
} // namespace bench
