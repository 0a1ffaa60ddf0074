// Presenting on Wayland through shared-memory buffers of our own, attached to SDL's
// surface with the changed rectangles as damage. SDL's own window surface there is drawn
// through its OpenGL renderer, which without a GPU redraws the whole window in software
// on every present; here a present copies only what changed, and the compositor copies
// only the damage.
#include "backend/sdl/wayland/WaylandShmPresenter.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <wayland-client.h>

#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <vector>

namespace backend {

namespace {

// Three buffers: one the compositor shows, one it may still read, one to draw.
constexpr size_t kBuffers = 3;
// Past this many waiting rectangles a buffer is copied whole when next drawn.
constexpr size_t kMostPending = 32;

struct ShmBuffer {
    wl_buffer* buffer = nullptr;
    uint32_t* pixels = nullptr;
    bool busy = false;         // attached, not yet released by the compositor
    bool whole = true;         // to be copied whole when next drawn
    std::vector<Rect> pending; // changes it has not had yet
};

void onRelease(void* data, wl_buffer*) {
    static_cast<ShmBuffer*>(data)->busy = false;
}
const wl_buffer_listener kBufferListener = {onRelease};

void onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        *static_cast<wl_shm**>(data) =
            static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    }
}
void onGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener = {onGlobal, onGlobalRemove};

class WaylandShmPresenter final : public Presenter {
  public:
    WaylandShmPresenter(SDL_Window* window, wl_display* display, wl_surface* surface,
                        wl_event_queue* queue, wl_registry* registry, wl_shm* shm)
        : window_(window), display_(display), surface_(surface), queue_(queue), registry_(registry),
          shm_(shm) {}

    ~WaylandShmPresenter() override {
        dropBuffers();
        wl_shm_destroy(shm_);
        wl_registry_destroy(registry_);
        wl_display_flush(display_);
        wl_event_queue_destroy(queue_);
    }
    WaylandShmPresenter(const WaylandShmPresenter&) = delete;
    WaylandShmPresenter& operator=(const WaylandShmPresenter&) = delete;

