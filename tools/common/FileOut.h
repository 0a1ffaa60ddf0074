// Little-endian byte building and writing a finished file in one go.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assets {

using Bytes = std::vector<std::uint8_t>;

void putU16(Bytes& out, std::uint32_t v);
void putU32(Bytes& out, std::uint32_t v);
void putBigU32(Bytes& out, std::uint32_t v);
void putText(Bytes& out, const char* text);

// Writes the bytes to the path; throws std::runtime_error when the file cannot be written.
void writeFile(const std::string& path, const Bytes& bytes);

} // namespace assets
