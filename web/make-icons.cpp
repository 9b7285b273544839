// Draws the phone build's icons with the game's own renderer (run by web/make-icons.sh): a rounded
// square in the accent colour with a big "B" in the game's font, encoded by gfx::encodePng.
//   icon-48.png                   the same, for the tab (all a first visit fetches of the icons)
//   icon-192.png, icon-512.png    rounded square on the page's background ("any" icons)
//   icon-maskable-512.png          full bleed, the letter inside the central safe circle (Android masks)
//   apple-touch-icon.png (180)     full bleed: iOS rounds the corners itself
#include <cstdio>
#include <string>
#include <vector>

#include "platform/render/Render.h"

namespace {

const gfx::RGBA kAccent{107, 69, 217, 255};
const gfx::RGBA kAccentDeep{74, 44, 168, 255};
const gfx::RGBA kBackground{245, 240, 255, 255};
const gfx::RGBA kPaper{255, 255, 255, 255};
const gfx::RGBA kStar{250, 176, 33, 255};

// `inner` is the fraction of the side the artwork takes (1: full bleed).
bool drawIcon(const std::string& path, int side, float inner, bool rounded) {
    gfx::Framebuffer fb;
    fb.resize(side, side);
    const gfx::IRect all = fb.bounds();
    const float s = float(side);
    gfx::clear(fb, all, rounded ? kBackground : kAccent);
    const float box = s * inner, at = (s - box) / 2;
    if (rounded) gfx::fillRoundRect(fb, all, at, at, box, box, box * 0.22f, kAccent);

    gfx::TextStyle letter;
    letter.size = box * 0.78f;
    letter.halign = gfx::HAlign::Center;
    letter.valign = gfx::VAlign::Middle;
    letter.wrap = false;
    letter.minSize = letter.size;
    // A deeper shadow under the white letter gives it some weight at small sizes.
    letter.color = kAccentDeep;
    gfx::drawText(fb, all, at + box * 0.035f, at + box * 0.045f, box, box, "B", letter);
    letter.color = kPaper;
    gfx::drawText(fb, all, at, at, box, box, "B", letter);
    gfx::drawIcon(fb, all, at + box * 0.66f, at + box * 0.1f, box * 0.24f, box * 0.24f, gfx::Icon::Star,
                  kStar);

    std::vector<uint8_t> png;
    if (!gfx::encodePng(gfx::toRgb(fb).data(), side, side, png)) return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-icons OUTPUT_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    struct Icon {
        const char* name;
        int side;
        float inner;
        bool rounded;
    };
    const Icon icons[] = {{"icon-48.png", 48, 0.92f, true},
                          {"icon-192.png", 192, 0.92f, true},
                          {"icon-512.png", 512, 0.92f, true},
                          {"icon-maskable-512.png", 512, 0.62f, false},
                          {"apple-touch-icon.png", 180, 0.86f, false}};
    for (const Icon& i : icons) {
        if (!drawIcon(dir + "/" + i.name, i.side, i.inner, i.rounded)) {
            std::fprintf(stderr, "make-icons: cannot write %s/%s\n", dir.c_str(), i.name);
            return 1;
        }
        std::printf("%s/%s\n", dir.c_str(), i.name);
    }
    return 0;
}
