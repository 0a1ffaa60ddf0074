// Presenting through X images in the window's own visual, sent with XPutImage. On an
// ordinary 24-bit screen the game draws into the image itself; on any other, each
// changed rectangle is converted from 0x00RRGGBB to the visual's channel masks first
// (SDL's X11 window surface knows only the pixel formats SDL has names for; a depth-30
// screen, 10 bits a channel, or an 8-bit true-colour visual has none).
#include "backend/sdl/x11/X11ImagePresenter.h"
#include "backend/sdl/x11/X11Window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <array>
#include <bit>
#include <vector>

namespace backend {

namespace {

// One channel's 8-bit value placed in the pixel: a table of the 256 results.
std::array<uint32_t, 256> channelTable(unsigned long mask) {
    std::array<uint32_t, 256> table{};
    if (mask == 0) return table;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const uint32_t top = (1u << bits) - 1;
    for (uint32_t value = 0; value < 256; ++value)
        table[value] = ((value * top + 127) / 255) << shift;
    return table;
}

class X11ImagePresenter final : public Presenter {
  public:
    X11ImagePresenter(Display* display, Window window, Visual* visual, int depth, int bitsPerPixel)
        : display_(display), window_(window), visual_(visual), depth_(depth),
          bitsPerPixel_(bitsPerPixel),
          direct_(bitsPerPixel == 32 && visual->red_mask == 0xFF0000 &&
                  visual->green_mask == 0x00FF00 && visual->blue_mask == 0x0000FF),
          red_(channelTable(visual->red_mask)), green_(channelTable(visual->green_mask)),
          blue_(channelTable(visual->blue_mask)) {
        gc_ = XCreateGC(display_, window_, 0, nullptr);
    }
    ~X11ImagePresenter() override {
        dropImage();
        XFreeGC(display_, gc_);
    }
    X11ImagePresenter(const X11ImagePresenter&) = delete;
    X11ImagePresenter& operator=(const X11ImagePresenter&) = delete;

    std::string resize(int width, int height) override {
        dropImage();
        const int bytesPerLine = (width * bitsPerPixel_ + 31) / 32 * 4;
        data_.assign(static_cast<size_t>(bytesPerLine) * height, 0);
        image_ = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0,
                              reinterpret_cast<char*>(data_.data()), static_cast<unsigned>(width),
                              static_cast<unsigned>(height), 32, bytesPerLine);
        if (image_ == nullptr)
            return "cannot make an X image of " + std::to_string(width) + "x" +
                   std::to_string(height);
        // The pixels are written in this machine's byte order; Xlib swaps them for a
        // server of the other order.
        image_->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
        return {};
    }

    void present(const uint32_t* pixels, int pitch, std::span<const Rect> rects) override {
        if (image_ == nullptr) return;
        for (const Rect& r : rects) {
            for (int y = r.y; !direct_ && y < r.bottom(); ++y) {
                const uint32_t* from = pixels + static_cast<ptrdiff_t>(y) * pitch + r.x;
                uint8_t* row = data_.data() + static_cast<ptrdiff_t>(y) * image_->bytes_per_line;
                convertRow(from, row, r.x, r.w);
            }
        }
        for (const Rect& r : rects)
            XPutImage(display_, window_, gc_, image_, r.x, r.y, r.x, r.y,
                      static_cast<unsigned>(r.w), static_cast<unsigned>(r.h));
        // Sent now, in one write as a rule; nothing waits for the server's answer.
        XFlush(display_);
    }

    uint32_t* ownPixels() override {
        return direct_ && image_ != nullptr ? reinterpret_cast<uint32_t*>(data_.data()) : nullptr;
    }

  private:
    uint32_t convert(uint32_t p) const {
        return red_[(p >> 16) & 0xFF] | green_[(p >> 8) & 0xFF] | blue_[p & 0xFF];
    }

    void convertRow(const uint32_t* from, uint8_t* row, int x, int width) const {
        switch (bitsPerPixel_) {
        case 8:
            for (int i = 0; i < width; ++i)
                row[x + i] = static_cast<uint8_t>(convert(from[i]));
            break;
        case 16: {
            auto* to = reinterpret_cast<uint16_t*>(row) + x;
            for (int i = 0; i < width; ++i)
                to[i] = static_cast<uint16_t>(convert(from[i]));
            break;
        }
        default: {
            auto* to = reinterpret_cast<uint32_t*>(row) + x;
            for (int i = 0; i < width; ++i)
                to[i] = convert(from[i]);
            break;
        }
        }
    }

    void dropImage() {
        if (image_ == nullptr) return;
        image_->data = nullptr; // data_ owns the pixels
        XDestroyImage(image_);
        image_ = nullptr;
    }

    Display* display_;
    Window window_;
    Visual* visual_;
    int depth_;
    int bitsPerPixel_;
    bool direct_; // the visual takes the game's 0x00RRGGBB words as they are
    std::array<uint32_t, 256> red_, green_, blue_;
    GC gc_ = nullptr;
    XImage* image_ = nullptr;
    std::vector<uint8_t> data_;
};

int bitsPerPixelOf(Display* display, int depth) {
    int count = 0;
    int bits = 0;
    if (XPixmapFormatValues* formats = XListPixmapFormats(display, &count)) {
        for (int i = 0; i < count; ++i)
            if (formats[i].depth == depth) bits = formats[i].bits_per_pixel;
        XFree(formats);
    }
    return bits;
}

} // namespace

std::unique_ptr<Presenter> createX11DirectPresenter(SDL_Window* window) {
    Display* display = nullptr;
    unsigned long xwindow = 0;
    if (!x11WindowOf(window, display, xwindow)) return nullptr;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, xwindow, &attributes)) return nullptr;
    const Visual* visual = attributes.visual;
    if (visual == nullptr || attributes.depth != 24 || visual->red_mask != 0xFF0000 ||
        visual->green_mask != 0x00FF00 || visual->blue_mask != 0x0000FF ||
        bitsPerPixelOf(display, 24) != 32) {
        return nullptr;
    }
    return std::make_unique<X11ImagePresenter>(display, xwindow, attributes.visual, 24, 32);
}

std::unique_ptr<Presenter> createX11ImagePresenter(SDL_Window* window, std::string& error) {
    Display* display = nullptr;
    unsigned long xwindow = 0;
    if (!x11WindowOf(window, display, xwindow)) {
        error = "it is no X11 window";
        return nullptr;
    }
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, xwindow, &attributes) || attributes.visual == nullptr) {
        error = "cannot read the X window's visual";
        return nullptr;
    }
    Visual* visual = attributes.visual;
    const int depth = attributes.depth;
    const int bits = bitsPerPixelOf(display, depth);
    // SDL gives a direct-colour window a linear colour map, so both classes take the
    // channels as they are.
    if ((visual->c_class != TrueColor && visual->c_class != DirectColor) || visual->red_mask == 0 ||
        visual->green_mask == 0 || visual->blue_mask == 0 ||
        (bits != 8 && bits != 16 && bits != 32)) {
        error = "the X window's visual (class " + std::to_string(visual->c_class) + ", depth " +
                std::to_string(depth) + ", " + std::to_string(bits) +
                " bits a pixel) has no plain red, green and blue masks";
        return nullptr;
    }
    return std::make_unique<X11ImagePresenter>(display, xwindow, visual, depth, bits);
}

} // namespace backend
