// Writing tune files byte by byte where they hold something, with holes elsewhere: a
// file of hundreds of megabytes takes no room on the disk and is made in milliseconds.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace harness {

inline constexpr int64_t kMiB = 1 << 20;

// `bytes` at `at` in the file, which is made when missing; an empty text when done.
std::string writeAt(const std::string& file, int64_t at, const std::string& bytes);
// A file of `size` bytes that takes no room on the disk: every byte reads as zero.
std::string sparse(const std::string& file, int64_t size);
std::string randomBytes(size_t count, uint32_t seed);
// The first of the texts that says something went wrong, or an empty text.
std::string firstError(std::initializer_list<std::string> results);

// Numbers as the files hold them: little-endian (RIFF), big-endian (AIFF).
std::string le16(uint16_t v);
std::string le32(uint32_t v);
std::string be16(uint16_t v);
std::string be32(uint32_t v);

} // namespace harness
