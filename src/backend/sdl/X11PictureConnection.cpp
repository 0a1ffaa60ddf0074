// The picture's own X connection: PutImage requests put together by hand and written to
// the socket in one go.
#include "backend/sdl/X11PictureConnection.h"

#include <X11/Xlib.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>

namespace backend {

namespace {

constexpr uint8_t kPutImage = 72;   // the request's opcode
constexpr uint8_t kZPixmap = 2;     // image format: whole pixels, row after row
constexpr size_t kHeaderBytes = 24; // PutImage before its data
constexpr unsigned kDropEvery = 64; // presents between two looks at what came back

// The socket is ours for good: nothing on this connection asks libxcb to write again.
void keepSocket(void*) {}

// A row of an image in a request is padded to whole 32-bit units (the scanline pad that
// open() asks of the depth's format).
size_t paddedRowBytes(int width, int bitsPerPixel) {
    const size_t bits = static_cast<size_t>(width) * bitsPerPixel;
    return (bits + 31) / 32 * 4;
}

void put16(uint8_t* at, uint16_t value) {
    std::memcpy(at, &value, 2);
}
void put32(uint8_t* at, uint32_t value) {
    std::memcpy(at, &value, 4);
}

} // namespace

std::unique_ptr<X11PictureConnection> X11PictureConnection::open(Display* display,
                                                                 unsigned long window, int depth) {
    xcb_connection_t* connection = xcb_connect(XDisplayString(display), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const bool sameOrder = (setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) ==
                           (std::endian::native == std::endian::little);
    bool knownDepth = false;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem;
         xcb_format_next(&formats))
        if (formats.data->depth == depth && formats.data->scanline_pad == 32) knownDepth = true;
    const uint32_t gc = xcb_generate_id(connection);
    const uint32_t noExposures = 0;
    xcb_generic_error_t* error = xcb_request_check(
        connection, xcb_create_gc_checked(connection, gc, static_cast<uint32_t>(window),
                                          XCB_GC_GRAPHICS_EXPOSURES, &noExposures));
    uint64_t sent = 0;
    if (!sameOrder || !knownDepth || error != nullptr ||
        !xcb_take_socket(connection, keepSocket, nullptr, 0, &sent)) {
        std::free(error);
        xcb_disconnect(connection);
        return nullptr;
    }
    const size_t maxRequestBytes = static_cast<size_t>(setup->maximum_request_length) * 4;
    return std::unique_ptr<X11PictureConnection>(
        new X11PictureConnection(connection, window, gc, depth, maxRequestBytes));
}

X11PictureConnection::X11PictureConnection(xcb_connection_t* connection, unsigned long window,
                                           uint32_t gc, int depth, size_t maxRequestBytes)
    : connection_(connection), fd_(xcb_get_file_descriptor(connection)), window_(window), gc_(gc),
      depth_(depth), maxRequestBytes_(maxRequestBytes) {}

X11PictureConnection::~X11PictureConnection() {
    xcb_disconnect(connection_); // the server frees the graphics context with it
}

bool X11PictureConnection::putImage(const uint8_t* image, int bytesPerLine, int bitsPerPixel,
                                    std::span<const Rect> rects) {
    if (broken_) return false;
    headers_.clear();
    pieces_.clear();
    for (const Rect& r : rects) {
        // A request carries at most the server's maximum length: tall rectangles go in
        // strips of whole rows.
        const size_t rowBytes = paddedRowBytes(r.w, bitsPerPixel);
        const int rowsPerRequest =
            static_cast<int>(std::max<size_t>(1, (maxRequestBytes_ - kHeaderBytes) / rowBytes));
        for (int y = r.y; y < r.bottom(); y += rowsPerRequest) {
            const Rect strip{r.x, y, r.w, std::min(rowsPerRequest, r.bottom() - y)};
            addRequest(image, bytesPerLine, bitsPerPixel / 8, strip);
        }
    }
    if (pieces_.empty()) return true;
    // The headers' storage is final now: the pieces that stand for them get their place.
    size_t header = 0;
    for (iovec& piece : pieces_)
        if (piece.iov_base == nullptr) piece.iov_base = headers_.data() + kHeaderBytes * header++;
    if (!writeAll()) return false;
    if (++presents_ % kDropEvery == 0) dropWhatCameBack();
    return !broken_;
}

// One PutImage: its header, then the strip's rows straight from the image (rows that
// follow each other in the image, as a whole-width strip's do, in one piece).
void X11PictureConnection::addRequest(const uint8_t* image, int bytesPerLine, int bytesPerPixel,
                                      const Rect& strip) {
    const size_t used = static_cast<size_t>(strip.w) * bytesPerPixel;
    const size_t rowBytes = paddedRowBytes(strip.w, bytesPerPixel * 8);
    const size_t length = kHeaderBytes + rowBytes * strip.h;
    uint8_t request[kHeaderBytes] = {};
    request[0] = kPutImage;
    request[1] = kZPixmap;
    put16(request + 2, static_cast<uint16_t>(length / 4));
    put32(request + 4, static_cast<uint32_t>(window_));
    put32(request + 8, gc_);
    put16(request + 12, static_cast<uint16_t>(strip.w));
    put16(request + 14, static_cast<uint16_t>(strip.h));
    put16(request + 16, static_cast<uint16_t>(strip.x));
    put16(request + 18, static_cast<uint16_t>(strip.y));
    request[21] = static_cast<uint8_t>(depth_); // [20] is the left pad: none
    headers_.insert(headers_.end(), request, request + kHeaderBytes);
    pieces_.push_back({nullptr, kHeaderBytes}); // its place is set once all are made

    const uint8_t* first = image + static_cast<ptrdiff_t>(strip.y) * bytesPerLine +
                           static_cast<ptrdiff_t>(strip.x) * bytesPerPixel;
    if (used == rowBytes && rowBytes == static_cast<size_t>(bytesPerLine)) {
        pieces_.push_back({const_cast<uint8_t*>(first), rowBytes * strip.h});
    } else {
        static const uint8_t zeros[4] = {};
        for (int row = 0; row < strip.h; ++row) {
            pieces_.push_back(
                {const_cast<uint8_t*>(first + static_cast<ptrdiff_t>(row) * bytesPerLine), used});
            if (rowBytes > used) pieces_.push_back({const_cast<uint8_t*>(zeros), rowBytes - used});
        }
    }
    ++requestsSent_;
}

// Writes the whole present: as a rule one sendmsg(); more when it has more pieces than
// one call takes, or when the server reads slower than the game writes (a full repaint
// is megabytes): then it waits until the socket takes more.
bool X11PictureConnection::writeAll() {
    size_t next = 0; // the first piece not wholly sent
    while (next < pieces_.size()) {
        msghdr message{};
        message.msg_iov = pieces_.data() + next;
        message.msg_iovlen = std::min<size_t>(pieces_.size() - next, IOV_MAX);
        const ssize_t n = sendmsg(fd_, &message, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            pollfd writable{fd_, POLLOUT, 0};
            if (errno == EAGAIN && (poll(&writable, 1, -1) >= 0 || errno == EINTR)) continue;
            broken_ = true;
            return false;
        }
        // Past the pieces sent whole; a piece sent in part keeps its rest.
        auto sent = static_cast<size_t>(n);
        while (next < pieces_.size() && sent >= pieces_[next].iov_len)
            sent -= pieces_[next++].iov_len;
        if (sent > 0) {
            pieces_[next].iov_base = static_cast<uint8_t*>(pieces_[next].iov_base) + sent;
            pieces_[next].iov_len -= sent;
        }
    }
    // libxcb counts the requests sent on its connection; it is told, at no cost.
    xcb_writev(connection_, nullptr, 0, requestsSent_);
    requestsSent_ = 0;
    return true;
}

// The server answers a PutImage only with an error (the window went, say). What came
// back is read and dropped, so that the socket never fills up with it.
void X11PictureConnection::dropWhatCameBack() {
    uint8_t sink[4096];
    for (;;) {
        const ssize_t n = recv(fd_, sink, sizeof sink, MSG_DONTWAIT);
        if (n > 0) continue;
        if (n == 0) broken_ = true; // the server closed the connection
        return;
    }
}

} // namespace backend
