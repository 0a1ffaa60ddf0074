// Telling a tune's decoder from its first bytes, its headers and its last page, read
// with pread at known places: never the whole file.
#include "backend/sdl/tune/TuneChecks.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace backend::tune {
namespace {

// The bytes read from the start (and from the end of an ID3v2 tag) to find the first
// MPEG audio frame: the MP3 decoder's own search past junk looks about as far.
constexpr int64_t kLookedAt = 64 * 1024;
// Chunks and metadata blocks walked before the samples must have begun.
constexpr int kMostBlocks = 128;
// A WAVE or AIFF chunk before the samples that the decoder reads into memory whole.
constexpr uint32_t kLargestHeaderChunk = 1 << 20;
// FLAC metadata (pictures included) and Ogg headers (comments included): the decoder
// reads through them on the main thread before it answers.
constexpr int64_t kLargestHeaders = 4 << 20;
// ID3v2 tags one after another; each is skipped by seeking, whatever its size.
constexpr int kMostTags = 16;
// Frames in a row that make leading junk count as an MP3.
constexpr int kFramesAfterJunk = 3;
// An Ogg page is at most 27 + 255 + 255 * 255 bytes: the last one lies in the tail.
constexpr int64_t kOggTail = 27 + 255 + 255 * 255;

uint32_t le32(const unsigned char* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

uint32_t be32(const unsigned char* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

bool same(const unsigned char* p, std::string_view text) {
    return std::memcmp(p, text.data(), text.size()) == 0;
}

class File {
  public:
    File(int fd, int64_t size) : fd_(fd), size_(size) {}
    int64_t size() const { return size_; }
    // All of `count` bytes at `at`, or false.
    bool read(int64_t at, void* out, size_t count) const {
        return at >= 0 && pread(fd_, out, count, at) == static_cast<ssize_t>(count);
    }
    // Up to `most` bytes from `at`.
    std::vector<unsigned char> readUpTo(int64_t at, int64_t most) const {
        std::vector<unsigned char> bytes(
            static_cast<size_t>(std::clamp<int64_t>(size_ - at, 0, most)));
        if (!bytes.empty() && !read(at, bytes.data(), bytes.size())) bytes.clear();
        return bytes;
    }

  private:
    int fd_;
    int64_t size_;
};

TuneStart refused(std::string why) {
    return {MUS_NONE, 0, std::move(why)};
}

// Walks the chunks of a RIFF WAVE (little-endian sizes, from byte 12) or an AIFF file
// (big-endian, its samples in "SSND") up to the samples, which must hold a whole frame.
TuneStart checkChunks(const File& file, bool bigEndian) {
    const char* samples = bigEndian ? "SSND" : "data";
    uint32_t frameBytes = 1;
    int64_t at = 12;
    for (int chunk = 0; chunk < kMostBlocks && at + 8 <= file.size(); ++chunk) {
        unsigned char head[8 + 16];
        if (!file.read(at, head, 8)) break;
        const uint32_t size = bigEndian ? be32(head + 4) : le32(head + 4);
        if (same(head, samples))
            return file.size() >= at + 8 + int64_t{frameBytes}
                       ? TuneStart{MUS_WAV, 0, {}}
                       : refused("the file holds no samples");
        if (size > kLargestHeaderChunk) return refused("a chunk before its samples is too large");
        if (!bigEndian && same(head, "fmt ") && size >= 16 && file.read(at + 8, head + 8, 16))
            frameBytes = std::max<uint32_t>(1, head[8 + 12] | head[8 + 13] << 8);
        at += 8 + int64_t{size} + (size & 1);
    }
    return refused("the file holds no samples");
}

// The stream info first, every metadata block inside the file and near its start, a
// frame's sync code after the last one.
TuneStart checkFlac(const File& file) {
    unsigned char info[4 + 34];
    if (!file.read(4, info, sizeof info) || (info[0] & 0x7F) != 0)
        return refused("the FLAC file has no stream info");
    const unsigned char* s = info + 4;
    const uint32_t rate = uint32_t{s[10]} << 12 | uint32_t{s[11]} << 4 | s[12] >> 4;
    const uint64_t samples = uint64_t{s[13] & 0x0Fu} << 32 | be32(s + 14);
    if (rate == 0 || samples * 1000 < rate)
        return refused("the FLAC file holds less than a millisecond of sound");
    int64_t at = 4;
    for (int block = 0;; ++block) {
        unsigned char header[4];
        if (block == kMostBlocks || at > kLargestHeaders)
            return refused("the FLAC file's header is too large");
        if (!file.read(at, header, sizeof header))
            return refused("the FLAC file ends inside its header");
        at += 4 + (int64_t{header[1]} << 16 | int64_t{header[2]} << 8 | header[3]);
        if (at > file.size()) return refused("the FLAC file ends inside its header");
        if (header[0] & 0x80) break;
    }
    unsigned char sync[2];
    if (!file.read(at, sync, sizeof sync) || sync[0] != 0xFF || (sync[1] & 0xFE) != 0xF8)
        return refused("the FLAC file has no audio after its header");
    return {MUS_FLAC, 0, {}};
}

// The pages of the stream's first packets, up to the last header packet (Vorbis has
// three, Opus two): they must end near the start.
bool oggHeadersEnd(const File& file, int packets) {
    for (int64_t at = 0; at <= kLargestHeaders;) {
        unsigned char page[27 + 255];
        if (!file.read(at, page, 27) || !same(page, "OggS")) return false;
        const int segments = page[26];
        if (!file.read(at + 27, page + 27, static_cast<size_t>(segments))) return false;
        int64_t body = 0;
        for (int i = 0; i < segments; ++i) {
            body += page[27 + i];
            if (page[27 + i] < 255 && --packets == 0) return true;
        }
        at += 27 + segments + body;
    }
    return false;
}

// The length is the sample position of the last page, found in the file's tail: a
// stream cut after its headers has no sound.
bool oggLastPagePastTheStart(const File& file) {
    const int64_t from = std::max<int64_t>(0, file.size() - kOggTail);
    const std::vector<unsigned char> tail = file.readUpTo(from, kOggTail);
    for (size_t at = tail.size() < 27 ? 0 : tail.size() - 27 + 1; at-- > 0;) {
        if (!same(tail.data() + at, "OggS") || tail[at + 4] != 0) continue;
        const uint64_t granule = le32(&tail[at + 6]) | uint64_t{le32(&tail[at + 10])} << 32;
        return granule > 0 && granule != UINT64_MAX;
    }
    return false;
}

TuneStart checkOgg(const File& file, const unsigned char* start, size_t got) {
    const size_t packet = got >= 27 ? 27 + size_t{start[26]} : got;
    Mix_MusicType type = MUS_NONE;
    int headers = 0;
    if (packet + 8 <= got && same(start + packet, "\x01vorbis")) type = MUS_OGG, headers = 3;
    if (packet + 8 <= got && same(start + packet, "OpusHead")) type = MUS_OPUS, headers = 2;
    if (type == MUS_NONE) return refused("the Ogg file holds neither Vorbis nor Opus");
    if (!oggHeadersEnd(file, headers)) return refused("the Ogg file's headers do not end");
    if (!oggLastPagePastTheStart(file)) return refused("the Ogg file holds no sound");
    return {type, 0, {}};
}

struct MpegFrame {
    size_t bytes = 0; // 0: no valid frame header
    int kind = 0;     // version, layer and sample rate: the same in every frame
};

MpegFrame mpegFrameAt(const unsigned char* h) {
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return {};
    const int version = (h[1] >> 3) & 3; // 0: 2.5, 1: reserved, 2: 2, 3: 1
    const int layer = (h[1] >> 1) & 3;   // 1: III, 2: II, 3: I
    const int bitrateIndex = h[2] >> 4;
    const int rateIndex = (h[2] >> 2) & 3;
    const int padding = (h[2] >> 1) & 1;
    if (version == 1 || layer == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return {};
    static const int kKbps[2][3][15] = {
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static const int kRates[3] = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    const int rate = kRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const int bitrate = kKbps[mpeg1 ? 0 : 1][3 - layer][bitrateIndex] * 1000;
    const int kind = version << 4 | layer << 2 | rateIndex;
    if (layer == 3) return {static_cast<size_t>((12 * bitrate / rate + padding) * 4), kind};
    const int factor = (layer == 1 && !mpeg1) ? 72 : 144;
    return {static_cast<size_t>(factor * bitrate / rate + padding), kind};
}

// `frames` frames of one kind in a row from `at`, each header inside the bytes.
bool framesInARow(const std::vector<unsigned char>& bytes, size_t at, int frames) {
    const MpegFrame first = at + 4 <= bytes.size() ? mpegFrameAt(&bytes[at]) : MpegFrame{};
    if (first.bytes < 4) return false;
    for (int i = 1; i < frames; ++i) {
        at += mpegFrameAt(&bytes[at]).bytes;
        if (at + 4 > bytes.size()) return false;
        const MpegFrame next = mpegFrameAt(&bytes[at]);
        if (next.bytes < 4 || next.kind != first.kind) return false;
    }
    return true;
}

// Past the ID3v2 tags at the start: where the first frame, or a run of frames, begins.
TuneStart checkMpeg(const File& file) {
    int64_t at = 0;
    for (int tag = 0; tag < kMostTags; ++tag) {
        unsigned char h[10];
        if (!file.read(at, h, sizeof h) || !same(h, "ID3") || h[3] == 0xFF || h[4] == 0xFF ||
            ((h[6] | h[7] | h[8] | h[9]) & 0x80))
            break;
        const int64_t size = int64_t{h[6]} << 21 | int64_t{h[7]} << 14 | int64_t{h[8]} << 7 | h[9];
        at += 10 + size + ((h[5] & 0x10) ? 10 : 0);
    }
    const std::vector<unsigned char> bytes = file.readUpTo(at, kLookedAt);
    if (bytes.size() >= 4) {
        const MpegFrame first = mpegFrameAt(bytes.data());
        if (first.bytes >= 4 && at + int64_t(first.bytes) <= file.size()) return {MUS_MP3, at, {}};
    }
    for (size_t from = 1; from + 4 <= bytes.size(); ++from)
        if (framesInARow(bytes, from, kFramesAfterJunk)) return {MUS_MP3, at + int64_t(from), {}};
    return refused(at > 0 ? "no MPEG audio follows its ID3 tag"
                          : "no decoder knows its start, and no MPEG audio is near it");
}

} // namespace

TuneStart findTuneStart(int fd, int64_t size) {
    const File file(fd, size);
    std::array<unsigned char, 27 + 255 + 8> start{};
    const size_t got = static_cast<size_t>(std::min<int64_t>(size, start.size()));
    if (!file.read(0, start.data(), got)) return refused("it cannot be read");
    const auto starts = [&](std::string_view text, size_t at = 0) {
        return got >= at + text.size() && same(start.data() + at, text);
    };
    if (starts("RIFF") && starts("WAVE", 8)) return checkChunks(file, false);
    if (starts("FORM") && (starts("AIFF", 8) || starts("AIFC", 8))) return checkChunks(file, true);
    if (starts("OggS")) return checkOgg(file, start.data(), got);
    if (starts("fLaC")) return checkFlac(file);
    if (starts("MThd") || (starts("RIFF") && starts("RMID", 8)))
        return refused("it is a MIDI file, not recorded sound");
    return checkMpeg(file);
}

} // namespace backend::tune
