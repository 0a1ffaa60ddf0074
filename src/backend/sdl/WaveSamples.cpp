// Walking a RIFF WAVE file's chunks up to its data.
#include "backend/sdl/WaveSamples.h"

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace backend {
namespace {

// Put together byte by byte, so neither the machine's byte order nor the alignment of p matters.
uint32_t le32(const unsigned char* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// A short read counts as a failure, so callers never use a half-filled buffer.
bool readAt(int fd, off_t at, unsigned char* out, size_t count) {
    return pread(fd, out, count, at) == static_cast<ssize_t>(count);
}

bool holdsSamples(int fd, off_t fileSize) {
    unsigned char head[12];
    if (!readAt(fd, 0, head, sizeof head) || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0)
        return true;
    // Until a readable fmt chunk gives the frame size, a single byte of data is enough.
    uint32_t frameBytes = 1;
    for (off_t at = 12; at + 8 <= fileSize;) {
        unsigned char chunk[8 + 16];
        if (!readAt(fd, at, chunk, 8)) return false;
        const uint32_t size = le32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16 && readAt(fd, at + 8, chunk + 8, 16))
            frameBytes = std::max<uint32_t>(1, chunk[8 + 12] | chunk[8 + 13] << 8);
        // Measured against the file's real size, not the size the chunk claims: with the data
        // header at 36 and 4-byte frames, the file needs 48 bytes.
        if (std::memcmp(chunk, "data", 4) == 0) return fileSize >= at + 8 + off_t{frameBytes};
        // Chunks start at even offsets, so an odd size is followed by a pad byte: size 5 moves on
        // by 14.
        at += 8 + off_t{size} + (size & 1);
    }
    return false;
}

} // namespace

bool waveHoldsSamples(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting for a writer if the path is a FIFO.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return true; // the decoder has read it: what changed since is its affair
    struct stat info {};
    // When fstat fails the size is unknown, and the file is left to the decoder.
    const bool holds = fstat(fd, &info) != 0 || holdsSamples(fd, info.st_size);
    ::close(fd);
    return holds;
}

} // namespace backend
