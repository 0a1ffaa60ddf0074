// The program's name: its executable, its window class and desktop entry, and the
// prefix of what it says on stderr.
#pragma once

namespace base {

inline constexpr const char* kProgramName = "palumek";

} // namespace base
