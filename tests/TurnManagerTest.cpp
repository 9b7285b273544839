// Whole games on the play screen: rounds, turn order, pair turns, judging, ranking, tint.
#include <gtest/gtest.h>

#include "Scripts/MenuSelector.h"
#include "Scripts/PhraseManager.h"
#include "Scripts/TimerManager.h"
#include "Scripts/TurnManager.h"
#include "tests/support/Harness.h"

using testing_support::Game;

namespace {

struct Turn {
    std::string label;
    bool pair;
    bool iconShown;
    std::string prompt;
    std::string hidden;
};

// A verdict as the group gives it: once the turn has been on screen long enough to count.
void valide(Game& g) {
    g.backend().frame(TurnManager::kJudgeAfter);
    g.object<TurnManager>("TurnManager")->Valide();
}
void echec(Game& g) {
    g.backend().frame(TurnManager::kJudgeAfter);
    g.object<TurnManager>("TurnManager")->Echec();
}

// Plays to the end, judging each turn with `judge(turnIndex)` (true: Valide).
std::vector<Turn> playOut(
    Game& g, const std::function<bool(int)>& judge = [](int) { return true; }) {
    auto tm = g.object<TurnManager>("TurnManager");
    std::vector<Turn> turns;
    // The largest table, 8 players for 5 rounds, needs at most 40 turns, so 500 is reached only if
    // the game does not end.
    while (!tm->gameOver && turns.size() < 500) {
        // Read before the verdict, because judging puts the next turn on screen.
        turns.push_back({g.text("playerText"), tm->currentlyInCoop, g.shown("handshake"), g.text("text1"),
                         g.text("hiddenText")});
        // judge runs while the turn is still current, so its lambda can read the manager's live
        // state, such as currentRound or currentPlayer, for that same turn.
        if (judge(int(turns.size()) - 1))
            valide(g);
        else
            echec(g);
    }
    return turns;
}

std::vector<std::string> roster(int n) {
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i)
        names.push_back(std::string(1, char('A' + i)));
    return names;
}

} // namespace

TEST(TurnManagerTest, RoundsTurnsAndPairsByPlayerCount) {
    struct Case {
        int players, rounds;
    };
    for (Case c : {Case{2, 8}, Case{3, 6}, Case{4, 6}, Case{5, 6}, Case{6, 5}, Case{7, 5}, Case{8, 5}}) {
        SCOPED_TRACE(c.players);
        Game g("rounds", uint32_t(c.players));
        g.play(roster(c.players));
        auto tm = g.object<TurnManager>("TurnManager");
        EXPECT_EQ(tm->maxRound, c.rounds);
        std::vector<int> roundOf;
        auto turns = playOut(g, [&](int) {
            // Pushed once per turn before the verdict, which keeps roundOf[i] in step with
            // turns[i].
            roundOf.push_back(tm->currentRound);
            return true;
        });
        for (auto& p : tm->playerList)
            EXPECT_EQ(p->times, c.rounds) << p->name;
        for (auto& t : turns) {
            EXPECT_EQ(t.pair, t.iconShown);
            EXPECT_EQ(t.prompt.rfind(t.pair ? "Citez " : "Cite ", 0), 0u) << t.prompt;
            EXPECT_EQ(t.hidden, t.pair ? "A vous de jouer !" : "A toi de jouer !");
        }
        // Per round: n solo turns, or n - 1 turns with one pair.
        for (int r = 1; r <= c.rounds; ++r) {
            int count = 0, pairs = 0;
            for (size_t i = 0; i < turns.size(); ++i)
                if (roundOf[i] == r) {
                    ++count;
                    pairs += turns[i].pair;
                }
            EXPECT_LE(pairs, 1);
            // A pair puts two players into one turn: 5 players take 4 turns with a pair and 5
            // without.
            EXPECT_EQ(count, c.players - pairs) << "round " << r;
            // Two players do not pair up, and from seven players on each round has exactly one
            // pair.
            if (c.players == 2) {
                EXPECT_EQ(pairs, 0);
            }
            if (c.players >= 7) {
                EXPECT_EQ(pairs, 1);
            }
        }
        EXPECT_TRUE(g.shown("endPanel"));
    }
}

