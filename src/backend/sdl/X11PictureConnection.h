// A second connection to the X server that carries only the game's picture.
//
// Every write through Xlib or libxcb costs two system calls: libxcb polls the socket
// before it writes. On a connection of our own whose socket is ours alone, a present
// is one write: its image requests are put together here, their rows taken straight
// from the image, and sent with one sendmsg().
// Nothing is ever read from it but what the server may send back on its own (errors
// only: a present that did not land), which is dropped now and then so that it never
// piles up.
#pragma once

#include "backend/Backend.h"

#include <cstdint>
#include <memory>
#include <span>
#include <sys/uio.h>
#include <vector>

struct _XDisplay;
struct xcb_connection_t;

namespace backend {

class X11PictureConnection {
  public:
    // Connects to the server `display` is connected to and makes a graphics context for
    // `window` there. Null when that cannot be done, or when the server wants image
    // bytes in the other order than this machine's: the caller then uses Xlib.
    static std::unique_ptr<X11PictureConnection> open(_XDisplay* display, unsigned long window,
                                                      int depth);
    ~X11PictureConnection();
    X11PictureConnection(const X11PictureConnection&) = delete;
    X11PictureConnection& operator=(const X11PictureConnection&) = delete;

    // Sends these rectangles of an image (rows `bytesPerLine` apart, `bitsPerPixel` of
    // 8, 16 or 32) to the same place in the window, in one write. False once the
    // connection is broken (the server went away).
    bool putImage(const uint8_t* image, int bytesPerLine, int bitsPerPixel,
                  std::span<const Rect> rects);

  private:
    X11PictureConnection(xcb_connection_t* connection, unsigned long window, uint32_t gc, int depth,
                         size_t maxRequestBytes);
    void addRequest(const uint8_t* image, int bytesPerLine, int bytesPerPixel, const Rect& strip);
    bool writeAll();
    void dropWhatCameBack();

    xcb_connection_t* connection_;
    int fd_;
    unsigned long window_;
    uint32_t gc_;
    int depth_;
    size_t maxRequestBytes_;
    bool broken_ = false;
    uint64_t requestsSent_ = 0; // since the last report to libxcb
    unsigned presents_ = 0;
    std::vector<uint8_t> headers_; // of the requests of one present
    std::vector<iovec> pieces_;    // what one present writes: headers and rows of the image
};

} // namespace backend
