// Why SDL's wayland driver could not start: the compositor's socket, found as libwayland
// finds it, and tried.
#include "backend/sdl/wayland/WaylandDisplayProbe.h"

#include "backend/sdl/DisplaySocket.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>

namespace backend {

namespace {

// WAYLAND_DISPLAY, or the name libwayland takes without it.
std::string displayName() {
    const std::string name = environmentValue("WAYLAND_DISPLAY");
    // An empty variable counts as none, so the name has at least one character, which the caller's
    // front() relies on.
    return name.empty() ? "wayland-0" : name;
}

} // namespace

// Tries each step in the order a client needs it and returns at the first that fails, so the
// message names the earliest obstacle.
std::string waylandDisplayProblem() {
    const std::string shown = displayName();
    std::string path = shown;
    // An absolute name is the path itself and needs no runtime directory. Otherwise "wayland-1"
    // under /run/user/1000 becomes /run/user/1000/wayland-1.
    if (shown.front() != '/') {
        const std::string runtime = environmentValue("XDG_RUNTIME_DIR");
        if (runtime.empty()) {
            return "Wayland display " + quoted(shown) +
                   ": no Wayland socket can be found, XDG_RUNTIME_DIR is not set";
        }
        path = runtime + "/" + shown;
    }
    struct stat info = {};
    // Tells only that something exists at the path; a plain file passes here and is caught by the
    // connection below.
    if (stat(path.c_str(), &info) != 0) {
        return "Wayland display " + quoted(shown) + ": no Wayland socket at " + path + " (" +
               std::strerror(errno) + ")";
    }
    Socket socketToCompositor(socket(AF_UNIX, SOCK_STREAM, 0));
    if (const int error = connectUnix(socketToCompositor.fd(), path, false); error != 0) {
        return "Wayland display " + quoted(shown) + ": connection refused at " + path + " (" +
               std::strerror(error) + ")";
    }
    // Reached only once a connection has succeeded, so the socket itself is ruled out as the
    // cause.
    return "Wayland display " + quoted(shown) +
           ": the compositor takes connections, yet SDL's wayland driver did not start on it";
}

std::string waylandDisplayShown() {
    return "Wayland display " + quoted(displayName());
}

} // namespace backend
