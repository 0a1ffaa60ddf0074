// Telling a tune's kind from its bytes, as the decoders of the real music voice do.
#include "backend/headless/TuneBytes.h"

#include <cstddef>
#include <cstdint>

namespace backend {
namespace {

uint32_t le32(const unsigned char* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

uint16_t le16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// The length of the MPEG audio frame whose 4-byte header starts here, or 0 when it is
// no valid frame header.
size_t mpegFrameBytes(const unsigned char* h) {
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return 0;
    const int version = (h[1] >> 3) & 3; // 0: 2.5, 1: reserved, 2: 2, 3: 1
    const int layer = (h[1] >> 1) & 3;   // 1: III, 2: II, 3: I
    const int bitrateIndex = h[2] >> 4;
    const int rateIndex = (h[2] >> 2) & 3;
    const int padding = (h[2] >> 1) & 1;
    if (version == 1 || layer == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return 0;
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
    if (layer == 3) return static_cast<size_t>((12 * bitrate / rate + padding) * 4);
    const int factor = (layer == 1 && !mpeg1) ? 72 : 144;
    return static_cast<size_t>(factor * bitrate / rate + padding);
}

const unsigned char* bytesOf(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

bool isWave(std::string_view bytes) {
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE")
        return false;
    const unsigned char* data = bytesOf(bytes);
    unsigned frameBytes = 0;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string_view id = bytes.substr(at, 4);
        const size_t size = le32(data + at + 4), body = at + 8;
        if (id == "fmt " && size >= 16 && body + 16 <= bytes.size()) {
            const unsigned format = le16(data + body), channels = le16(data + body + 2);
            const uint32_t rate = le32(data + body + 4);
            const unsigned align = le16(data + body + 12);
            const bool pcm = format == 1 || format == 3 || format == 0xFFFE;
            if (!pcm || channels == 0 || rate == 0 || align == 0) return false;
            frameBytes = align;
        }
        if (id == "data")
            return frameBytes > 0 && size >= frameBytes && body + frameBytes <= bytes.size();
        at = body + size + (size & 1);
    }
    return false;
}

// An Ogg page header: "OggS", version 0, then the granule position at byte 6.
bool isOggPage(std::string_view bytes, size_t at) {
    return at + 27 <= bytes.size() && bytes.substr(at, 4) == "OggS" && bytes[at + 4] == 0;
}

bool isOgg(std::string_view bytes) {
    if (!isOggPage(bytes, 0)) return false;
    const size_t segments = static_cast<unsigned char>(bytes[26]);
    const size_t packet = 27 + segments;
    if (packet + 8 > bytes.size()) return false;
    const std::string_view head = bytes.substr(packet, 8);
    if (head.substr(0, 7) != "\x01vorbis" && head != "OpusHead") return false;
    // The length is the granule position of the last page: a stream cut after its
    // headers has no sound.
    for (size_t at = bytes.rfind("OggS"); at != std::string_view::npos && at > 0;
         at = bytes.rfind("OggS", at - 1)) {
        if (!isOggPage(bytes, at)) continue;
        const unsigned char* granule = bytesOf(bytes) + at + 6;
        const uint64_t position = le32(granule) | uint64_t{le32(granule + 4)} << 32;
        return position > 0 && position != UINT64_MAX;
    }
    return false;
}

bool isFlac(std::string_view bytes) {
    if (bytes.size() < 8 + 34 || bytes.substr(0, 4) != "fLaC") return false;
    const unsigned char* data = bytesOf(bytes);
    if ((data[4] & 0x7F) != 0) return false; // the stream info block comes first
    const unsigned char* info = data + 8;
    const uint32_t rate = uint32_t{info[10]} << 12 | uint32_t{info[11]} << 4 | info[12] >> 4;
    const uint64_t samples = uint64_t{info[13] & 0x0Fu} << 32 | uint32_t{info[14]} << 24 |
                             uint32_t{info[15]} << 16 | uint32_t{info[16]} << 8 | info[17];
    if (rate == 0 || samples == 0) return false;
    size_t at = 4;
    for (bool last = false; !last;) {
        if (at + 4 > bytes.size()) return false;
        last = (data[at] & 0x80) != 0;
        at += 4 + (size_t{data[at + 1]} << 16 | size_t{data[at + 2]} << 8 | data[at + 3]);
    }
    // A frame begins with the sync code 0xFFF8 (fixed block size) or 0xFFF9.
    return at + 2 <= bytes.size() && data[at] == 0xFF && (data[at + 1] & 0xFE) == 0xF8;
}

// An optional ID3v2 tag, then a whole frame.
bool isMp3(std::string_view bytes) {
    const unsigned char* data = bytesOf(bytes);
    size_t at = 0;
    if (bytes.size() >= 10 && bytes.substr(0, 3) == "ID3") {
        const size_t tag = (size_t{data[6]} & 0x7F) << 21 | (size_t{data[7]} & 0x7F) << 14 |
                           (size_t{data[8]} & 0x7F) << 7 | (size_t{data[9]} & 0x7F);
        at = 10 + tag;
    }
    if (at + 4 > bytes.size()) return false;
    const size_t frame = mpegFrameBytes(data + at);
    return frame >= 4 && at + frame <= bytes.size();
}

// The MP3 decoder's search past junk: a frame that the next frame's header follows.
bool hasMp3AfterJunk(std::string_view bytes) {
    constexpr size_t kSearched = 64 * 1024;
    const unsigned char* data = bytesOf(bytes);
    for (size_t at = 0; at < kSearched && at + 4 <= bytes.size(); ++at) {
        const size_t frame = mpegFrameBytes(data + at);
        if (frame >= 4 && at + frame + 4 <= bytes.size() && mpegFrameBytes(data + at + frame))
            return true;
    }
    return false;
}

// The kinds the mixer knows by their first bytes.
TuneKind kindNamedByTheStart(std::string_view bytes) {
    if (bytes.starts_with("RIFF")) return TuneKind::Wave;
    if (bytes.starts_with("OggS")) return TuneKind::Ogg;
    if (bytes.starts_with("fLaC")) return TuneKind::Flac;
    const unsigned char* data = bytesOf(bytes);
    if (bytes.starts_with("ID3") ||
        (bytes.size() >= 2 && data[0] == 0xFF && (data[1] & 0xE6) == 0xE2))
        return TuneKind::Mp3;
    return TuneKind::None;
}

} // namespace

TuneKind playableKind(std::string_view bytes) {
    const TuneKind named = kindNamedByTheStart(bytes);
    switch (named) {
    case TuneKind::Wave:
        if (isWave(bytes)) return named;
        break;
    case TuneKind::Ogg:
        if (isOgg(bytes)) return named;
        break;
    case TuneKind::Flac:
        if (isFlac(bytes)) return named;
        break;
    case TuneKind::Mp3:
        if (isMp3(bytes)) return named;
        break;
    case TuneKind::None:
        break;
    }
    // What the start does not name, or its decoder refuses, the MP3 decoder tries.
    return hasMp3AfterJunk(bytes) ? TuneKind::Mp3 : TuneKind::None;
}

} // namespace backend
