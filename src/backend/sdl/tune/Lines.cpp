/*
 * Turns a byte stream into lines and back: fill() appends what one read gives, and next() takes
 * lines off the buffer's front until it returns nothing.
 */
#include "backend/sdl/tune/Lines.h"
#include "backend/sdl/tune/PlayerProtocol.h"

#include <cerrno>
#include <unistd.h>

namespace backend::tune {

std::optional<std::string> LineReader::next() {
    const size_t end = buffer_.find('\n');
    if (end == std::string::npos) {
        // A line longer than any either side writes is cut, so that a peer gone wrong
        // cannot make the buffer grow.
        if (buffer_.size() < static_cast<size_t>(kMaxLine)) return std::nullopt;
        // The rest stays buffered: 1500 bytes with no newline give 1024 now, and 476 once a
        // newline arrives.
        std::string line = buffer_.substr(0, kMaxLine);
        buffer_.erase(0, kMaxLine);
        return line;
    }
    std::string line = buffer_.substr(0, end);
    buffer_.erase(0, end + 1);
    return line;
}

bool LineReader::fill() {
    char chunk[512];
    for (;;) {
        const ssize_t got = read(fd_, chunk, sizeof chunk);
        if (got > 0) {
            buffer_.append(chunk, static_cast<size_t>(got));
            return true;
        }
        if (got < 0 && errno == EINTR) continue;
        // An empty non-blocking pipe counts as success with nothing added; end of file (0) gives
        // false.
        return got < 0 && errno == EAGAIN;
    }
}

bool writeLine(int fd, const std::string& line) {
    const std::string whole = line + "\n";
    size_t done = 0;
    while (done < whole.size()) {
        const ssize_t wrote = write(fd, whole.data() + done, whole.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        // Part of the line may already have gone out by then.
        if (wrote <= 0) return false;
        done += static_cast<size_t>(wrote);
    }
    return true;
}

} // namespace backend::tune
