// What the display drivers' probes share, for the message of a start that failed: the
// environment's names for a display, and a socket to it tried within a short time.
#pragma once

#include <string>
#include <sys/socket.h>

namespace backend {

// The variable's value, empty when it is not set.
std::string environmentValue(const char* name);
// The text in double quotes, as a message names a display.
std::string quoted(const std::string& text);

// A socket that closes itself.
class Socket {
  public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_;
};

// Connects, waiting two seconds at most (a start stays short); 0 or the errno of the
// failure.
int connectWithin(int fd, const sockaddr* address, socklen_t length);
// The same to a Unix socket, by its path or (`abstract`) in the abstract namespace.
int connectUnix(int fd, const std::string& path, bool abstract);

} // namespace backend