TEST(TurnManagerTest, PairDrawnAsDThenBPlaysAtBsPlace) {
    Game g("pairBD");
    // Round 1: roll 1 (pair), draw D then B; each prompt draws index 0 and roll 1.
    g.backend().random().script({1, 3, 1, 0, 1});
    g.play({"A", "B", "C", "D", "E"});
    std::vector<std::string> labels;
    auto tm = g.object<TurnManager>("TurnManager");
    while (tm->currentRound == 1) {
        labels.push_back(g.text("playerText"));
        if (labels.back() == "D et B") {
            EXPECT_TRUE(g.shown("handshake"));
            EXPECT_EQ(g.text("hiddenText"), "A vous de jouer !");
            // times goes up when the turn is presented, before its verdict, and for both partners.
            EXPECT_EQ(tm->playerList[1]->times, 1);
            EXPECT_EQ(tm->playerList[3]->times, 1);
        }
        valide(g);
    }
    // The label keeps the draw order, D first, while the turn takes the place of the partner who
    // comes earlier in the roster, B; D's own place is then skipped.
    EXPECT_EQ(labels, (std::vector<std::string>{"A", "D et B", "C", "E"}));
    EXPECT_EQ(tm->playerList[1]->score, 2);
    EXPECT_EQ(tm->playerList[3]->score, 2);
}

TEST(TurnManagerTest, ClosingDrawOfRoundOneGivesRoundTwoItsPair) {
    Game g("closing");
    // Round 1 roll fails; four solo prompts; the closing call rolls 1 and draws C then A; round 2 roll fails.
    g.backend().random().script({100, 0, 1, 0, 1, 0, 1, 0, 1, 1, 2, 0, 100, 0, 1});
    g.play({"A", "B", "C", "D"});
    auto tm = g.object<TurnManager>("TurnManager");
    std::vector<std::string> labels;
    // Four turns of round 1, then three of round 2, where the pair takes A's place and leaves B
    // and D.
    for (int i = 0; i < 7; ++i) {
        labels.push_back(g.text("playerText"));
        echec(g);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"A", "B", "C", "D", "C et A", "B", "D"}));
    auto log = g.log();
    int round1 = 0;
    for (auto& l : log)
        round1 += l == "Turn n°1";
    EXPECT_EQ(round1, 5); // once per turn of round 1, then again in the closing call
    EXPECT_NE(std::find(log.begin(), log.end(), "\nFirst Player : C \nSecond Player : A"), log.end());
    // Round 2 logs that its own roll gave no pair, so C et A can only come from the closing draw
    // of round 1.
    auto second = std::find(log.begin(), log.end(), "Turn n°2");
    ASSERT_NE(second, log.end());
    EXPECT_EQ(*(second + 1), "Coop = False");
}

TEST(TurnManagerTest, ScoringPairsAndNumberWhoPlayed) {
    Game g("scoring");
    // Loaded before play, since play already draws the pair and the first prompt. Read in order:
    // roll 1 makes a pair, 0 and 1 draw A and B, then 0 and 1 come twice, for the prompts of the
    // pair and of C.
    g.backend().random().script({1, 0, 1, 0, 1, 0, 1});
    g.play({"A", "B", "C"});
    auto tm = g.object<TurnManager>("TurnManager");
    ASSERT_EQ(g.text("playerText"), "A et B");
    valide(g);
    EXPECT_EQ(tm->playerList[0]->score, 2);
    EXPECT_EQ(tm->playerList[1]->score, 2);
    EXPECT_EQ(tm->numberWhoPlayed, 2);
    EXPECT_FALSE(tm->playerList[0]->coop);
    ASSERT_EQ(g.text("playerText"), "C");
    // C is the third of three players, so this verdict sets numberWhoPlayed back to 0 and opens
    // round 2, even though it scores nothing.
    echec(g); // completes round 1
    EXPECT_EQ(tm->playerList[2]->score, 0);
    EXPECT_EQ(tm->numberWhoPlayed, 0);
    EXPECT_EQ(tm->currentRound, 2);
}

TEST(TurnManagerTest, RankingIsByScoreWithLaterRosterEntryFirstOnTies) {
    Game g("ranking");
    g.play({"A", "B", "C"});
    auto tm = g.object<TurnManager>("TurnManager");
    // A and B score twice, C once.
    std::map<std::string, int> wins{{"A", 2}, {"B", 2}, {"C", 1}};
    playOut(g, [&](int) {
        // A reference, so the decrement below lasts between turns. Pair turns are failed because a
        // success would give points to both partners and upset the planned wins; a solo win is
        // worth 2, so two wins make 4.
        auto& left = wins[tm->currentPlayer];
        if (tm->currentlyInCoop || left == 0) return false;
        --left;
        return true;
    });
    EXPECT_EQ(g.text("scoreText"), "B : 4\nA : 4\nC : 2\n");
    auto log = g.log();
    EXPECT_NE(std::find(log.begin(), log.end(), "Liste triée par score"), log.end());
}

