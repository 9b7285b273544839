// The window's icon: the phone build's 192 px icon, embedded in the program and decoded with stb_image.
// Limits: where the window manager shows no icons (or decoding fails) the window simply has none.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>

#include "platform/sdl/SdlBackend.h"

namespace brindel::assets {
extern const unsigned char windowIcon[];
extern const std::size_t windowIconSize;
} // namespace brindel::assets

namespace sdl {

bool setWindowIcon(SDL_Window* window) {
    int w = 0, h = 0, channels = 0;
    stbi_uc* rgba = stbi_load_from_memory(brindel::assets::windowIcon, int(brindel::assets::windowIconSize),
                                          &w, &h, &channels, 4);
    if (!rgba) return false;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(rgba, w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    if (icon) {
        SDL_SetWindowIcon(window, icon); // SDL copies the pixels
        SDL_FreeSurface(icon);
    }
    stbi_image_free(rgba);
    return icon != nullptr;
}

} // namespace sdl
