// Choosing SDL's video driver, and finding out why a display could not be used (each
// display driver tells its own, DisplayDriver::problem): the display's name is read the
// way Xlib reads it, its socket is tried, and where a server listens, libxcb connects.
#include "backend/sdl/VideoDrivers.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cctype>

namespace backend {

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

bool windowedDriver(const std::string& name) {
    return name == "x11" || name == "wayland";
}

std::vector<std::string> splitList(const std::string& list) {
    std::vector<std::string> items;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        if (end > start) items.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

// A socket that closes itself.
class Socket {
  public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0) close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_;
};

constexpr int kWaitMs = 2000; // for a connection or an answer: a start stays short

// Connects, waiting at most kWaitMs; 0 or the errno of the failure.
int connectWithin(int fd, const sockaddr* address, socklen_t length) {
    const int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int result = 0;
    if (connect(fd, address, length) != 0) {
        result = errno;
        if (result == EINPROGRESS) {
            pollfd wait{fd, POLLOUT, 0};
            if (poll(&wait, 1, kWaitMs) != 1) {
                result = ETIMEDOUT;
            } else {
                socklen_t size = sizeof result;
                getsockopt(fd, SOL_SOCKET, SO_ERROR, &result, &size);
            }
        }
    }
    fcntl(fd, F_SETFL, flags);
    return result;
}

int connectUnix(int fd, const std::string& path, bool abstract) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const size_t offset = abstract ? 1 : 0;
    if (path.size() + offset >= sizeof address.sun_path) return ENAMETOOLONG;
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                                    path.size() + (abstract ? 0 : 1));
    return connectWithin(fd, reinterpret_cast<const sockaddr*>(&address), length);
}

std::string xauthorityFile() {
    std::string file = environment("XAUTHORITY");
    if (!file.empty()) return file;
    const std::string home = environment("HOME");
    return home.empty() ? "~/.Xauthority" : home + "/.Xauthority";
}

// A server listens at the display: what it says to a client with the cookies SDL would
// use. libxcb writes the server's own reason for a refusal on stderr.
std::string afterConnecting(const std::string& display) {
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    const int error = xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    if (error == 0) {
        return "display " + quoted(display) +
               ": the X server there accepts connections, yet SDL's x11 driver did not start on it";
    }
    return "display " + quoted(display) +
           ": the X server refused the connection: authorisation refused (the cookies were "
           "looked for in " +
           xauthorityFile() + ")";
}

} // namespace

std::string x11DisplayProblem() {
    const std::string display = environment("DISPLAY");
    if (display.empty()) return "no display (DISPLAY is not set)";
    const auto notAName =
        "display " + quoted(display) + ": not an X display name (it reads [host]:number[.screen])";
    const size_t colon = display.rfind(':');
    if (colon == std::string::npos) return notAName;
    std::string host = display.substr(0, colon);
    const std::string rest = display.substr(colon + 1);
    size_t digits = 0;
    while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits])))
        ++digits;
    if (digits == 0 || digits > 5 || (digits < rest.size() && rest[digits] != '.')) return notAName;
    const int number = std::atoi(rest.substr(0, digits).c_str());
    if (const size_t slash = host.find('/'); slash != std::string::npos)
        host = host.substr(slash + 1);

    if (host.empty() || host == "unix") {
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
        Socket abstract(socket(AF_UNIX, SOCK_STREAM, 0));
        if (connectUnix(abstract.fd(), path, true) == 0) return afterConnecting(display);
        Socket named(socket(AF_UNIX, SOCK_STREAM, 0));
        const int error = connectUnix(named.fd(), path, false);
        if (error == 0) return afterConnecting(display);
        struct stat info = {};
        if (stat(path.c_str(), &info) != 0) {
            return "display " + quoted(display) + ": no such display (no X server has the socket " +
                   path + ")";
        }
        return "display " + quoted(display) + ": connection refused at " + path + " (" +
               std::strerror(error) + "; a server that ended may have left its socket behind)";
    }

    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(6000 + number);
    if (const int error = getaddrinfo(host.c_str(), port.c_str(), &hints, &found); error != 0) {
        return "display " + quoted(display) + ": the host " + quoted(host) + " cannot be found (" +
               gai_strerror(error) + ")";
    }
    int error = ECONNREFUSED;
    std::string answer;
    for (addrinfo* a = found; a != nullptr && answer.empty(); a = a->ai_next) {
        Socket tcp(socket(a->ai_family, a->ai_socktype, a->ai_protocol));
        error = connectWithin(tcp.fd(), a->ai_addr, a->ai_addrlen);
        if (error == 0) answer = afterConnecting(display);
    }
    freeaddrinfo(found);
    if (!answer.empty()) return answer;
    if (error == ECONNREFUSED)
        return "display " + quoted(display) + ": connection refused by " + host + " port " + port;
    return "display " + quoted(display) + ": no connection to " + host + " port " + port + " (" +
           std::strerror(error) + ")";
}

