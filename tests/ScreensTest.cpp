// Each screen loads by name and runs quietly; the title screen's links and quitting reach the platform.
#include <gtest/gtest.h>

#include "Scripts/TurnManager.h"
#include "platform/services/Services.h"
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
    testing_support::LinkAddresses links; // the rating prompt and the links need addresses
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

// What the platform can do reaches the screens through services: the title screen shows « Quitter » only
// where quitting means something, and the play screen alone keeps the screen awake.
TEST(ScreensTest, QuitterFollowsCanQuitAndOnlyPlayKeepsTheScreenAwake) {
    struct Platform : svc::Application, svc::KeepAwake {
        bool can = true;
        std::vector<bool> asked;
        void quit() override {}
        bool canQuit() const override { return can; }
        svc::Status keepAwake(bool on) override {
            asked.push_back(on);
            return {};
        }
    };
    for (bool can : {true, false}) {
        SCOPED_TRACE(can ? "can quit" : "cannot quit");
        Game g("platform");
        Platform platform;
        platform.can = can;
        svc::Services s = svc::installed();
        s.app = &platform;
        s.keepAwake = &platform;
        svc::ScopedServices scope(s);
        g.title();
        EXPECT_EQ(g.shown("Quitter"), can);
        g.play({"A", "B"});
        g.title();
        EXPECT_EQ(platform.asked, (std::vector<bool>{false, true, false}));
    }
}

// Every control a finger aims at is at least 48 CSS px both ways, and no text is drawn under 14 CSS px
// (17 px of full font height), from a small phone to a desktop window. Headless, one pixel is one CSS px.
TEST(ScreensTest, TapTargetsAndTextsKeepTheirLeastSizeAtEverySize) {
    testing_support::LinkAddresses links; // the rating prompt and the links need addresses
    struct Size {
        int w, h;
    };
    for (Size size : {Size{320, 480}, Size{360, 560}, Size{844, 390}, Size{1366, 768}, Size{1080, 2400}}) {
        const std::string at = std::to_string(size.w) + "x" + std::to_string(size.h) + " ";
        auto check = [&](Game& g, const std::string& state) {
            const float s = g.engine().scene()->canvas().scale();
            std::function<void(ui::Element&)> walk = [&](ui::Element& e) {
                if (!e.isShown()) return;
                ui::Rect r = e.rect();
                if (dynamic_cast<ui::Button*>(&e) || dynamic_cast<ui::TextField*>(&e)) {
                    EXPECT_GE(std::min(r.w, r.h) * s, 48 - 0.01f) << at << state << ": " << e.name();
                }
                if (auto* l = dynamic_cast<ui::Label*>(&e); l && !l->text().empty()) {
                    EXPECT_GE(l->fit().size, 17.2f - 0.01f) << at << state << ": " << e.name();
                }
                for (auto& c : e.children())
                    walk(*c);
            };
            walk(g.engine().scene()->root());
        };
        Game g("targets", 1, size.w, size.h);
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
}

// Only the links whose address is set are shown, in their order, and the row stays centred.
TEST(ScreensTest, OnlyLinksWithAnAddressAreShownAndCentred) {
    struct Case {
        const char* name;
        std::vector<settings::Link> set;
        std::vector<std::string> shown;
    };
    using L = settings::Link;
    const std::vector<Case> cases = {
        {"none", {}, {}},
        {"the store only", {L::Store}, {"RateApp"}},
        {"two", {L::Zapparo, L::Twitter}, {"Twitter", "Zapparo"}},
        {"all five",
         {L::Store, L::Twitter, L::Discord, L::Vexilo, L::Zapparo},
         {"Twitter", "Discord", "RateApp", "Vexilo", "Zapparo"}},
    };
    const char* all[] = {"Twitter", "Discord", "RateApp", "Vexilo", "Zapparo"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> saved;
        for (int i = 0; i < 5; ++i) {
            saved.push_back(settings::url(L(i)));
            settings::setUrl(L(i), "");
        }
        for (L l : c.set)
            settings::setUrl(l, "https://example.org/" + std::to_string(int(l)));
        Game g("linkrow");
        g.title();
        std::vector<std::string> shown;
        float left = 1e9f, right = -1e9f;
        for (const char* name : all)
            for (ui::Element* e : g.run().controls(name)) {
                shown.push_back(name);
                left = std::min(left, e->rect().x);
                right = std::max(right, e->rect().x + e->rect().w);
            }
        EXPECT_EQ(shown, c.shown);
        if (!shown.empty()) {
            const float width = g.engine().scene()->root().rect().w;
            EXPECT_NEAR(left, width - right, 2.f);
        }
        for (int i = 0; i < 5; ++i)
            settings::setUrl(L(i), saved[size_t(i)]);
    }
}

// Return adds the name and leaves the field ready for the next one, with no click between names; once
// the roster is full the field lets go.
TEST(ScreensTest, ReturnKeepsTheNameFieldReadyUntilTheRosterIsFull) {
    Game g("keepfocus");
    g.title();
    g.script("tap playerInput");
    for (const char* name : {"Ann", "Bob", "Chloé"})
        g.script(std::string("type ") + name + "\nkey return");
    EXPECT_EQ(g.text("nombrePlayersText"), "3 / 8 joueurs");
    EXPECT_EQ(g.engine().focusedField().get(), g.run().element("playerInput"));
    for (const char* name : {"D", "E", "F", "G", "H"})
        g.script(std::string("type ") + name + "\nkey return");
    EXPECT_EQ(g.text("nombrePlayersText"), "8 / 8 joueurs");
    EXPECT_EQ(g.engine().focusedField(), nullptr);
}

// Escape closes the panel in front, whatever opened it; the screen under it is as it was.
TEST(ScreensTest, EscapeClosesTheOpenPanel) {
    struct Case {
        const char* screen;
        const char* open; // script lines that open the panel
        const char* panel;
        const char* after; // what holds once it is closed
    } cases[] = {
        {"Title", "tap DisplayRules", "rulesPanel", "screen Title"},
        {"Title", "tap OpenSettings\ntap ToggleSound", "settingsPanel", "screen Title"},
        {"Modes", "tap NoLimitSelected", "adultPanel", "hidden selected_icon 3"},
        {"Modes", "tap EditCustom\ntype Cite 3 fromages", "customPanel", "screen Modes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        Game g("escape");
        runner::setSharedState({"A", "B"}, {});
        g.engine().loadScreen(c.screen);
        g.backend().frame();
        g.script(std::string(c.open) + "\nshown " + c.panel + "\nkey escape\nhidden " + c.panel + "\n" +
                 c.after);
    }
}
