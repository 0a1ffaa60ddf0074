// The tune's stream: positions kept here, every read a pread at the file's own place.
#include "backend/sdl/tune/TuneStream.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace backend::tune {
namespace {

// The window of the file that one stream shows. position counts from begin, not from the file's
// start: with begin 100 and end 500, size is 400 and position 0 is file byte 100. It is never
// negative but may lie beyond size.
struct Part {
    int fd;
    int64_t begin;
    int64_t size;
    int64_t position = 0;
};

Part& partOf(SDL_RWops* stream) {
    return *static_cast<Part*>(stream->hidden.unknown.data1);
}

Sint64 sizeOf(SDL_RWops* stream) {
    return partOf(stream).size;
}

Sint64 seek(SDL_RWops* stream, Sint64 offset, int whence) {
    if (whence != RW_SEEK_SET && whence != RW_SEEK_CUR && whence != RW_SEEK_END)
        return SDL_SetError("no such seek");
    Part& part = partOf(stream);
    const int64_t from = whence == RW_SEEK_SET   ? 0
                         : whence == RW_SEEK_CUR ? part.position
                                                 : part.size;
    // A refused seek leaves the position as it was. There is no upper bound: a seek past the end
    // succeeds, and read then returns 0.
    if (from + offset < 0) return SDL_SetError("a seek before the start of the tune");
    part.position = from + offset;
    return part.position;
}

size_t read(SDL_RWops* stream, void* out, size_t size, size_t count) {
    Part& part = partOf(stream);
    if (size == 0 || count == 0 || part.position >= part.size) return 0;
    // The check above keeps the difference positive. With 20 bytes left, a request for 10 items of
    // 4 bytes wants 20, not 40, and returns 5.
    const size_t wanted =
        static_cast<size_t>(std::min<int64_t>(part.size - part.position, int64_t(size * count)));
    size_t got = 0;
    while (got < wanted) {
        const ssize_t n = pread(part.fd, static_cast<char*>(out) + got, wanted - got,
                                part.begin + part.position + int64_t(got));
        if (n < 0 && errno == EINTR) continue;
        // An error or the file's real end, which comes early if the file has shrunk, ends the
        // loop; what was already read still counts.
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    part.position += int64_t(got);
    return got / size;
}

size_t write(SDL_RWops*, const void*, size_t, size_t) {
    SDL_SetError("a tune is only read");
    return 0;
}

int closeStream(SDL_RWops* stream) {
    Part* part = &partOf(stream);
    close(part->fd);
    delete part;
    SDL_FreeRW(stream);
    return 0;
}

} // namespace

SDL_RWops* openTuneStream(int fd, int64_t begin, int64_t end) {
    SDL_RWops* stream = SDL_AllocRW();
    if (stream == nullptr) {
        close(fd);
        return nullptr;
    }
    stream->size = sizeOf;
    stream->seek = seek;
    stream->read = read;
    stream->write = write;
    stream->close = closeStream;
    stream->type = SDL_RWOPS_UNKNOWN;
    // An end before begin gives an empty stream, not a negative size.
    stream->hidden.unknown.data1 = new Part{fd, begin, std::max<int64_t>(0, end - begin)};
    return stream;
}

} // namespace backend::tune