TEST(TurnManagerTest, TwoPlayersWithOneNameAreScoredApart) {
    Game g("samename");
    g.play({"Max", "Max"});
    auto tm = g.object<TurnManager>("TurnManager");
    int turn = 0;
    // With two players each turn is solo and they alternate, so odd turn numbers belong to the
    // second Max.
    playOut(g, [&](int) { return turn++ % 2 == 1; }); // only the second Max succeeds
    std::vector<int> scores;
    for (auto& p : tm->playerList)
        scores.push_back(p->score);
    // The end of the game sorts playerList by score, so the second Max now comes first: 8 rounds
    // at 2 points give 16.
    EXPECT_EQ(scores, (std::vector<int>{16, 0}));
}

TEST(TurnManagerTest, LastSelectedPackTintsTheScreen) {
    Game g("tint");
    g.play({"A", "B"}, {"Tout doux", "No Limit"});
    Color32 noLimit;
    for (auto& m : MenuSelector::Instance->ModeList)
        if (m->name == "No Limit") noLimit = m->color;
    ui::Color want = toColor(noLimit);
    auto tm = g.object<TurnManager>("TurnManager");
    playOut(g);
    for (auto& h : {tm->QuestionImage, tm->topBanner, tm->hiddenPanel, tm->endBanner}) {
        auto img = h.lock();
        ASSERT_TRUE(img);
        EXPECT_FLOAT_EQ(img->tint().r, want.r);
        EXPECT_FLOAT_EQ(img->tint().g, want.g);
        EXPECT_FLOAT_EQ(img->tint().b, want.b);
    }
}

TEST(TurnManagerTest, JudgingStopsARunningCountdownOnly) {
    struct Case {
        const char* name;
        std::function<void(Game&)> before;
        bool logsStop;
    };
    // In the third row the countdown is on but currentTimer still equals maxTimer, so a stop
    // decided by comparing those two would miss it.
    std::vector<Case> cases = {
        {"before the reveal", [](Game&) {}, false},
        {"while running", [](Game& g) { g.script("tap hiddenPanel\nframes 30"); }, true},
        {"right after the reveal, before any frame lowered it",
         [](Game& g) { g.object<TurnManager>("TurnManager")->BeginTimer(); }, true},
        {"after expiry", [](Game& g) { g.script("tap hiddenPanel\nframes 1 8"); }, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Game g("judging");
        g.play({"A", "B"});
        g.script("tap CloseFirstPanel\nframes 24");
        c.before(g);
        auto timer = g.object<TimerManager>("TimerManager");
        // Marked after the row's setup, so a stop logged by expiry is not taken for one made by
        // the verdict.
        size_t logBefore = g.log().size();
        g.script("tap Valide");
        auto log = g.log();
        bool stopped = std::find(log.begin() + long(logBefore), log.end(), "timer_on : False") != log.end();
        EXPECT_EQ(stopped, c.logsStop);
        EXPECT_FALSE(timer->timer_on);
        EXPECT_EQ(timer->currentTimer, timer->maxTimer);
        EXPECT_TRUE(g.shown("hiddenPanel"));
        int buzzers = 0;
        for (auto& e : g.backend().effects())
            buzzers += e == "sound buzzer";
        // The std::string makes this compare text; two const char pointers would compare
        // addresses.
        EXPECT_EQ(buzzers, std::string(c.name) == "after expiry" ? 1 : 0);
    }
}

TEST(TurnManagerTest, JudgingAfterTheEndChangesNothing) {
    Game g("afterend");
    g.play({"A", "B"});
    auto tm = g.object<TurnManager>("TurnManager");
    playOut(g);
    std::string ranking = g.text("scoreText");
    valide(g);
    echec(g);
    EXPECT_EQ(g.text("scoreText"), ranking);
    // Both players won all their turns: 2 players by 8 rounds by 2 points is 32. The sum does not
    // depend on the order the ranking left the list in, and a late success that counted would
    // raise it.
    EXPECT_EQ(tm->playerList[0]->score + tm->playerList[1]->score, 32);
}

TEST(TurnManagerTest, GameParametersAreLoggedOnce) {
    Game g("params");
    g.play({"A", "B", "C", "D", "E"});
    auto log = g.log();
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "##### PARAMETRES DE LA PARTIE ##### \nNombre de rounds : 6\nNombre de joueurs : 5\n "
                        "############################# \n"),
              log.end());
}

