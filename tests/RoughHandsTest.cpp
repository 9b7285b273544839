// Fast and clumsy hands: double taps, taps at the wrong moment, held buttons and keys.
#include <gtest/gtest.h>

#include "Scripts/GameManager.h"
#include "Scripts/ShareManager.h"
#include "Scripts/TimerManager.h"
#include "Scripts/TurnManager.h"
#include "tests/support/Harness.h"

using testing_support::Game;

namespace {

ui::Rect rectOf(Game& g, const std::string& control) {
    auto found = g.run().controls(control);
    EXPECT_FALSE(found.empty()) << control;
    return found.empty() ? ui::Rect{} : found[0]->rect();
}

// Queues a press and release at a control's centre without running a frame.
void queueTap(Game& g, const std::string& control) {
    ui::Rect r = rectOf(g, control);
    float s = g.engine().scene()->canvas().scale();
    g.engine().pointerDown(r.cx() * s, r.cy() * s);
    g.engine().pointerUp(r.cx() * s, r.cy() * s);
}

int judged(Game& g) {
    auto tm = g.object<TurnManager>("TurnManager");
    int n = 0;
    for (auto& p : tm->playerList)
        n += p->times;
    return n;
}

} // namespace

// A verdict counts only for a turn that has been on screen a moment: the second tap of a double tap
// must not judge the next player before anyone saw their name. Each tap that counts is one verdict.
TEST(RoughHandsTest, DoubleTapsOnValideCreditOneTurn) {
    struct Case {
        const char* name;
        int before; // frames between the name appearing and the first tap
        int gap;    // frames between the two taps (0: both in one frame)
        int credited;
    } cases[] = {
        {"same frame", 30, 0, 1},
        {"consecutive frames", 30, 1, 1},
        {"120 ms apart", 30, 7, 1},
        {"half a second apart", 30, 30, 2},
        {"both right after the first panel closed", 2, 7, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Game g("doubletap");
        g.play({"A", "B"});
        g.script("tap CloseFirstPanel\nframes " + std::to_string(c.before));
        auto tm = g.object<TurnManager>("TurnManager");
        size_t logBefore = g.log().size();
        queueTap(g, "Valide");
        for (int i = 0; i < c.gap; ++i)
            g.backend().frame();
        queueTap(g, "Valide");
        g.script("frames 4");
        int points = 0;
        for (auto& p : tm->playerList)
            points += p->score;
        EXPECT_EQ(points, 2 * c.credited);
        EXPECT_EQ(g.text("playerText"), c.credited % 2 ? "B" : "A");
        EXPECT_TRUE(g.shown("hiddenPanel"));
        auto log = g.log();
        int ignored = 0;
        for (size_t i = logBefore; i < log.size(); ++i)
            ignored += log[i].rfind("Verdict ignored: ", 0) == 0;
        EXPECT_EQ(ignored, 2 - c.credited);
    }
}

TEST(RoughHandsTest, JudgingWhileTheEndPanelIsShownChangesNothing) {
    Game g("endjudge");
    g.play({"A", "B"});
    g.script("tap CloseFirstPanel");
    for (int i = 0; i < 16; ++i)
        g.script("frames 24\ntap Valide");
    ASSERT_TRUE(g.shown("endPanel"));
    std::string ranking = g.text("scoreText");
    auto tm = g.object<TurnManager>("TurnManager");
    // The panel covers them: the runner refuses to tap through it, and presses there reach the panel.
    EXPECT_EQ(g.run().runLine("tap Valide", 1), runner::BadScript);
    queueTap(g, "Valide");
    queueTap(g, "Echec");
    g.script("frames 4");
    tm->Valide(); // and the operation itself ignores it
    EXPECT_EQ(g.text("scoreText"), ranking);
}

TEST(RoughHandsTest, HiddenPanelTappedTwiceStartsOneCountdown) {
    Game g("hiddentwice");
    g.play({"A", "B"});
    g.script("tap CloseFirstPanel");
    queueTap(g, "hiddenPanel");
    queueTap(g, "hiddenPanel");
    g.script("frames 4");
    auto timer = g.object<TimerManager>("TimerManager");
    EXPECT_TRUE(timer->timer_on);
    auto log = g.log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "timer_on : True"), 1);
}

TEST(RoughHandsTest, APressThatSpansAScreenLoadIsNoTap) {
    Game g("duringload");
    g.play({"A", "B"});
    g.script("tap CloseFirstPanel");
    ui::Rect valide = rectOf(g, "Valide");
    float s = g.engine().scene()->canvas().scale();
    g.engine().pointerDown(valide.cx() * s, valide.cy() * s);
    g.backend().frame();
    g.object<TurnManager>("TurnManager")->PlayAgain(); // the screen reloads under the finger
    g.backend().frame();
    g.engine().pointerUp(valide.cx() * s, valide.cy() * s);
    g.backend().frame();
    EXPECT_EQ(judged(g), 1); // the new game's first turn, not judged
    queueTap(g, "CloseFirstPanel");
    g.script("frames 24");
    g.engine().pointerDown(valide.cx() * s, valide.cy() * s); // a press after the load reaches Valide
    g.engine().pointerUp(valide.cx() * s, valide.cy() * s);
    g.script("frames 4");
    EXPECT_FALSE(g.shown("firstPanel"));
    EXPECT_EQ(judged(g), 2);
}

TEST(RoughHandsTest, PlayAgainAndGoToTitleTogetherTheFirstWins) {
    Game g("together");
    g.play({"A", "B"});
    auto tm = g.object<TurnManager>("TurnManager");
    tm->PlayAgain();
    tm->GoToTitle();
    g.backend().frame();
    EXPECT_EQ(g.engine().screenName(), "Play");
}

TEST(RoughHandsTest, RulesButtonHeldOpensOnReleaseAndThenClosesOnThePress) {
    Game g("rulesheld");
    g.title();
    ui::Rect r = rectOf(g, "DisplayRules");
    float s = g.engine().scene()->canvas().scale();
    g.engine().pointerDown(r.cx() * s, r.cy() * s);
    g.script("frames 30");
    EXPECT_FALSE(g.shown("rulesPanel"));
    g.engine().pointerUp(r.cx() * s, r.cy() * s);
    g.script("frames 30");
    EXPECT_TRUE(g.shown("rulesPanel"));
    g.script("tap rulesPanel");
    EXPECT_FALSE(g.shown("rulesPanel"));
}

TEST(RoughHandsTest, ReturnHeldAcrossFramesAddsOnce) {
    Game g("returnheld");
    g.title();
    g.script("tap playerInput\ntype Alice");
    g.engine().keyReturn(true);
    g.script("frames 20");
    g.engine().typeText("Bob"); // the field is ready for the next name, and the held key adds nothing
    g.script("frames 5");
    g.engine().keyReturn(false);
    g.script("frames 2");
    EXPECT_EQ(GameManager::Instance->PlayerList.size(), 1u);
    EXPECT_EQ(g.text("playerInput"), "Bob");
}

TEST(RoughHandsTest, ClickShareTwiceInOneFrameGivesTwoRequestsForOneFile) {
    Game g("sharetwice");
    g.play({"A", "B"});
    g.object<TurnManager>("TurnManager")->EndGame();
    auto share = g.object<ShareManager>("ShareManager");
    share->ClickShare();
    share->ClickShare();
    g.backend().frame();
    ASSERT_EQ(g.backend().shares().size(), 2u);
    EXPECT_EQ(g.backend().shares()[0].files, g.backend().shares()[1].files);
}
