// The check a tune's file passes before any decoder sees it, the same on every path
// (the media interface, the SDL music voice, the headless one): the name must be
// there, be a regular file, be readable and hold bytes. It never blocks: a FIFO or a
// device is refused without being read.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace base {

enum class TuneFileFault : uint8_t {
    None,
    NotFound,   // nothing by that name, a link to nothing, a path through a non-folder
    Unreadable, // it is there but cannot be opened: rights, a loop of links, limits
    NotAFile,   // a folder, a named pipe, a socket, a device
    Empty,      // a regular file with no bytes
};

// The tune's file, open for reading, or why it is not. Owns its descriptor.
class TuneFile {
  public:
    static TuneFile open(const std::string& path);

    TuneFile(TuneFile&& other) noexcept;
    TuneFile& operator=(TuneFile&& other) noexcept;
    ~TuneFile();

    bool ok() const { return fault_ == TuneFileFault::None; }
    TuneFileFault fault() const { return fault_; }
    // Why, in a few words: "it is a folder", "it is empty", or the system's text
    // ("Permission denied", "No such file or directory"); empty when ok().
    const std::string& reason() const { return reason_; }
    int64_t size() const { return size_; }
    // Read-only, non-blocking, closed on exec; -1 unless ok().
    int descriptor() const { return fd_; }
    // Hands the descriptor over: the caller closes it.
    int release();

  private:
    TuneFile(TuneFileFault fault, std::string reason) : fault_(fault), reason_(std::move(reason)) {}
    TuneFile(int fd, int64_t size) : fd_(fd), size_(size) {}

    TuneFileFault fault_ = TuneFileFault::None;
    std::string reason_;
    int fd_ = -1;
    int64_t size_ = 0;
};

} // namespace base
