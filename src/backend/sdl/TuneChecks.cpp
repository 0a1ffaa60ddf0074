// Walking a WAVE file's chunks up to its data and a FLAC file's metadata blocks.
#include "backend/sdl/TuneChecks.h"
#include "base/TuneFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unistd.h>

namespace backend {
namespace {

uint32_t le32(const unsigned char* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

bool readAt(int fd, off_t at, unsigned char* out, size_t count) {
    return pread(fd, out, count, at) == static_cast<ssize_t>(count);
}

// True when the data chunk holds at least one whole frame.
bool waveHoldsSamples(int fd, off_t fileSize) {
    uint32_t frameBytes = 1;
    for (off_t at = 12; at + 8 <= fileSize;) {
        unsigned char chunk[8 + 16];
        if (!readAt(fd, at, chunk, 8)) return false;
        const uint32_t size = le32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16 && readAt(fd, at + 8, chunk + 8, 16))
            frameBytes = std::max<uint32_t>(1, chunk[8 + 12] | chunk[8 + 13] << 8);
        if (std::memcmp(chunk, "data", 4) == 0) return fileSize >= at + 8 + off_t{frameBytes};
        at += 8 + off_t{size} + (size & 1);
    }
    return false;
}

// True when every metadata block lies inside the file, up to the one marked last.
bool flacMetadataWhole(int fd, off_t fileSize) {
    for (off_t at = 4;;) {
        unsigned char header[4];
        if (!readAt(fd, at, header, sizeof header)) return false;
        at += 4 + (off_t{header[1]} << 16 | off_t{header[2]} << 8 | header[3]);
        if (at > fileSize) return false;
        if (header[0] & 0x80) return true;
    }
}

std::string soundless(int fd, off_t fileSize) {
    unsigned char start[12];
    if (!readAt(fd, 0, start, sizeof start)) return {};
    if (std::memcmp(start, "RIFF", 4) == 0 && std::memcmp(start + 8, "WAVE", 4) == 0 &&
        !waveHoldsSamples(fd, fileSize))
        return "the WAVE file holds no samples";
    if (std::memcmp(start, "fLaC", 4) == 0 && !flacMetadataWhole(fd, fileSize))
        return "the FLAC file ends inside its header";
    return {};
}

} // namespace

std::string soundlessTune(const std::string& path) {
    const base::TuneFile file = base::TuneFile::open(path);
    return file.ok() ? soundless(file.descriptor(), file.size()) : "";
}

} // namespace backend
