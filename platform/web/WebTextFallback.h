// Text fallback of the phone build: the browser draws what the game's font lacks (Canvas 2D fillText
// with the page's system fonts, which shape every script, order right-to-left text and draw colour
// emoji), and the pixels are copied into the framebuffer. Limits: the look of those runs is the
// phone's own fonts, so it differs from one phone to the next.
#pragma once
#include "platform/render/TextFallback.h"

namespace web {

class CanvasTextFallback : public gfx::TextFallback {
  public:
    float measure(std::string_view utf8, float em) override;
    bool render(std::string_view utf8, float em, gfx::RGBA color, gfx::RunImage& out) override;
};

} // namespace web
