// Text fallback of the desktop and headless back ends: FriBidi orders a run as on a left-to-right line,
// HarfBuzz shapes it, FreeType draws its glyphs (colour emoji scaled from their bitmap strike).
// Fonts are loaded on first use, so a game whose names are all Latin never opens one.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/fonts/FontSource.h"
#include "platform/render/TextFallback.h"

namespace fonts {

class ShapedTextFallback : public gfx::TextFallback {
  public:
    explicit ShapedTextFallback(std::unique_ptr<FontSource> source);
    ~ShapedTextFallback() override;
    ShapedTextFallback(const ShapedTextFallback&) = delete;
    ShapedTextFallback& operator=(const ShapedTextFallback&) = delete;

    float measure(std::string_view utf8, float em) override;
    bool render(std::string_view utf8, float em, gfx::RGBA color, gfx::RunImage& out) override;
    // Code point index (in the run) of each glyph, left to right as drawn; empty when it cannot draw.
    std::vector<unsigned> visualOrder(std::string_view utf8);

  private:
    struct Face;
    struct Placed {
        Face* face = nullptr;
        unsigned glyph = 0;
        float x = 0, y = 0; // pen position of the glyph, pixels, y up
        unsigned cluster = 0;
    };
    bool layout(std::string_view utf8, float em, std::vector<Placed>& glyphs, float& advance);
    Face* faceFor(char32_t cp, bool emoji);
    Face* load(const std::string& path);
    void setSize(Face& face, float em);

    std::unique_ptr<FontSource> source_;
    void* library_ = nullptr; // FT_Library
    std::vector<std::unique_ptr<Face>> faces_;
    std::unordered_map<std::string, Face*> byPath_;
    std::unordered_map<uint64_t, Face*> byChar_;
};

} // namespace fonts
