// The program's name, as the build makes it: the name of its file, of its window's
// class and the first word of what it prints; and the program that this build made.
#pragma once

namespace harness {

inline constexpr const char* kProgramName = PALUMEK_PROGRAM_NAME;
inline constexpr const char* kGameBinary = PALUMEK_PROGRAM;

} // namespace harness
