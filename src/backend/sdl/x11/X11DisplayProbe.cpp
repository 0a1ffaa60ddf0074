// Why SDL's x11 driver could not start: the display's name, its socket, and what the
// server there says to a client.
#include "backend/sdl/x11/X11DisplayProbe.h"

#include "backend/sdl/DisplaySocket.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <xcb/xcb.h>

namespace backend {

namespace {

// Turns DISPLAY into one sentence saying why no client could start there. The name is split into
// host and display number, then a plain socket is tried: the local one for an empty host or
// "unix", TCP otherwise. Only where a socket answers does libxcb connect in full, which separates
// a server that turns clients away from one that is absent. Nothing is kept between calls.
std::string xauthorityFile() {
    std::string file = environmentValue("XAUTHORITY");
    if (!file.empty()) return file;
    const std::string home = environmentValue("HOME");
    // The path is only printed, never opened here, so the tilde can stay unexpanded when HOME is
    // empty.
    return home.empty() ? "~/.Xauthority" : home + "/.Xauthority";
}

// A server listens at the display: what it says to a client with the cookies SDL would
// use. libxcb writes the server's own reason for a refusal on stderr.
std::string afterConnecting(const std::string& display) {
    // xcb_connect returns an object even when it fails, so the error is read from it, and it is
    // disconnected in both cases.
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
    const std::string display = environmentValue("DISPLAY");
    if (display.empty()) return "no display (DISPLAY is not set)";
    const auto notAName =
        "display " + quoted(display) + ": not an X display name (it reads [host]:number[.screen])";
    // The last colon is taken because the host may hold colons itself: "::1:0" gives host "::1"
    // and display 0.
    const size_t colon = display.rfind(':');
    if (colon == std::string::npos) return notAName;
    std::string host = display.substr(0, colon);
    const std::string rest = display.substr(colon + 1);
    size_t digits = 0;
    while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits])))
        ++digits;
    // At most five digits keeps atoi within int. A screen suffix is accepted but not used:
    // "localhost:10.0" gives display 10.
    if (digits == 0 || digits > 5 || (digits < rest.size() && rest[digits] != '.')) return notAName;
    const int number = std::atoi(rest.substr(0, digits).c_str());
    // A protocol prefix is cut off: "tcp/localhost:0" leaves "localhost", and "unix/:0" leaves an
    // empty host, which is local.
    if (const size_t slash = host.find('/'); slash != std::string::npos)
        host = host.substr(slash + 1);

    if (host.empty() || host == "unix") {
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
        Socket abstract(socket(AF_UNIX, SOCK_STREAM, 0));
        if (connectUnix(abstract.fd(), path, true) == 0) return afterConnecting(display);
        Socket named(socket(AF_UNIX, SOCK_STREAM, 0));
        const int error = connectUnix(named.fd(), path, false);
        if (error == 0) return afterConnecting(display);
        // Both local sockets have failed by now; whether the file exists tells a display that is
        // not there from one whose socket no longer answers.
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
    // Display 10 is reached at TCP port 6010.
    const std::string port = std::to_string(6000 + number);
    if (const int error = getaddrinfo(host.c_str(), port.c_str(), &hints, &found); error != 0) {
        return "display " + quoted(display) + ": the host " + quoted(host) + " cannot be found (" +
               gai_strerror(error) + ")";
    }
    int error = ECONNREFUSED;
    std::string answer;
    // Addresses are tried in turn until one connects; afterConnecting never returns an empty text,
    // so its answer ends the loop. If all fail, error holds the last address's reason.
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

std::string x11DisplayShown() {
    return "display " + quoted(environmentValue("DISPLAY"));
}

} // namespace backend
