// The player's limits: resource limits first, then the filter that keeps them.
#include "backend/sdl/tune/PlayerLimits.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <initializer_list>
#include <sched.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>

namespace backend::tune {

namespace {

std::string systemError(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// Soft and hard alike, never above what the game itself was given.
bool setLimit(int resource, uint64_t value) {
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0) return false;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < value) value = limit.rlim_max;
    limit = {value, value};
    return setrlimit(resource, &limit) == 0;
}

// The filter allows everything but what would make a new program or process, or lift
// the limits; those calls fail as the system refuses them (EPERM), except clone3, which
// fails as an old kernel's would (ENOSYS): the C library then makes its threads with
// clone, which the filter can tell apart from a new process by its flags.
std::string installFilter() {
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
    if (filter == nullptr) return "no seccomp filter could be made";
    const uint32_t refuse = SCMP_ACT_ERRNO(EPERM);
    int failed = 0;
    for (int call : {SCMP_SYS(execve), SCMP_SYS(execveat), SCMP_SYS(fork), SCMP_SYS(vfork),
                     SCMP_SYS(setrlimit), SCMP_SYS(ptrace)})
        failed |= seccomp_rule_add(filter, refuse, call, 0);
    failed |= seccomp_rule_add(filter, refuse, SCMP_SYS(clone), 1,
                               SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, 0));
    failed |= seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0);
    // prlimit64 with no new limit only reads one (getrlimit does that).
    failed |= seccomp_rule_add(filter, refuse, SCMP_SYS(prlimit64), 1, SCMP_A2(SCMP_CMP_NE, 0));
    std::string error;
    if (failed != 0) {
        error = "the seccomp filter could not be written";
    } else if (const int loaded = seccomp_load(filter); loaded != 0) {
        error = std::string("the seccomp filter could not be loaded: ") + std::strerror(-loaded);
    }
    seccomp_release(filter);
    return error;
}

} // namespace

bool builtWithAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

std::string limitThisProcess() {
    // A write past the limit fails where it is made instead of ending the player.
    std::signal(SIGXFSZ, SIG_IGN);
    if (!builtWithAddressSanitizer() && !setLimit(RLIMIT_AS, kAddressSpaceBytes))
        return systemError("no limit on the address space");
    if (!setLimit(RLIMIT_CPU, kCpuSeconds)) return systemError("no limit on the CPU time");
    if (!setLimit(RLIMIT_FSIZE, kFileSizeBytes)) return systemError("no limit on the file size");
    if (!setLimit(RLIMIT_CORE, 0)) return systemError("no limit on core files");
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return systemError("new privileges stay");
    return installFilter();
}

} // namespace backend::tune
