// Tests of the canvas redraw: leaving out what an opaque element covers never changes a pixel, in full
// redraws and in partial ones, on the real screens at a whole and a fractional scale.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Widgets.h"
#include "tests/support/Harness.h"

namespace {

using testing_support::Game;

struct State {
    const char* name;
    std::function<void(Game&)> reach;
};

void toEnd(Game& g) {
    g.script("tap CloseFirstPanel");
    for (int turn = 0; turn < 100 && !g.shown("endPanel"); ++turn)
        g.script("frames 24\ntap hiddenPanel\ntap Valide"); // a verdict counts after 0.4 s on screen
    ASSERT_TRUE(g.shown("endPanel"));
    g.script("frames 30");
}

const std::vector<State> kStates = {
    {"rules panel",
     [](Game& g) {
         g.title();
         g.script("tap playerInput\ntype Léa\nkey return\ntap DisplayRules\nframes 30");
     }},
    {"play, first panel",
     [](Game& g) {
         g.play({"Léa", "Zoé"}, {"Tout doux"});
     }},
    {"play, countdown",
     [](Game& g) {
         g.play({"Léa", "Zoé"}, {"Tout doux"});
         g.script("tap CloseFirstPanel\ntap hiddenPanel\nframes 40");
     }},
    {"end panel",
     [](Game& g) {
         g.play({"Léa", "Zoé", "Jean-Christophe"}, {"Tout doux"});
         toEnd(g);
     }},
    // The prompt comes at the end of every second game: a shade over the end panel, a card over it.
    {"end panel, rating prompt",
     [](Game& g) {
         g.play({"Léa", "Zoé", "Jean-Christophe"}, {"Tout doux"});
         toEnd(g);
         g.script("tap PlayAgain");
         toEnd(g);
         g.script("shown askToRate");
     }},
};

// Everything drawn, back to front: the reference picture.
std::vector<uint8_t> fullRedraw(Game& g, bool occlusion) {
    ui::Canvas& c = g.engine().scene()->canvas();
    c.setOcclusion(occlusion);
    c.markAllDirty();
    c.draw(g.engine().framebuffer());
    c.setOcclusion(true);
    return g.engine().framebuffer().pixels;
}

class CanvasTest : public testing::TestWithParam<std::pair<int, int>> {};

TEST_P(CanvasTest, LeavingOutCoveredElementsKeepsEveryPixel) {
    const auto [w, h] = GetParam();
    testing_support::LinkAddresses links; // the rating prompt and the links need addresses
    int skippedSomewhere = 0;
    for (const State& s : kStates) {
        SCOPED_TRACE(s.name);
        Game g("canvas", 3, w, h);
        s.reach(g);
        ui::Canvas& c = g.engine().scene()->canvas();
        gfx::Framebuffer& fb = g.engine().framebuffer();
        const std::vector<uint8_t> want = fullRedraw(g, false);
        {
            const std::vector<uint8_t> got = fullRedraw(g, true);
            int bad = 0;
            for (std::size_t i = 0; i < got.size(); ++i)
                if (got[i] != want[i] && bad++ < 5)
                    ADD_FAILURE() << "pixel " << (i / 4) % w << "," << (i / 4) / w << " channel " << i % 4
                                  << ": " << int(got[i]) << " instead of " << int(want[i]);
            ASSERT_EQ(bad, 0) << "full redraw";
        }
        skippedSomewhere += c.skippedLastDraw();

        // Partial redraws of tiles of the screen, the pixels inside scrambled first.
        const float tw = c.designRect().w / 5, th = c.designRect().h / 9;
        for (int ty = 0; ty < 9; ++ty)
            for (int tx = 0; tx < 5; ++tx) {
                const ui::Rect r{tx * tw + 7, ty * th + 11, tw * 0.6f, th * 0.45f};
                const float k = c.scale();
                const gfx::IRect px = gfx::intersect(
                    {int(r.x * k) + 1, int(r.y * k) + 1, int(r.w * k) - 2, int(r.h * k) - 2}, fb.bounds());
                for (int y = px.y; y < px.y + px.h; ++y)
                    for (int x = px.x; x < px.x + px.w; ++x)
                        fb.pixels[(std::size_t(y) * fb.width + x) * 4 + (x + y) % 3] ^= 0x5A;
                c.markDirty(r);
                c.draw(fb);
                skippedSomewhere += c.skippedLastDraw();
                ASSERT_EQ(fb.pixels, want) << "tile " << tx << "," << ty;
            }
    }
    EXPECT_GT(skippedSomewhere, 0) << "no redraw left anything out: the covered path went untested";
}

// Shades over a part of one colour are worked into that colour; what draws more than a plain fill over
// the whole part (an outline, an icon, text, a rounded corner, a part of the screen only) is drawn as
// it is. Each tree, an opaque card under a shade, then one such element and a glass over all, gives the
// pixels of everything drawn back to front.
TEST(CanvasShadeTest, ShadesWorkedIntoOneColourKeepEveryPixel) {
    using ui::Element, ui::Image, ui::Label, ui::Placement;
    const ui::Color shade{0.1f, 0.05f, 0.2f, 0.55f}, glass{1, 1, 1, 0.3f}, ink{0.2f, 0.6f, 0.3f, 1};
    auto plain = [&](const ui::Color& c, Placement p = Placement::fill()) {
        auto e = std::make_shared<Element>("plain");
        e->setPlacement(p), e->setColor(c);
        return e;
    };
    const std::pair<const char*, std::function<ui::ElementPtr()>> between[] = {
        {"a tinted image",
         [&] {
             auto e = std::make_shared<Image>("tinted");
             e->setPlacement(Placement::fill()), e->setColor(glass), e->setTint({1, 0.5f, 0.5f, 0.8f});
             return e;
         }},
        {"a button",
         [&] {
             auto e = std::make_shared<ui::Button>("button");
             e->setPlacement(Placement::fill()), e->setColor(glass);
             return e;
         }},
        {"a button's icon",
         [&] {
             auto e = std::make_shared<ui::Button>("button");
             e->setPlacement(Placement::fill()), e->setColor(glass),
                 e->setIcon(gfx::Icon::Play, {1, 1, 1, 1});
             return e;
         }},
        {"an outline",
         [&] {
             auto e = plain(glass);
             e->setOutline({0, 0, 0, 1}, 6);
             return e;
         }},
        {"an icon",
         [&] {
             auto e = std::make_shared<Image>("icon");
             e->setPlacement(Placement::fill()), e->setColor(glass),
                 e->setIcon(gfx::Icon::Star, {1, 1, 1, 1});
             return e;
         }},
        {"text",
         [&] {
             auto e = std::make_shared<Label>("label");
             e->setPlacement(Placement::fill()), e->setColor(glass), e->setText("Brindel");
             return e;
         }},
        {"a rich label's lines",
         [&] {
             auto e = std::make_shared<ui::RichLabel>("rich");
             e->setPlacement(Placement::band(900, 400, 60)), e->setText("Maximilien-\nAlexandre et Léa");
             return e;
         }},
        {"rounded corners",
         [&] {
             auto e = plain(glass);
             e->setRadius(60);
             return e;
         }},
        {"small things apart and overlapping",
         [&] {
             // Text narrower than its box, right-aligned on two lines, an icon over it, one far away.
             auto group = std::make_shared<Element>("group");
             group->setPlacement(Placement::fill());
             auto word = std::make_shared<Label>("word");
             word->setPlacement(Placement::band(300, 200, 40)), word->setText("Brindel");
             auto lines = std::make_shared<Label>("lines");
             ui::TextLook right;
             right.halign = gfx::HAlign::Right, right.valign = gfx::VAlign::Top, right.size = 44;
             lines->setPlacement(Placement::band(1500, 300, 30)), lines->setLook(right);
             lines->setText("Cite vite,\nris fort !");
             auto over = std::make_shared<Image>("over");
             over->setPlacement(Placement::fill(450, 330, 450, 1980)), over->setIcon(gfx::Icon::Star, ink);
             auto far = std::make_shared<Image>("far");
             far->setPlacement(Placement::fill(40, 2100, 900, 40)),
                 far->setIcon(gfx::Icon::Play, {1, 1, 1, 1});
             for (auto e : std::initializer_list<ui::ElementPtr>{word, lines, over, far})
                 group->addChild(e);
             return group;
         }},
        {"the top of the screen", [&] { return plain(shade, Placement::band(0, 700)); }},
        {"its left half", [&] { return plain(shade, Placement::fill(0, 0, 540, 0)); }},
    };
    for (const auto& [what, element] : between) {
        SCOPED_TRACE(what);
        ui::Canvas c;
        c.setPixelSize(540, 1200);
        c.root().addChild(plain(ink, Placement::fill(0, 20, 0, 20)));
        c.root().addChild(plain(shade));
        c.root().addChild(element());
        c.root().addChild(plain(glass));
        gfx::Framebuffer all, some;
        c.setOcclusion(false);
        c.draw(all);
        c.setOcclusion(true);
        c.markAllDirty();
        c.draw(some);
        EXPECT_GT(c.skippedLastDraw(), 0);
        EXPECT_TRUE(some.pixels == all.pixels);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, CanvasTest, testing::Values(std::pair{1080, 2400}, std::pair{720, 1280}),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" +
                                    std::to_string(info.param.second);
                         });

} // namespace
