/*
 * Builds big files cheaply: a file is first set to its full length as one hole, then pieces are
 * written at their offsets. Sizing empties the file, so it has to come before the writes; in a
 * braced list the calls run left to right. File errors come back as text, empty for success.
 */
#include "support/tunes/SparseFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace harness {

// Without O_TRUNC, so pieces written earlier stay. A short write counts as a failure.
std::string writeAt(const std::string& file, int64_t at, const std::string& bytes) {
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return file + ": " + std::strerror(errno);
    const bool written =
        pwrite(fd, bytes.data(), bytes.size(), at) == static_cast<ssize_t>(bytes.size());
    close(fd);
    return written ? "" : file + ": cannot write";
}

std::string sparse(const std::string& file, int64_t size) {
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return file + ": " + std::strerror(errno);
    const bool sized = ftruncate(fd, size) == 0;
    close(fd);
    return sized ? "" : file + ": cannot set its size";
}

// The standard fixes mt19937's output, so a seed gives the same bytes on each run.
std::string randomBytes(size_t count, uint32_t seed) {
    std::mt19937 generator(seed);
    std::string bytes(count, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(generator());
    return bytes;
}

// The calls in the list have all run by now, even those after a failure.
std::string firstError(std::initializer_list<std::string> results) {
    for (const std::string& result : results)
        if (!result.empty()) return result;
    return {};
}

// Low byte first: 0x1234 becomes 34 12.
std::string le16(uint16_t v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8)};
}

std::string le32(uint32_t v) {
    return le16(static_cast<uint16_t>(v)) + le16(static_cast<uint16_t>(v >> 16));
}

std::string be16(uint16_t v) {
    return {static_cast<char>(v >> 8), static_cast<char>(v)};
}

std::string be32(uint32_t v) {
    return be16(static_cast<uint16_t>(v >> 16)) + be16(static_cast<uint16_t>(v));
}

} // namespace harness
