// Each screen loads by name and runs quietly; the title screen's links and quitting reach the platform.
#include <gtest/gtest.h>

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