namespace {
// What a verdict and a presentation change, as the screen and the engine show it.
struct Seen {
    std::string label, prompt, hidden;
    bool pair;
    int round, played;
    std::vector<std::tuple<int, int, bool>> players; // score, times, coop
    // Compares every member, the per-player tuples included, so a field added here is checked by
    // the undo test without further code.
    bool operator==(const Seen&) const = default;
};
Seen seen(Game& g) {
    auto tm = g.object<TurnManager>("TurnManager");
    // Filled by position, so this order must follow the members of Seen; the players start empty
    // and are appended below.
    Seen s{g.text("playerText"),
           g.text("text1"),
           g.text("hiddenText"),
           tm->currentlyInCoop,
           tm->currentRound,
           tm->numberWhoPlayed,
           {}};
    for (auto& p : tm->playerList)
        s.players.emplace_back(p->score, p->times, p->coop);
    return s;
}
} // namespace

// Undo, turn after turn back to the first, across round changes and pair turns, gives back each
// turn exactly as it was presented; the game then plays out to its normal length.
TEST(TurnManagerTest, UndoGivesBackEachTurnAsPresented) {
    for (int players : {3, 8}) {
        SCOPED_TRACE(players);
        Game g("undo", 4);
        g.play(roster(players));
        auto tm = g.object<TurnManager>("TurnManager");
        std::vector<Seen> presented;
        bool sawPair = false;
        // 7 turns for 3 players and 17 for 8. With 8, a round has 7 turns because of its pair, so
        // 17 ends three turns into round 3, past two round changes.
        for (int i = 0; i < 2 * players + 1; ++i) {
            presented.push_back(seen(g));
            sawPair |= tm->currentlyInCoop;
            EXPECT_EQ(g.shown("UndoLastTurn"), i > 0);
            // Turns 0, 3, 6 and so on fail and the others succeed, so undo meets both verdicts.
            i % 3 ? valide(g) : echec(g);
        }
        EXPECT_EQ(tm->currentRound, 3);
        if (players == 8) {
            EXPECT_TRUE(sawPair);
        }
        // The decrement happens inside the test, so the unsigned index runs down to 0 and stops
        // without wrapping. The first undo brings back the last turn judged, so the list is walked
        // from its end.
        for (size_t i = presented.size(); i-- > 0;) {
            tm->UndoLastTurn();
            EXPECT_EQ(seen(g), presented[i]) << "turn " << i;
            EXPECT_TRUE(g.shown("hiddenPanel"));
        }
        EXPECT_FALSE(g.shown("UndoLastTurn"));
        tm->UndoLastTurn(); // nothing left to take back
        EXPECT_EQ(seen(g), presented[0]);
        playOut(g);
        // An undone turn must give back its count too; otherwise replaying it would take the
        // players over maxRound.
        for (auto& p : tm->playerList)
            EXPECT_EQ(p->times, tm->maxRound) << p->name;
        int undos = 0;
        for (auto& line : g.log())
            undos += line.rfind("Tour annulé : ", 0) == 0;
        // The log keeps its lines through an undo, with one for each turn taken back; the extra
        // call with nothing left adds none.
        EXPECT_EQ(undos, int(presented.size()));
    }
}

TEST(TurnManagerTest, NothingIsUndoneOnceTheEndPanelShows) {
    Game g("undoend");
    g.play({"A", "B"});
    auto tm = g.object<TurnManager>("TurnManager");
    playOut(g);
    const std::string ranking = g.text("scoreText");
    EXPECT_FALSE(g.shown("UndoLastTurn"));
    tm->UndoLastTurn();
    EXPECT_TRUE(tm->gameOver);
    EXPECT_EQ(g.text("scoreText"), ranking);
    // Round 9 for two players: the last verdict steps past maxRound, and the ignored undo leaves
    // it there.
    EXPECT_EQ(tm->currentRound, tm->maxRound + 1);
}
