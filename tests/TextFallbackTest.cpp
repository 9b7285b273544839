// Runs the game's font lacks: which stretches go to the text fallback, what stays with the embedded
// font, boxes counted when neither can draw, and the shaping fallback's fonts, order and pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/fonts/ShapedTextFallback.h"
#include "platform/render/Render.h"
#include "platform/render/TextFallback.h"

namespace {

// Records what it is asked; 10 px per byte at any em, refuses runs containing `refuse`.
class RecordingFallback : public gfx::TextFallback {
  public:
    // A set keeps each distinct run once, so the tests compare what was asked, not how often or in
    // what order.
    std::set<std::string> asked;
    std::string refuse = "\xFF"; // never in valid UTF-8
    float measure(std::string_view utf8, float) override {
        asked.insert(std::string(utf8));
        // A width of 0 is how a fallback declines a run; the run is then tried in smaller pieces
        // or counted as boxes.
        return utf8.find(refuse) != std::string_view::npos ? 0.f : 10.f * float(utf8.size());
    }
    bool render(std::string_view utf8, float, gfx::RGBA color, gfx::RunImage& out) override {
        out = {};
        // The image is 2 px per byte wide, whatever measure reports: the 4 bytes of 🦄 measure 40
        // px but render as a block 8 px wide and 10 high.
        out.width = int(utf8.size()) * 2;
        out.height = 10;
        out.baseline = 8;
        out.rgba.assign(std::size_t(out.width) * 10 * 4, 0);
        for (std::size_t i = 0; i < out.rgba.size(); i += 4)
            out.rgba[i] = color.r, out.rgba[i + 1] = color.g, out.rgba[i + 2] = color.b,
            out.rgba[i + 3] = 255;
        return true;
    }
};

gfx::TextStyle style() {
    gfx::TextStyle s;
    s.size = 48;
    s.color = {20, 20, 40, 255};
    s.wrap = false;
    return s;
}

// Each call fills a fresh buffer of one fixed size, so two results can be compared pixel by pixel;
// an empty text gives the bare background.
gfx::Framebuffer drawn(const std::string& text) {
    gfx::Framebuffer fb;
    fb.resize(900, 80);
    gfx::clear(fb, fb.bounds(), {245, 240, 255, 255});
    gfx::drawText(fb, fb.bounds(), 0, 0, 900, 80, text, style());
    return fb;
}

} // namespace

