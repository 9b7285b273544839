// A partial redraw leaves the same picture as a full one: after every frame of whole games, played
// through the screens at several sizes, and after each kind of change to a small tree, the frame on
// screen equals everything drawn afresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "tests/support/Harness.h"

using testing_support::Game;

namespace {

struct Watch {
    long frames = 0, checked = 0;
    std::string firstMismatch;
};

// The bounding box of the pixels where two frames differ (empty when they are equal).
gfx::IRect differing(const gfx::Framebuffer& a, const gfx::Framebuffer& b) {
    int x0 = a.width, y0 = a.height, x1 = -1, y1 = -1;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            size_t i = (size_t(y) * size_t(a.width) + size_t(x)) * 4;
            if (std::equal(&a.pixels[i], &a.pixels[i] + 4, &b.pixels[i])) continue;
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    return x1 < 0 ? gfx::IRect{} : gfx::IRect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// Everything drawn afresh, back to front, nothing left out for being covered.
void fullRedraw(ui::Canvas& canvas, gfx::Framebuffer& into) {
    canvas.setOcclusion(false);
    canvas.markAllDirty();
    canvas.draw(into);
    canvas.setOcclusion(true);
}

} // namespace

TEST(RedrawTest, EveryFrameOfWholeGamesEqualsAFullRedraw) {
    const std::pair<int, int> sizes[] = {{540, 1200}, {360, 560}, {844, 390}, {1280, 800}};
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Game g("redraw", 7, w, h);
        Watch watch;
        std::string step;
        gfx::Framebuffer full;
        g.backend().afterFrame = [&] {
            ++watch.frames;
            eng::Scene* scene = g.engine().scene();
            // Changes made after the picture (deferred steps) are drawn next frame; compare then.
            if (!scene || scene->canvas().dirty() || !watch.firstMismatch.empty()) return;
            ++watch.checked;
            fullRedraw(scene->canvas(), full);
            const gfx::Framebuffer& shown = g.engine().framebuffer();
            if (shown.pixels == full.pixels) return;
            gfx::IRect d = differing(shown, full);
            watch.firstMismatch = "after \"" + step + "\" on " + g.engine().screenName() + ": pixels " +
                                  std::to_string(d.x) + "," + std::to_string(d.y) + " " +
                                  std::to_string(d.w) + "x" + std::to_string(d.h) + " differ";
        };
        auto run = [&](const std::string& lines) {
            std::istringstream in(lines);
            for (std::string line; std::getline(in, line);) {
                step = line;
                g.script(line);
            }
        };
        g.title();
        // The roster: typed, Return, scrolled where it is too tall, a row deleted; the rules and the settings
        // open and closed.
        run("tap playerInput\ntype Ann\nkey return\ntype Bob\nkey return\ntype Chloé\nkey return\n"
            "type Dan\nkey return\ntype Eve\nkey return\ntype Fanny\nkey return\ntype Gus\nkey return\n"
            "key tab\nkey tab\nkey escape\nwheel bigPanel 200\ndrag bigPanel -150\ntap delete_button 2\n"
            "tap DisplayRules\nframes 2\nkey escape\ntap OpenSettings\ntap ToggleSound\ntap CloseSettings\n"
            "tap GoToMode\nscreen Modes\ntap NoLimitSelected\ntap CancelAdult\ntap CultureSelected\n"
            "tap GoToPlay\nscreen Play\ntap CloseFirstPanel");
        // Every turn revealed; one runs out of time, one is taken back, the others judged.
        for (int turn = 0; turn < 40 && !g.shown("endPanel"); ++turn) {
            run("tap hiddenPanel\nframes 5 0.1");
            if (turn == 1) run("frames 20 0.4");
            run(turn % 3 ? "tap Valide" : "tap Echec");
            if (turn == 2) run("frames 5 0.1\ntap UndoLastTurn");
        }
        ASSERT_TRUE(g.shown("endPanel"));
        run("frames 40\ntap PlayAgain\nscreen Play\ntap CloseFirstPanel\ntap hiddenPanel\nframes 5 0.1\n"
            "tap Valide");
        EXPECT_EQ(watch.firstMismatch, "");
        EXPECT_GT(watch.checked, watch.frames / 2);
    }
}

// The same, change by change, on a small tree where children sit outside their parent and a stacked
// container moves its rows.
TEST(RedrawTest, EachChangeRedrawsEverythingItMoves) {
    using ui::Placement;
    struct Case {
        const char* what;
        std::function<void(ui::Element& root, headless::Backend& b)> change;
    } cases[] = {
        {"a card hides with a caption below its edge",
         [](ui::Element& root, headless::Backend&) { root.find("card")->setActive(false); }},
        {"a card moves with its caption",
         [](ui::Element& root, headless::Backend&) {
             root.find("card")->setPlacement(Placement::box(500, 900, 400, 300));
         }},
        {"a card slides with its caption",
         [](ui::Element& root, headless::Backend&) { root.find("card")->setShift(0, 700); }},
        {"a card shows again with its caption",
         [](ui::Element& root, headless::Backend& b) {
             root.find("card")->setActive(false);
             b.engine().scene()->canvas().markAllDirty(); // no trace of the caption left
             b.frame();
             root.find("card")->setActive(true);
         }},
        {"a stacked row hides, the rows after it move up",
         [](ui::Element& root, headless::Backend&) { root.find("row1")->setActive(false); }},
        {"a stacked row grows, the rows after it move down",
         [](ui::Element& root, headless::Backend&) { root.find("row0")->setScale(1, 2, 1); }},
        {"a stacked row gets taller",
         [](ui::Element& root, headless::Backend&) {
             root.find("row1")->setPlacement(Placement::box(0, 0, 300, 400));
         }},
        {"the rows are laid out in a grid",
         [](ui::Element& root, headless::Backend&) {
             root.find("rows")->setLayout(ui::Layout::Grid, 20, 2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        headless::Backend backend{headless::Backend::Options{}};
        eng::Engine& engine = backend.engine();
        engine.setPixelSize(540, 1200);
        engine.registerScreen("Tree", [](eng::Scene& s) {
            auto card = s.widget<ui::Image>(s.root(), "card", Placement::box(100, 200, 400, 300));
            card->setColor({0.2f, 0.5f, 0.3f, 1});
            // Placed under the card's bottom edge, as a caption of a card too short for it.
            auto caption = s.widget<ui::Image>(*card, "caption", Placement{0, 1, 1, 1, 20, 40, -20, 200});
            caption->setColor({0.9f, 0.3f, 0.2f, 1});
            auto rows = s.widget<ui::Element>(s.root(), "rows", Placement::box(600, 100, 400, 300));
            rows->setLayout(ui::Layout::VerticalStack, 20);
            for (int i = 0; i < 4; ++i) // taller than their container: the last rows hang below it
                s.widget<ui::Image>(*rows, "row" + std::to_string(i), Placement::box(0, 0, 300, 200))
                    ->setColor({0.1f * float(i), 0.3f, 0.8f, 1});
        });
        engine.loadScreen("Tree");
        backend.frame();
        c.change(engine.scene()->root(), backend);
        backend.frame();
        gfx::Framebuffer full;
        fullRedraw(engine.scene()->canvas(), full);
        EXPECT_TRUE(differing(engine.framebuffer(), full).empty());
    }
}
