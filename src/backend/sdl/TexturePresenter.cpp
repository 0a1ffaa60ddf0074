// Presenting through an SDL renderer: a streaming texture of the window's size, updated
// rectangle by rectangle, drawn whole and presented.
#include "backend/sdl/Presenter.h"

#include <SDL.h>

namespace backend {

namespace {

class TexturePresenter final : public Presenter {
  public:
    explicit TexturePresenter(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~TexturePresenter() override {
        if (texture_ != nullptr) SDL_DestroyTexture(texture_);
        SDL_DestroyRenderer(renderer_);
    }
    TexturePresenter(const TexturePresenter&) = delete;
    TexturePresenter& operator=(const TexturePresenter&) = delete;

    std::string resize(int width, int height) override {
        if (texture_ != nullptr) SDL_DestroyTexture(texture_);
        width_ = width;
        height_ = height;
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                     width, height);
        if (texture_ == nullptr) {
            return "cannot make a " + std::to_string(width) + "x" + std::to_string(height) +
                   " texture: " + SDL_GetError();
        }
        return {};
    }

    void present(const uint32_t* pixels, int pitch, std::span<const Rect> rects) override {
        if (texture_ == nullptr) return;
        for (const Rect& r : rects) {
            const SDL_Rect area{r.x, r.y, r.w, r.h};
            SDL_UpdateTexture(texture_, &area, pixels + static_cast<ptrdiff_t>(r.y) * pitch + r.x,
                              pitch * 4);
        }
        // What a renderer's back buffer holds after a present is undefined: the whole
        // texture is drawn every time, but only what changed was uploaded.
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }

    std::string name() const override {
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer_, &info);
        return std::string("SDL renderer ") + (info.name ? info.name : "?");
    }

  private:
    SDL_Renderer* renderer_;
    SDL_Texture* texture_ = nullptr;
    int width_ = 0, height_ = 0;
};

} // namespace

std::unique_ptr<Presenter> createTexturePresenter(SDL_Window* window, std::string& error) {
    // No vsync: a present must not hold up the game's loop; the game presents only
    // when something changed.
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer == nullptr) {
        error = std::string("no SDL renderer for the window: ") + SDL_GetError();
        return nullptr;
    }
    return std::make_unique<TexturePresenter>(renderer);
}

} // namespace backend
