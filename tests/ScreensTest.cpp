// Each screen loads by name and runs quietly; the title screen's links and quitting reach the platform.
#include <gtest/gtest.h>

#include "Scripts/TurnManager.h"
#include "scenes/Settings.h"
#include "tests/support/Harness.h"

using testing_support::Game;

TEST(ScreensTest, EachScreenLoadsAndRunsTwoFramesWithoutALogLine) {
    for (const char* name : {"Title", "Modes", "Play"}) {
        SCOPED_TRACE(name);
        Game g("smoke");
        runner::setSharedState({"A", "B"}, {});
        g.engine().loadScreen(name);
        g.backend().frame();
        g.backend().frame();
        EXPECT_EQ(g.engine().screenName(), name);
        for (auto& line : g.log()) {
            // Menus say nothing; the play screen says only its game lines, never a warning.
            bool warning = line.rfind("unsupported", 0) == 0 || line.rfind("unknown", 0) == 0 ||
                           line.find("not loaded") != std::string::npos ||
                           line.find("could not") != std::string::npos;
            EXPECT_TRUE(std::string(name) == "Play" && !warning) << line;
        }
    }
}

TEST(ScreensTest, LinksOpenTheirAddressesAndQuitterQuits) {
    Game g("links");
    g.title();
    g.script("tap Twitter\ntap Discord\ntap RateApp\ntap Vexilo\ntap Zapparo\ntap Quitter");
    std::vector<std::string> want = {"screen Title",
                                     "open " + settings::twitterUrl(),
                                     "open " + settings::discordUrl(),
                                     "open " + settings::storeUrl(),
                                     "open " + settings::vexiloUrl(),
                                     "open " + settings::zapparoUrl(),
                                     "quit"};
    EXPECT_EQ(g.backend().effects(), want);
}

// On a small phone (360 CSS px wide: one CSS px is 3 design units) every control a finger aims at is
// at least 48 CSS px both ways.
TEST(ScreensTest, TapTargetsAreAtLeast48CssPixelsOnASmallPhone) {
    const float minSide = 48 * 1080.f / 360;
    auto check = [&](Game& g, const std::string& state) {
        std::function<void(ui::Element&)> walk = [&](ui::Element& e) {
            if (!e.isShown()) return;
            if (dynamic_cast<ui::Button*>(&e) || dynamic_cast<ui::TextField*>(&e)) {
                ui::Rect r = e.rect();
                EXPECT_GE(std::min(r.w, r.h), minSide - 0.5f) << state << ": " << e.name();
            }
            for (auto& c : e.children())
                walk(*c);
        };
        walk(g.engine().scene()->root());
    };
    Game g("targets", 1, 1080, 2340);
    g.title();
    g.script("tap playerInput\ntype Alice\nkey return\ntap playerInput\ntype Bob\nkey return");
    check(g, "title");
    g.script("tap DisplayRules");
    check(g, "rules");
    g.script("tap rulesPanel\ntap GoToMode");
    check(g, "packs");
    g.script("tap GoToPlay\nframes 2");
    check(g, "first panel");
    g.script("tap CloseFirstPanel");
    check(g, "play");
    g.object<TurnManager>("TurnManager")->EndGame();
    g.object<TurnManager>("TurnManager")->ToggleAskToRate();
    g.script("frames 30");
    check(g, "end with the rating prompt");
}
