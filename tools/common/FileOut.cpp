// Little-endian byte building and writing a finished file in one go.
#include "common/FileOut.h"

#include <fstream>
#include <stdexcept>

namespace assets {

// Appends numbers and text to a growing byte vector, which writeFile then puts on disk, replacing
// any file already there.
void putU16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xff));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
}

// Low half first: 0x12345678 is stored as 78 56 34 12.
void putU32(Bytes& out, std::uint32_t v) {
    putU16(out, v & 0xffff);
    putU16(out, v >> 16);
}

// High byte first, the order PNG needs: 0x12345678 is stored as 12 34 56 78.
void putBigU32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>((v >> shift) & 0xff));
    }
}

// The terminating zero is not stored.
void putText(Bytes& out, const char* text) {
    for (; *text != '\0'; ++text) {
        out.push_back(static_cast<std::uint8_t>(*text));
    }
}

void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    if (!file) {
        throw std::runtime_error("cannot write " + path);
    }
}

} // namespace assets
