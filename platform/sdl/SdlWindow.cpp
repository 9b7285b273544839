// Window and present: a resizable, HiDPI-aware window showing the engine's framebuffer through a
// streaming texture; only the rectangle the engine redrew is uploaded. Where the GL driver itself
// draws on the CPU (llvmpipe and the like: virtual machines, remote and headless X servers), a GL
// present would copy the whole window through the driver's worker threads and round trips to the X
// server only to reach the same place as SDL's own window surface: there the redrawn rectangle is
// converted into the window surface and only it is sent.
// Limits: the texture always matches the drawable size (no letterboxing, no scaling); the window
// surface has no vsync (the frame loop paces itself).
#include <algorithm>
#include <cstring>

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
    // A renderer asked for by name (SDL_RENDER_DRIVER) is used as it is.
    std::string cpu = SDL_GetHint(SDL_HINT_RENDER_DRIVER) ? std::string() : drawsOnTheCpu();
    if (!cpu.empty()) useWindowSurface(cpu);
    refreshSize();
    return true;
}

std::string Window::drawsOnTheCpu() const {
    if (rendererName_ == "software") return "no GPU renderer";
    if (rendererName_.rfind("opengl", 0) != 0 || !SDL_GL_GetCurrentContext()) return {};
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned kRenderer = 0x1F01; // GL_RENDERER
    const char* name = getString ? reinterpret_cast<const char*>(getString(kRenderer)) : nullptr;
    if (!name) return {};
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
        if (std::strstr(name, soft)) return std::string("GL is ") + name + ", on the CPU";
    return {};
}

void Window::useWindowSurface(const std::string& why) {
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    // SDL would otherwise back the surface with a GL texture again.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_GetWindowSurface(window_)) {
        rendererName_ = "window surface (" + why + ")";
        return;
    }
    // No surface to be had: back to the GL renderer after all.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
}

void Window::close() {
    surface_ = nullptr;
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
    if (!renderer_) return presentToSurface(fb, changed);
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

bool Window::presentToSurface(const gfx::Framebuffer& fb, const gfx::IRect& changed) {
    // SDL makes a new surface after a resize; one it has not shown yet gets the whole frame.
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (!s) return false;
    gfx::IRect area = gfx::intersect(changed, fb.bounds());
    if (s != surface_ || s->w != surfaceW_ || s->h != surfaceH_) area = fb.bounds();
    area = gfx::intersect(area, gfx::IRect{0, 0, s->w, s->h});
    if (area.empty()) return false;
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
    const int pitch = fb.width * 4;
    const uint8_t* from = fb.pixels.data() + size_t(area.y) * size_t(pitch) + size_t(area.x) * 4;
    uint8_t* to = static_cast<uint8_t*>(s->pixels) + size_t(area.y) * size_t(s->pitch) +
                  size_t(area.x) * size_t(s->format->BytesPerPixel);
    const int converted = SDL_ConvertPixels(area.w, area.h, SDL_PIXELFORMAT_RGBA32, from, pitch,
                                            s->format->format, to, s->pitch);
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    SDL_Rect r{area.x, area.y, area.w, area.h};
    if (converted != 0 || SDL_UpdateWindowSurfaceRects(window_, &r, 1) != 0) return false;
    surface_ = s;
    surfaceW_ = s->w;
    surfaceH_ = s->h;
    return true;
}

void Window::dropTexture() {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    surface_ = nullptr;
}

void Window::represent() {
    if (!renderer_) {
        // The surface keeps the last frame; a new one (after a resize) waits for the next present.
        if (surface_ && SDL_GetWindowSurface(window_) == surface_) SDL_UpdateWindowSurface(window_);
        return;
    }
    if (!texture_) return;
    // The back buffer is undefined after a present, so the whole texture is copied every time.
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

} // namespace sdl
