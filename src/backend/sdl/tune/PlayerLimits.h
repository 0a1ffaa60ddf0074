// The limits the tune player puts on itself before any decoder sees the tune, and that
// it cannot lift afterwards: whatever a broken or hostile file makes the decoder do, the
// player alone pays for it, within bounds, and the game sees an end or a refusal.
//
//   address space   kAddressSpaceBytes (not in a build with AddressSanitizer, whose
//                   shadow takes terabytes of it; the sanitizer's own allocation limit
//                   holds there, set by the game in the player's options)
//   CPU time        kCpuSeconds: far more than a tune takes to decode
//   file size       kFileSizeBytes, no core file: the sound servers' shared memory is
//                   a file in memory (memfd) whose size the limit counts, so it cannot
//                   be 0 (PipeWire's stream then fails to connect); a write past it
//                   fails where it is made (SIGXFSZ is ignored)
//   no new programs, no new processes, no raised limits: a seccomp filter refuses
//                   execve, fork and every clone that is not a thread, and setrlimit
//   new privileges  none (PR_SET_NO_NEW_PRIVS)
// Threads stay allowed (the audio device has one, the sound server's client another),
// and so do sockets: the player must reach the sound server. The number of processes
// (RLIMIT_NPROC) is not used: it counts threads too, and root is exempt from it.
#pragma once

#include <cstdint>
#include <string>

namespace backend::tune {

inline constexpr uint64_t kAddressSpaceBytes = uint64_t{1} << 30;
inline constexpr uint64_t kCpuSeconds = 60;
inline constexpr uint64_t kFileSizeBytes = uint64_t{64} << 20;
// In a build with AddressSanitizer: the largest allocation, and the resident memory the
// player may reach (it is ended above it).
inline constexpr uint64_t kSanitizedAllocationMb = 256;
inline constexpr uint64_t kSanitizedResidentMb = 1024;

// True when this program is built with AddressSanitizer.
bool builtWithAddressSanitizer();

// Puts the limits on the calling process (every thread it has and will have). Returns
// an empty text, or what could not be limited; the player then refuses to play.
std::string limitThisProcess();

} // namespace backend::tune
