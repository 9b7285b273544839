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

// Each tap is one judgement, delivered one release per frame, whatever the speed.
TEST(RoughHandsTest, TwoTapsOnValideJudgeTwoTurns) {
    for (bool sameFrame : {true, false}) {
        SCOPED_TRACE(sameFrame ? "same frame" : "consecutive frames");
        Game g("doubletap");
        g.play({"A", "B", "C"});
        g.script("tap CloseFirstPanel");
        auto tm = g.object<TurnManager>("TurnManager");
        int before = tm->numberWhoPlayed;
        queueTap(g, "Valide");
        if (!sameFrame) g.backend().frame();
        queueTap(g, "Valide");
        g.script("frames 4");
        EXPECT_EQ(tm->numberWhoPlayed - before, 2 - (tm->currentRound - 1) * 3);
        EXPECT_TRUE(g.shown("hiddenPanel"));
    }
}

TEST(RoughHandsTest, JudgingWhileTheEndPanelIsShownChangesNothing) {
    Game g("endjudge");
    g.play({"A", "B"});
    g.script("tap CloseFirstPanel");
    for (int i = 0; i < 16; ++i)
        g.script("tap Valide");
    ASSERT_TRUE(g.shown("endPanel"));
    std::string ranking = g.text("scoreText");
    auto tm = g.object<TurnManager>("TurnManager");
    g.script("tap Valide\ntap Echec"); // the panel covers them
    tm->Valide();                      // and the operation itself ignores it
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
    g.engine().pointerDown(valide.cx() * s, valide.cy() * s); // a tap right behind it reaches Valide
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
    g.engine().typeText("Bob"); // the edit has ended: nothing focused
    g.script("frames 5");
    g.engine().keyReturn(false);
    g.script("frames 2");
    EXPECT_EQ(GameManager::Instance->PlayerList.size(), 1u);
    EXPECT_EQ(g.text("playerInput"), "");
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
