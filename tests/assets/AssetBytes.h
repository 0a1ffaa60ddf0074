// Reading a committed asset file and its little- and big-endian numbers, for the asset tests.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace asset_test {

using Bytes = std::vector<std::uint8_t>;

inline std::string assetPath(const std::string& name) {
    return std::string(PALUMEK_SOURCE_DIR) + "/assets/" + name;
}

inline Bytes readFileBytes(const std::string& path) {
    // Binary mode matters on Windows, where text mode would turn CR LF pairs into LF and shift
    // every later offset.
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot open " + path);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline Bytes readAsset(const std::string& name) {
    return readFileBytes(assetPath(name));
}

// at() throws std::out_of_range past the end, so a truncated file fails the test. Bytes 51 02
// (hex) give 0x0251 = 593.
inline std::uint32_t le16(const Bytes& b, std::size_t at) {
    return static_cast<std::uint32_t>(b.at(at) | b.at(at + 1) << 8);
}

inline std::uint32_t le32(const Bytes& b, std::size_t at) {
    return le16(b, at) | le16(b, at + 2) << 16;
}

// Each byte is widened before its shift, since a promoted byte is a signed int and 0x80 << 24
// would not fit it.
inline std::uint32_t be32(const Bytes& b, std::size_t at) {
    return static_cast<std::uint32_t>(b.at(at)) << 24 |
           static_cast<std::uint32_t>(b.at(at + 1)) << 16 |
           static_cast<std::uint32_t>(b.at(at + 2)) << 8 | b.at(at + 3);
}

// The iterators are not range-checked: at + length must not exceed b.size().
inline std::string text(const Bytes& b, std::size_t at, std::size_t length) {
    return std::string(b.begin() + static_cast<std::ptrdiff_t>(at),
                       b.begin() + static_cast<std::ptrdiff_t>(at + length));
}

} // namespace asset_test
