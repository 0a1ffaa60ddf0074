// The unprivileged user a desktop runs as when the tests run as root: the compositors
// refuse or misbehave as root. Many test programs may start at once, on this machine
// or in others sharing it: the user is made once, under a lock, and never changed.
#pragma once

#include <string>
#include <sys/types.h>

namespace harness {

constexpr const char* kDesktopUser = "palumek-test";

struct DesktopUser {
    uid_t uid = 0;
    gid_t gid = 0;
};

// The user "palumek-test", made first when missing; empty `error` on success.
DesktopUser desktopUser(std::string& error);

// The folder of the X servers' sockets as the system keeps it, owned by root with mode
// 1777: an Xwayland started by the desktop's user would otherwise make it its own, and
// mutter's refuses to start in a folder root does not own. Run as root only; an empty
// text on success, else what went wrong.
std::string keepX11SocketFolder();

} // namespace harness
