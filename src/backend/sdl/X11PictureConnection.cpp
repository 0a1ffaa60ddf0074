// The picture's own X connection: PutImage requests put together by hand and written to
// the socket in one go.
#include "backend/sdl/X11PictureConnection.h"

#include <X11/Xlib.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>

namespace backend {

namespace {

constexpr uint8_t kPutImage = 72;   // the request's opcode
constexpr uint8_t kZPixmap = 2;     // image format: whole pixels, row after row
constexpr size_t kHeaderBytes = 24; // PutImage before its data
constexpr unsigned kDropEvery = 64; // presents between two looks at what came back

// The socket is ours for good: nothing on this connection asks libxcb to write again.
void keepSocket(void*) {}

size_t paddedRowBytes(int width, int bitsPerPixel, int scanlinePad) {
    const size_t bits = static_cast<size_t>(width) * bitsPerPixel;
    const size_t pad = static_cast<size_t>(scanlinePad);
    return (bits + pad - 1) / pad * pad / 8;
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
    out_.clear();
    for (const Rect& r : rects) {
        // A request carries at most the server's maximum length: tall rectangles go in
        // strips of whole rows.
        const size_t rowBytes = paddedRowBytes(r.w, bitsPerPixel, 32);
        const int rowsPerRequest =
            static_cast<int>(std::max<size_t>(1, (maxRequestBytes_ - kHeaderBytes) / rowBytes));
        for (int y = r.y; y < r.bottom(); y += rowsPerRequest) {
            const Rect strip{r.x, y, r.w, std::min(rowsPerRequest, r.bottom() - y)};
            addRequest(image, bytesPerLine, bitsPerPixel / 8, strip);
        }
    }
    if (out_.empty()) return true;
    if (!writeAll()) return false;
    if (++presents_ % kDropEvery == 0) dropWhatCameBack();
    return !broken_;
}

void X11PictureConnection::addRequest(const uint8_t* image, int bytesPerLine, int bytesPerPixel,
                                      const Rect& strip) {
    const size_t rowBytes = paddedRowBytes(strip.w, bytesPerPixel * 8, 32);
    const size_t length = kHeaderBytes + rowBytes * strip.h;
    const size_t at = out_.size();
    out_.resize(at + length, 0);
    uint8_t* request = out_.data() + at;
    request[0] = kPutImage;
    request[1] = kZPixmap;
    put16(request + 2, static_cast<uint16_t>(length / 4));
    put32(request + 4, static_cast<uint32_t>(window_));
    put32(request + 8, gc_);
    put16(request + 12, static_cast<uint16_t>(strip.w));
    put16(request + 14, static_cast<uint16_t>(strip.h));
    put16(request + 16, static_cast<uint16_t>(strip.x));
    put16(request + 18, static_cast<uint16_t>(strip.y));
    request[20] = 0; // left pad
    request[21] = static_cast<uint8_t>(depth_);
    uint8_t* row = request + kHeaderBytes;
    const size_t used = static_cast<size_t>(strip.w) * bytesPerPixel;
    for (int y = strip.y; y < strip.bottom(); ++y, row += rowBytes) {
        const uint8_t* from = image + static_cast<ptrdiff_t>(y) * bytesPerLine +
                              static_cast<ptrdiff_t>(strip.x) * bytesPerPixel;
        std::memcpy(row, from, used);
    }
    ++requestsSent_;
}

// Writes the whole present: as a rule one sendmsg(); when the server reads slower than
// the game writes (a full repaint is megabytes), waits until the socket takes more.
bool X11PictureConnection::writeAll() {
    size_t done = 0;
    while (done < out_.size()) {
        const ssize_t n = send(fd_, out_.data() + done, out_.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd writable{fd_, POLLOUT, 0};
            if (poll(&writable, 1, -1) >= 0 || errno == EINTR) continue;
        }
        broken_ = true;
        return false;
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
