// Lines of text read from a pipe as they come, for the game and its tune player alike.
#pragma once

#include <optional>
#include <string>

namespace backend::tune {

class LineReader {
  public:
    explicit LineReader(int fd) : fd_(fd) {}

    // The next whole line already read, without its newline.
    std::optional<std::string> next();
    // Reads what the pipe holds now (waits when it holds nothing and is blocking).
    // False at its end or on an error.
    bool fill();

  private:
    int fd_;
    std::string buffer_;
};

// Writes the line and a newline, whole; false when the other side has gone.
bool writeLine(int fd, const std::string& line);

} // namespace backend::tune
