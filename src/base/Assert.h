// Invariants of the program's own code. A broken one is a fault of ours, never of the
// player's files or machine (those get a clear message and the game goes on).
//
//   PALUMEK_ASSERT(condition, "what must hold");
//
// In a debug build (NDEBUG not defined) a broken invariant writes where and what to
// stderr and stops the program at once (abort), so the fault shows where it happens and
// never reaches the player as an error box. In a release build the check is left out
// and the code goes on with what follows it, which must then be a safe way on.
#pragma once

namespace base {

[[noreturn]] void invariantBroken(const char* file, int line, const char* condition,
                                  const char* what);

} // namespace base

#ifdef NDEBUG
#define PALUMEK_ASSERT(condition, what) static_cast<void>(sizeof(!(condition)))
#else
#define PALUMEK_ASSERT(condition, what)                                                            \
    ((condition) ? static_cast<void>(0)                                                            \
                 : ::base::invariantBroken(__FILE__, __LINE__, #condition, what))
#endif
