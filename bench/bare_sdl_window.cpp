// The floor for the desktop start-up figure: an SDL window with the same flags and renderer as the
// game's, one cleared frame presented, and the time since launch printed the same way.
// Built by bench/desktop_start.sh (no CMake target: it needs nothing of the game).
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int, char**) {
    double launched =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    if (const char* at = std::getenv("BRINDEL_LAUNCHED_AT")) launched = std::strtod(at, nullptr);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* w = SDL_CreateWindow("Bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 1200,
                                     SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_PRESENTVSYNC) : nullptr;
    if (!r) return 1;
    SDL_SetRenderDrawColor(r, 245, 240, 255, 255);
    SDL_RenderClear(r);
    SDL_RenderPresent(r);
    double ms = (std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() -
                 launched) *
                1000;
    std::printf("first frame: %.3f ms\n", ms);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}