TEST(TextFallbackTest, StretchesTheFontLacksGoToTheFallback) {
    struct Case {
        const char* label;
        std::string text;
        std::set<std::string> runs;
    };
    // An empty set means the fallback must not be asked at all. Runs are compared as exact bytes,
    // so a split in the wrong place, or a blank left at an end, fails the row.
    const std::vector<Case> cases = {
        {"French only", "Zoé, Œdipe « cœur » l’été", {}},
        {"decomposed accent composes", "Zoe\xCC\x81", {}},
        {"emoji after a name", "Zoé 🦄", {"🦄"}},
        {"ZWJ family is one run", "👨‍👩‍👧", {"👨‍👩‍👧"}},
        {"two flags together", "🇫🇷🇧🇪", {"🇫🇷🇧🇪"}},
        {"keycap takes its digit", "1\xEF\xB8\x8F\xE2\x83\xA3", {"1\xEF\xB8\x8F\xE2\x83\xA3"}},
        {"mark the font cannot compose takes its base", "Zo\xC3\xA9\xCC\x81", {"\xC3\xA9\xCC\x81"}},
        {"right-to-left keeps its number", "محمد : 2", {"محمد : 2"}},
        {"right-to-left stops at Latin, blanks left out", "1. محمد Léa", {"محمد"}},
        {"scripts split at spaces", "李雷 สมชาย", {"李雷", "สมชาย"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RecordingFallback fake;
        // The fake is declared before the scope that installs it, so it is destroyed later and
        // outlives its installation.
        gfx::ScopedTextFallback installed(&fake);
        const gfx::TextFit fit = gfx::measureText(c.text, 2000, 100, style());
        EXPECT_EQ(fake.asked, c.runs);
        EXPECT_EQ(fit.nodraw, 0);
    }
}

TEST(TextFallbackTest, WhatNothingCanDrawIsCountedAsBoxes) {
    {
        SCOPED_TRACE("no fallback: one box per emoji sequence, as before");
        EXPECT_EQ(gfx::measureText("Léa 🦄", 2000, 100, style()).nodraw, 1);
        // Two ideographs and one family make 3: the joined sequence counts once and the space does
        // not count.
        EXPECT_EQ(gfx::measureText("李雷 👨‍👩‍👧", 2000, 100, style()).nodraw, 3);
        EXPECT_EQ(gfx::measureText("Léa", 2000, 100, style()).nodraw, 0);
    }
    {
        SCOPED_TRACE("a refused run is retried cluster by cluster");
        RecordingFallback fake;
        // The whole run measures 0 because it contains this character; asked alone, its neighbours
        // get a width, which leaves one box.
        fake.refuse = "한";
        gfx::ScopedTextFallback installed(&fake);
        EXPECT_EQ(gfx::measureText("李한雷", 2000, 100, style()).nodraw, 1);
        EXPECT_TRUE(fake.asked.count("李"));
        EXPECT_TRUE(fake.asked.count("雷"));
    }
}

TEST(TextFallbackTest, MeasuringAndDrawingAgreeAndTheRunIsDrawnInItsColour) {
    RecordingFallback fake;
    gfx::ScopedTextFallback installed(&fake);
    gfx::Framebuffer fb = drawn("");
    const gfx::TextFit fit = gfx::measureText("A🦄", 900, 80, style());
    EXPECT_EQ(gfx::drawText(fb, fb.bounds(), 0, 0, 900, 80, "A🦄", style()).width, fit.width);
    int runPixels = 0;
    // Counts exact matches of the style's colour. The letter A may add some, hence a lower bound:
    // 4 bytes by 2 px by 10 rows gives 80.
    for (std::size_t i = 0; i < fb.pixels.size(); i += 4)
        runPixels += fb.pixels[i] == 20 && fb.pixels[i + 1] == 20 && fb.pixels[i + 2] == 40;
    EXPECT_GE(runPixels, 8 * 10); // the fake's solid block, 2 px a byte
}

// The embedded font still draws every French text: installing the fallback changes no pixel.
TEST(TextFallbackTest, FrenchScreensLookExactlyAsWithoutIt) {
    const std::string french = "Règles du jeu : « Citez 4 » – l’été, Œdipe, ÀÉÈ ? 12 !";
    // Drawn while this test has no fallback installed, so it has to come before the scope below.
    const gfx::Framebuffer before = drawn(french);
    fonts::ShapedTextFallback shaped(std::make_unique<fonts::PinnedFonts>());
    gfx::ScopedTextFallback installed(&shaped);
    EXPECT_TRUE(drawn(french).pixels == before.pixels);
}

TEST(TextFallbackTest, PinnedFontsDrawEveryScriptInReadingOrder) {
    fonts::ShapedTextFallback shaped(std::make_unique<fonts::PinnedFonts>());
    gfx::ScopedTextFallback installed(&shaped);
    const std::vector<std::string> names = {
        "🦄",  "👨‍👩‍👧‍👦", "🇫🇷", "محمد", "יעל", "李雷", "さくら", "한국", "अर्जुन",
        "สมชาย", "Zo\xC3\xA9\xCC\x81\xCC\xA7"};
    for (const std::string& n : names) {
        SCOPED_TRACE(n);
        EXPECT_EQ(gfx::measureText(n, 2000, 100, style()).nodraw, 0);
        // Drawn, and not as the boxes the game's font has for it.
        const gfx::Framebuffer withFallback = drawn(n);
        gfx::Framebuffer boxes;
        {
            // Hides the outer fallback for this block only; the next name needs it back to reach
            // zero boxes.
            gfx::ScopedTextFallback none(nullptr);
            boxes = drawn(n);
        }
        EXPECT_FALSE(withFallback.pixels == boxes.pixels);
        EXPECT_FALSE(withFallback.pixels == drawn("").pixels);
    }
    // « محمد : 2 »: the number is drawn to the left, where an Arabic reader ends.
    const std::vector<unsigned> order = shaped.visualOrder("محمد : 2");
    ASSERT_FALSE(order.empty());
    // Indexes count characters, not bytes: four letters, a space, the colon and a space put the
    // digit at 7. The first letter, 0, comes last because it is drawn rightmost.
    EXPECT_EQ(order.front(), 7u);
    EXPECT_EQ(order.back(), 0u);
    // A ZWJ family is one glyph of the emoji font.
    EXPECT_EQ(shaped.visualOrder("👨‍👩‍👧‍👦").size(), 1u);
}

TEST(TextFallbackTest, HostileRunsNeverCrash) {
    fonts::ShapedTextFallback shaped(std::make_unique<fonts::PinnedFonts>());
    gfx::ScopedTextFallback installed(&shaped);
    // In turn: two-byte lead bytes with no continuation, joiners with nothing to join, marks
    // stacked on an emoji, a direction override around an Arabic letter, the highest code point,
    // and nothing.
    const std::vector<std::string> runs = {std::string(300, '\xCC'), "\xE2\x80\x8D\xE2\x80\x8D",
                                           "🦄\xCC\x81\xCC\x81",   "\xE2\x80\xAE\xD9\x85\xE2\x80\xAC(",
                                           "\xF4\x8F\xBF\xBF",       ""};
    for (const std::string& r : runs) {
        // The returned values are dropped; this part passes by reaching the end of the loop.
        gfx::RunImage img;
        (void)shaped.measure(r, 40);
        (void)shaped.render(r, 40, {0, 0, 0, 255}, img);
        (void)drawn(r);
    }
    gfx::RunImage img;
    // Sizes that are zero, huge or negative are declined like a run that cannot be drawn, with
    // width 0 or false.
    EXPECT_EQ(shaped.measure("🦄", 0), 0.f);
    EXPECT_EQ(shaped.measure("🦄", 1e9f), 0.f);
    EXPECT_FALSE(shaped.render("🦄", -3, {0, 0, 0, 255}, img));
}