    std::string resize(int width, int height) override {
        dropBuffers();
        width_ = width;
        height_ = height;
        const size_t frame = static_cast<size_t>(width) * height * 4;
        size_ = frame * kBuffers;
        const int fd = memfd_create("palumek-frames", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, static_cast<off_t>(size_)) != 0) {
            if (fd >= 0) close(fd);
            return "no shared memory for the window's frames";
        }
        void* memory = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (memory == MAP_FAILED) {
            close(fd);
            return "no shared memory for the window's frames";
        }
        memory_ = memory;
        wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<int32_t>(size_));
        close(fd);
        for (size_t i = 0; i < kBuffers; ++i) {
            ShmBuffer& b = buffers_[i];
            b.buffer = wl_shm_pool_create_buffer(pool, static_cast<int32_t>(i * frame), width,
                                                 height, width * 4, WL_SHM_FORMAT_XRGB8888);
            b.pixels = reinterpret_cast<uint32_t*>(static_cast<char*>(memory_) + i * frame);
            b.busy = false;
            b.whole = true;
            b.pending.clear();
            wl_buffer_add_listener(b.buffer, &kBufferListener, &b);
        }
        wl_shm_pool_destroy(pool); // the buffers keep the memory
        undamaged_.clear();
        damageAll_ = true;
        scale_ = bufferScale(width, height);
        scaleSent_ = false;
        return {};
    }

    void present(const uint32_t* pixels, int pitch, std::span<const Rect> rects) override {
        if (memory_ == nullptr) return;
        // A buffer may be attached only once the window has its role and first
        // configuration, which SDL gives it when it is shown.
        if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN) == 0) {
            for (ShmBuffer& b : buffers_)
                b.whole = true;
            damageAll_ = true;
            return;
        }
        ShmBuffer* target = freeBuffer();
        if (target == nullptr) {
            // Every buffer is still the compositor's: the changes wait for the next present.
            for (ShmBuffer& b : buffers_)
                note(b, rects);
            undamaged_.insert(undamaged_.end(), rects.begin(), rects.end());
            return;
        }
        if (target->whole) {
            copy(*target, pixels, pitch, Rect{0, 0, width_, height_});
        } else {
            for (const Rect& r : target->pending)
                copy(*target, pixels, pitch, r);
            for (const Rect& r : rects)
                copy(*target, pixels, pitch, r);
        }
        target->whole = false;
        target->pending.clear();
        for (ShmBuffer& b : buffers_)
            if (&b != target) note(b, rects);

        target->busy = true;
        const uint32_t version = wl_proxy_get_version(reinterpret_cast<wl_proxy*>(surface_));
        if (!scaleSent_ && version >= WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION) {
            wl_surface_set_buffer_scale(surface_, scale_);
            scaleSent_ = true;
        }
        wl_surface_attach(surface_, target->buffer, 0, 0);
        const bool bufferDamage = version >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION;
        auto damage = [&](const Rect& r) {
            if (bufferDamage)
                wl_surface_damage_buffer(surface_, r.x, r.y, r.w, r.h);
            else
                wl_surface_damage(surface_, r.x, r.y, r.w, r.h);
        };
        if (damageAll_) {
            damage(Rect{0, 0, width_, height_});
        } else {
            for (const Rect& r : undamaged_)
                damage(r);
            for (const Rect& r : rects)
                damage(r);
        }
        damageAll_ = false;
        undamaged_.clear();
        wl_surface_commit(surface_);
        wl_display_flush(display_);
    }

  private:
    // The output's pixels per window point, as SDL tells them for its high-DPI window:
    // 2 on an output at scale 2, where the buffer has twice the window's points each way.
    // 1 where the two do not divide evenly (SDL then scales its surface itself).
    int32_t bufferScale(int width, int height) const {
        int points = 0, pointRows = 0;
        SDL_GetWindowSize(window_, &points, &pointRows);
        if (points <= 0 || pointRows <= 0 || width % points != 0 || height % pointRows != 0 ||
            width / points != height / pointRows) {
            return 1;
        }
        return width / points;
    }

    // A buffer the compositor has let go of; waits for it (bounded) when all are held.
    ShmBuffer* freeBuffer() {
        for (int attempt = 0; attempt < 3; ++attempt) {
            wl_display_dispatch_queue_pending(display_, queue_);
            for (ShmBuffer& b : buffers_)
                if (!b.busy) return &b;
            if (wl_display_roundtrip_queue(display_, queue_) < 0) return nullptr;
        }
        return nullptr;
    }

    static void note(ShmBuffer& b, std::span<const Rect> rects) {
        if (b.whole) return;
        b.pending.insert(b.pending.end(), rects.begin(), rects.end());
        if (b.pending.size() > kMostPending) {
            b.whole = true;
            b.pending.clear();
        }
    }

    void copy(ShmBuffer& b, const uint32_t* pixels, int pitch, const Rect& r) const {
        for (int y = r.y; y < r.bottom(); ++y) {
            std::memcpy(b.pixels + static_cast<ptrdiff_t>(y) * width_ + r.x,
                        pixels + static_cast<ptrdiff_t>(y) * pitch + r.x,
                        static_cast<size_t>(r.w) * 4);
        }
    }

    void dropBuffers() {
        for (ShmBuffer& b : buffers_) {
            if (b.buffer != nullptr) wl_buffer_destroy(b.buffer);
            b = ShmBuffer{};
        }
        if (memory_ != nullptr) munmap(memory_, size_);
        memory_ = nullptr;
    }

    SDL_Window* window_;
    wl_display* display_;
    wl_surface* surface_;
    wl_event_queue* queue_;
    wl_registry* registry_;
    wl_shm* shm_;
    int width_ = 0, height_ = 0;
    void* memory_ = nullptr;
    size_t size_ = 0;
    std::array<ShmBuffer, kBuffers> buffers_;
    std::vector<Rect> undamaged_; // changes of frames that could not be presented
    bool damageAll_ = true;
    int32_t scale_ = 1;      // of the buffers made last
    bool scaleSent_ = false; // to the compositor, with the first of them
};

} // namespace

std::unique_ptr<Presenter> createWaylandShmPresenter(SDL_Window* window, std::string& error) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) ||
        info.subsystem != SDL_SYSWM_WAYLAND) {
        error = "it is no Wayland window";
        return nullptr;
    }
    wl_display* display = info.info.wl.display;
    wl_surface* surface = info.info.wl.surface;
    // Our objects' events go to a queue of our own, dispatched only here, so that SDL's
    // dispatching never sees them.
    wl_event_queue* queue = wl_display_create_queue(display);
    auto* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), queue);
    wl_registry* registry = wl_display_get_registry(wrapped);
    wl_proxy_wrapper_destroy(wrapped);
    wl_shm* shm = nullptr;
    wl_registry_add_listener(registry, &kRegistryListener, &shm);
    if (wl_display_roundtrip_queue(display, queue) < 0 || shm == nullptr) {
        if (shm != nullptr) wl_shm_destroy(shm);
        wl_registry_destroy(registry);
        wl_event_queue_destroy(queue);
        error = "the compositor offers no shared memory (wl_shm)";
        return nullptr;
    }
    return std::make_unique<WaylandShmPresenter>(window, display, surface, queue, registry, shm);
}

} // namespace backend
