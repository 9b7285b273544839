// The installed text fallback, with the caches that keep a label's redraw from asking it again.
#include "platform/render/TextFallback.h"

#include <cmath>
#include <list>
#include <unordered_map>

#include "platform/render/Blend.h"

namespace gfx {
namespace {

TextFallback* g_fallback = nullptr;
// Bumped on every install, so no cache outlives the fallback that filled it.
unsigned g_generation = 0;

// Widths are asked at one em and scaled: shaping without hinting is linear in the size.
constexpr float kMeasureEm = 128.f;

struct Caches {
    unsigned generation = ~0u;
    std::unordered_map<std::string, float> widths;
    struct Entry {
        std::string key;
        RunImage image;
        bool ok = false;
    };
    std::list<Entry> images; // most recent first
    void reset() {
        generation = g_generation;
        widths.clear();
        images.clear();
    }
};

Caches& caches() {
    static thread_local Caches c;
    if (c.generation != g_generation) c.reset();
    return c;
}

} // namespace

void setTextFallback(TextFallback* fallback) {
    g_fallback = fallback;
    ++g_generation;
}
TextFallback* textFallback() {
    return g_fallback;
}

namespace detail {

unsigned fallbackGeneration() {
    return g_generation;
}

float fallbackWidth(std::string_view utf8, float em) {
    if (!g_fallback || !(em > 0.f)) return 0.f;
    Caches& c = caches();
    auto it = c.widths.find(std::string(utf8));
    if (it == c.widths.end()) {
        if (c.widths.size() > 4096) c.widths.clear();
        it = c.widths.emplace(std::string(utf8), g_fallback->measure(utf8, kMeasureEm)).first;
    }
    return it->second > 0.f ? it->second * em / kMeasureEm : 0.f;
}

bool drawFallbackRun(Framebuffer& fb, const IRect& clip, std::string_view utf8, float em, float penX,
                     int baseline, RGBA color) {
    if (!g_fallback || !(em > 0.f) || color.a == 0) return false;
    Caches& c = caches();
    // Quarter-pixel ems: a label redrawn at the same size hits the cache.
    const float q = std::round(em * 4.f) / 4.f;
    std::string key(utf8);
    key += '\0';
    key += std::to_string(q) + ':' + std::to_string(color.r) + ',' + std::to_string(color.g) + ',' +
           std::to_string(color.b) + ',' + std::to_string(color.a);
    auto it = c.images.begin();
    for (; it != c.images.end(); ++it)
        if (it->key == key) break;
    if (it == c.images.end()) {
        Caches::Entry e;
        e.key = std::move(key);
        e.ok = g_fallback->render(utf8, q, color, e.image);
        c.images.push_front(std::move(e));
        if (c.images.size() > 64) c.images.pop_back();
        it = c.images.begin();
    } else if (it != c.images.begin()) {
        c.images.splice(c.images.begin(), c.images, it);
        it = c.images.begin();
    }
    const RunImage& img = it->image;
    if (!it->ok || img.width <= 0 || img.height <= 0 ||
        img.rgba.size() < std::size_t(img.width) * std::size_t(img.height) * 4)
        return false;
    const IRect box{int(std::lround(penX)) - img.originX, baseline - img.baseline, img.width, img.height};
    const IRect r = intersect(intersect(clip, fb.bounds()), box);
    for (int y = r.y; y < r.y + r.h; ++y) {
        const uint8_t* src =
            img.rgba.data() + (std::size_t(y - box.y) * std::size_t(img.width) + (r.x - box.x)) * 4;
        uint8_t* dst = pixelAt(fb, r.x, y);
        for (int i = 0; i < r.w; ++i, src += 4, dst += 4)
            if (src[3]) blendPixel(dst, RGBA{src[0], src[1], src[2], 255}, src[3]);
    }
    return true;
}

} // namespace detail
} // namespace gfx
