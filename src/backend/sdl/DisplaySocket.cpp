// Trying a display's socket, bounded in time.
#include "backend/sdl/DisplaySocket.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/un.h>
#include <unistd.h>

namespace backend {

namespace {

constexpr int kWaitMs = 2000; // for a connection or an answer: a start stays short

} // namespace

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

Socket::~Socket() {
    if (fd_ >= 0) close(fd_);
}

// The descriptor is non-blocking only while the connect runs, so that poll can bound the wait;
// every path ends by putting the caller's flags back.
int connectWithin(int fd, const sockaddr* address, socklen_t length) {
    const int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int result = 0;
    if (connect(fd, address, length) != 0) {
        result = errno;
        // The connection is still under way. The socket turns writable once it is settled, whether
        // made or refused, so the outcome is read from SO_ERROR, where 0 means connected.
        if (result == EINPROGRESS) {
            pollfd wait{fd, POLLOUT, 0};
            // A poll cut short by a signal counts as a timeout too.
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
    // An abstract name starts with a zero byte and has no closing one, as every byte counted
    // belongs to the name; a file path counts its closing zero. A six-byte text gives seven bytes
    // either way.
    const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                                    path.size() + (abstract ? 0 : 1));
    return connectWithin(fd, reinterpret_cast<const sockaddr*>(&address), length);
}

} // namespace backend
