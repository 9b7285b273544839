// Window and present: a resizable, HiDPI-aware window showing the engine's framebuffer through a
// streaming texture; only the rectangle the engine redrew is uploaded.
// Limits: the texture always matches the drawable size (no letterboxing, no scaling).
#include <algorithm>

#include "platform/sdl/SdlBackend.h"

namespace sdl {

// The framebuffer's bytes are r, g, b, a in memory order; RGBA32 names that order on any endianness
// (ABGR8888 on little-endian machines).
static_assert(SDL_PIXELFORMAT_RGBA32 ==
                  (SDL_BYTEORDER == SDL_LIL_ENDIAN ? SDL_PIXELFORMAT_ABGR8888 : SDL_PIXELFORMAT_RGBA8888),
              "RGBA32 must match the framebuffer's byte order");

bool Window::open(int width, int height, std::string& error) {
    window_ = SDL_CreateWindow("Brindel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        error = std::string("window: ") + SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, 240, 320);
    setWindowIcon(window_);
    // Vsync paces animations; where the driver has none, the loop paces itself.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) {
        error = std::string("renderer: ") + SDL_GetError();
        return false;
    }
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.name) rendererName_ = info.name;
    refreshSize();
    return true;
}

void Window::close() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
}

bool Window::refreshSize() {
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (!renderer_ || SDL_GetRendererOutputSize(renderer_, &pw, &ph) != 0) {
#if SDL_VERSION_ATLEAST(2, 26, 0)
        SDL_GetWindowSizeInPixels(window_, &pw, &ph);
#else
        pw = w;
        ph = h;
#endif
    }
    pw = std::max(pw, 1);
    ph = std::max(ph, 1);
    scaleX_ = w > 0 ? float(pw) / float(w) : 1.f;
    scaleY_ = h > 0 ? float(ph) / float(h) : 1.f;
    bool changed = pw != pixelW_ || ph != pixelH_;
    pixelW_ = pw;
    pixelH_ = ph;
    return changed;
}

bool Window::present(const gfx::Framebuffer& fb, const gfx::IRect& changed) {
    if (fb.width <= 0 || fb.height <= 0) return false;
    gfx::IRect area = gfx::intersect(changed, fb.bounds());
    if (!texture_ || textureW_ != fb.width || textureH_ != fb.height) {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, fb.width,
                                     fb.height);
        if (!texture_) return false;
        textureW_ = fb.width;
        textureH_ = fb.height;
        area = fb.bounds(); // a new texture holds nothing yet
    }
    if (area.empty()) return false;
    const int pitch = fb.width * 4;
    const uint8_t* first = fb.pixels.data() + size_t(area.y) * size_t(pitch) + size_t(area.x) * 4;
    SDL_Rect r{area.x, area.y, area.w, area.h};
    if (SDL_UpdateTexture(texture_, &r, first, pitch) != 0) return false;
    represent();
    return true;
}

void Window::dropTexture() {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
}

void Window::represent() {
    if (!texture_) return;
    // The back buffer is undefined after a present, so the whole texture is copied every time.
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

} // namespace sdl
