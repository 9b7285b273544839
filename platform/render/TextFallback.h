// Text the embedded font cannot draw (other scripts, emoji) is drawn by a fallback that each back end
// provides: the render layer asks it for the width and the picture of such a run, nothing else.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Render.h"

namespace gfx {

// A run drawn by the fallback: straight-alpha RGBA, baseline `baseline` rows below its top edge; `advance` is
// where the pen goes next, which may differ from the picture's width (side bearings).
struct RunImage {
    int width = 0, height = 0, baseline = 0;
    int originX = 0; // column of the pen inside the picture (glyphs may start left of it)
    float advance = 0;
    std::vector<uint8_t> rgba;
};

class TextFallback {
  public:
    virtual ~TextFallback() = default;
    // Advance in pixels of the run at an em of `em` pixels, in visual order, with bidi applied as for a
    // left-to-right line; <= 0 when it cannot draw the run.
    virtual float measure(std::string_view utf8, float em) = 0;
    // The run at `em` pixels in `color` (colour glyphs keep their own colours); false when it cannot.
    virtual bool render(std::string_view utf8, float em, RGBA color, RunImage& out) = 0;
};

// One fallback for the whole process, installed by the back end for as long as it runs (the embedded
// fonts are process-wide too). Without one, missing characters draw as the font's box, as before.
void setTextFallback(TextFallback* fallback);
TextFallback* textFallback();

class ScopedTextFallback {
  public:
    explicit ScopedTextFallback(TextFallback* fallback) : previous_(textFallback()) {
        setTextFallback(fallback);
    }
    ~ScopedTextFallback() { setTextFallback(previous_); }
    ScopedTextFallback(const ScopedTextFallback&) = delete;
    ScopedTextFallback& operator=(const ScopedTextFallback&) = delete;

  private:
    TextFallback* previous_;
};

namespace detail {
// Changes with every install, so caches of what the fallback measured can tell theirs are stale.
unsigned fallbackGeneration();
// Cached width of a run at an em of `em` pixels (runs scale linearly); <= 0 when it cannot be drawn.
float fallbackWidth(std::string_view utf8, float em);
// Draws a run with its pen at (penX, baseline); false when nothing could be drawn.
bool drawFallbackRun(Framebuffer& fb, const IRect& clip, std::string_view utf8, float em, float penX,
                     int baseline, RGBA color);
} // namespace detail

} // namespace gfx