std::string waylandDisplayProblem() {
    const std::string name = environment("WAYLAND_DISPLAY");
    const std::string shown = name.empty() ? "wayland-0" : name;
    std::string path = shown;
    if (shown.front() != '/') {
        const std::string runtime = environment("XDG_RUNTIME_DIR");
        if (runtime.empty()) {
            return "Wayland display " + quoted(shown) +
                   ": no Wayland socket can be found, XDG_RUNTIME_DIR is not set";
        }
        path = runtime + "/" + shown;
    }
    struct stat info = {};
    if (stat(path.c_str(), &info) != 0) {
        return "Wayland display " + quoted(shown) + ": no Wayland socket at " + path + " (" +
               std::strerror(errno) + ")";
    }
    Socket socketToCompositor(socket(AF_UNIX, SOCK_STREAM, 0));
    if (const int error = connectUnix(socketToCompositor.fd(), path, false); error != 0) {
        return "Wayland display " + quoted(shown) + ": connection refused at " + path + " (" +
               std::strerror(error) + ")";
    }
    return "Wayland display " + quoted(shown) +
           ": the compositor takes connections, yet SDL's wayland driver did not start on it";
}

VideoDriverPlan planVideoDrivers(VideoDriverChoice choice) {
    VideoDriverPlan plan;
    const std::string named = environment("SDL_VIDEODRIVER");
    if (!named.empty()) {
        for (const std::string& driver : splitList(named)) {
            if (choice == VideoDriverChoice::AsNamed || windowedDriver(driver))
                plan.drivers.push_back(driver);
        }
        if (plan.drivers.empty()) {
            plan.refusal = "SDL_VIDEODRIVER asks for " + quoted(named) +
                           ", which shows no window on a desktop; the game uses x11 or wayland";
        }
        return plan;
    }
    if (!environment("DISPLAY").empty()) plan.drivers.push_back("x11");
    if (!environment("WAYLAND_DISPLAY").empty()) plan.drivers.push_back("wayland");
    if (plan.drivers.empty())
        plan.refusal = "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
    return plan;
}

std::string x11DisplayShown() {
    return "display " + quoted(environment("DISPLAY"));
}

std::string waylandDisplayShown() {
    const std::string name = environment("WAYLAND_DISPLAY");
    return "Wayland display " + quoted(name.empty() ? "wayland-0" : name);
}

std::string describeVideoFailure(const std::vector<VideoDriverFailure>& failures) {
    std::string text = "cannot start the video:";
    for (size_t i = 0; i < failures.size(); ++i) {
        const VideoDriverFailure& f = failures[i];
        text += (i == 0 ? " " : "; nor ") + f.driver + " on " + f.problem;
        text += " (SDL: " + (f.sdlError.empty() ? std::string("no error given") : f.sdlError) + ")";
    }
    return text;
}

} // namespace backend
