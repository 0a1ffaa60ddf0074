// A RIFF reader: walks the chunks, takes "fmt " and "data", checks every size.
#include "win/Wave.h"

#include <cstring>

namespace win {
namespace {
uint32_t u32(const unsigned char* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}
uint16_t u16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
} // namespace

std::optional<backend::Pcm> readWave(std::span<const unsigned char> bytes) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;
    // The RIFF size may claim less than the file holds, never more.
    size_t end = std::min<size_t>(bytes.size(), size_t{u32(bytes.data() + 4)} + 8);
    std::optional<backend::Pcm> pcm;
    bool haveFormat = false;
    size_t at = 12;
    while (at + 8 <= end) {
        const unsigned char* chunk = bytes.data() + at;
        size_t size = u32(chunk + 4);
        if (size > end - at - 8) return std::nullopt;
        const unsigned char* body = chunk + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || u16(body) != 1) return std::nullopt; // PCM only
            backend::Pcm format;
            format.channels = u16(body + 2);
            format.sampleRate = static_cast<int>(u32(body + 4));
            format.bitsPerSample = u16(body + 14);
            if ((format.channels != 1 && format.channels != 2) || format.sampleRate < 1000 ||
                format.sampleRate > 192000 ||
                (format.bitsPerSample != 8 && format.bitsPerSample != 16))
                return std::nullopt;
            pcm = format;
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) return std::nullopt;
            pcm->samples = bytes.subspan(at + 8, size);
            return pcm;
        }
        at += 8 + size + (size & 1); // chunks are padded to an even size
    }
    return std::nullopt;
}

} // namespace win
