// The game in progress kept in its own file: written after each verdict and when hidden, offered by the
// title screen on the next start, brought back at the same turn, dropped or removed at the right moments,
// and set aside when it cannot be used.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "Scripts/GameManager.h"
#include "Scripts/PhraseMaker.h"
#include "Scripts/PhraseManager.h"
#include "Scripts/TimerManager.h"
#include "Scripts/TurnManager.h"
#include "save/GameSave.h"
#include "tests/support/Files.h"
#include "tests/support/Harness.h"

using testing_support::Game;
using testing_support::readBytes;
using testing_support::writeBytes;

namespace {

std::string keptPath(const Game& g) {
    return g.saveDir() + "/" + std::string(save::kKeptGameFileName);
}

bool exists(const std::string& path) {
    return std::filesystem::exists(path);
}

// What the players see of a turn.
struct Turn {
    std::string player, prompt, cover;
    bool pair, covered;
    bool operator==(const Turn&) const = default;
};

Turn turnOf(Game& g) {
    return {g.text("playerText"), g.text("text1"), g.text("hiddenText"), g.shown("handshake"),
            g.shown("hiddenPanel")};
}

// A fresh title screen on the same save folder, as after a reload.
void restart(Game& g) {
    g.engine().loadScreen("Title");
    g.backend().frame(0);
}

} // namespace

// Stopping after any verdict and resuming gives back every field of the game and the turn as shown,
// pair turns and the pair drawn for a later turn of the round included.
TEST(KeptGameTest, ResumingGivesBackTheGameAsItStood) {
    bool sawPairTurn = false, sawPairAhead = false;
    for (int verdicts : {1, 2, 3, 5, 8, 13, 21}) {
        SCOPED_TRACE("after " + std::to_string(verdicts) + " verdicts");
        Game g("kept-roundtrip", 11);
        g.play({"Ana", "Bo", "Cyd", "Dée", "Eli"}, {"Culture G", "No Limit"});
        g.script("tap CloseFirstPanel");
        for (int i = 0; i < verdicts; ++i)
            g.script(i % 3 ? "tap hiddenPanel\nframes 24\ntap Valide" : "frames 24\ntap Echec");
        const KeptGame before = g.object<TurnManager>("TurnManager")->Kept();
        const Turn shown = turnOf(g);
        sawPairTurn = sawPairTurn || before.currentlyInCoop;
        for (auto& p : before.players)
            sawPairAhead =
                sawPairAhead || (p.coop && !before.currentlyInCoop && p.times < before.currentRound);
        g.script("tap hiddenPanel\nframes 30"); // revealed, countdown running: neither is kept
        restart(g);
        ASSERT_TRUE(g.shown("ResumeGame"));
        g.script("tap ResumeGame");
        ASSERT_EQ(g.engine().screenName(), "Play");
        EXPECT_EQ(g.object<TurnManager>("TurnManager")->Kept(), before);
        EXPECT_EQ(turnOf(g), shown);
        EXPECT_TRUE(shown.covered);
        EXPECT_FALSE(g.object<TimerManager>("TimerManager")->timer_on);
        EXPECT_FALSE(g.shown("firstPanel"));
        // The pool is the catalogue's own records again, not copies.
        auto pool = g.object<PhraseManager>("PhraseManager")->ModeList;
        ASSERT_FALSE(pool.empty());
        bool fromCatalogue = false;
        for (auto& e : PhraseMaker::Instance->PhraseList)
            fromCatalogue = fromCatalogue || e == pool.front();
        EXPECT_TRUE(fromCatalogue);

        // A verdict taken back after the resume is taken back in the kept game too.
        g.script("hidden UndoLastTurn\nframes 24\ntap Valide\ntap UndoLastTurn");
        restart(g);
        g.script("tap ResumeGame");
        EXPECT_EQ(g.object<TurnManager>("TurnManager")->Kept(), before);
    }
    EXPECT_TRUE(sawPairTurn && sawPairAhead) << "the stops should cover a pair turn and a pair still to come";
}

// The ranking counts every verdict, before the stop and after it; the rating prompt counts the game once.
TEST(KeptGameTest, AResumedGameEndsWithEveryVerdictCounted) {
    Game g("kept-end", 5);
    g.play({"A", "B", "C"}, {"Tout doux"});
    g.script("tap CloseFirstPanel\nframes 24\ntap Valide\nframes 24\ntap Valide\nframes 24\ntap Echec");
    auto tm = g.object<TurnManager>("TurnManager");
    std::map<std::string, int> expected;
    for (auto& p : tm->playerList)
        expected[p->name] = p->score;
    restart(g);
    g.script("tap ResumeGame");
    tm = g.object<TurnManager>("TurnManager");
    while (!g.shown("endPanel")) {
        const bool ok = tm->currentRound % 2 == 1;
        if (tm->currentlyInCoop) {
            for (int i : {tm->firstPlayer, tm->secondPlayer})
                expected[tm->playerList[i]->name] += ok ? 2 : 0;
        } else {
            expected[tm->currentPlayer] += ok ? 2 : 0;
        }
        g.script(ok ? "frames 24\ntap Valide" : "frames 24\ntap Echec");
    }
    std::string ranking;
    for (auto& p : tm->playerList) {
        EXPECT_EQ(p->score, expected[p->name]) << p->name;
        ranking += p->name + " : " + std::to_string(p->score) + "\n";
    }
    EXPECT_EQ(g.text("scoreText"), ranking);
    EXPECT_EQ(save::loadInt(std::string(save::kCounterRateKey)).valueOr(-1), 1);

    // Closed on the end panel: the ranking comes back as it was, and the game is not counted again.
    ASSERT_TRUE(exists(keptPath(g)));
    restart(g);
    g.script("tap ResumeGame\nshown endPanel\nhidden firstPanel");
    EXPECT_EQ(g.text("scoreText"), ranking);
    EXPECT_EQ(save::loadInt(std::string(save::kCounterRateKey)).valueOr(-1), 1);
    g.script("frames 24");
    g.object<TurnManager>("TurnManager")->Valide(); // no stray verdict re-ranks it
    EXPECT_EQ(g.text("scoreText"), ranking);
    g.script("shown ClickShare\ntap PlayAgain\nscreen Play\nexpect playerText A");
    EXPECT_FALSE(exists(keptPath(g))) << "leaving the end panel removes the kept game";
}

TEST(KeptGameTest, KeptWhenHiddenAndRemovedOrDroppedOtherwise) {
    Game g("kept-life", 2);
    g.title();
    EXPECT_FALSE(g.shown("ResumeGame")) << "no kept game, no offer";
    g.play({"A", "B"}, {"Tout doux"});
    EXPECT_FALSE(exists(keptPath(g))) << "nothing is kept before a verdict or a hide";
    g.engine().setPaused(true);
    EXPECT_TRUE(exists(keptPath(g))) << "hiding the application keeps the game at once";
    g.engine().setPaused(false);

    // Anything started on the title screen gives the kept game up; an empty name starts nothing.
    restart(g);
    g.script("shown ResumeGame\ntap AddPlayer\nshown ResumeGame\ntap DisplayRules\ntap rulesPanel");
    EXPECT_TRUE(exists(keptPath(g)));
    g.script("tap playerInput\ntype Zoé\ntap AddPlayer\nhidden ResumeGame");
    EXPECT_FALSE(exists(keptPath(g)));
    restart(g);
    EXPECT_FALSE(g.shown("ResumeGame"));

    // "Accueil" on the end panel removes it too.
    g.play({"A", "B"}, {"Tout doux"});
    std::string all = "tap CloseFirstPanel\n";
    for (int i = 0; i < 16; ++i)
        all += "frames 24\ntap Valide\n";
    g.script(all + "shown endPanel");
    EXPECT_TRUE(exists(keptPath(g)));
    g.script("tap GoToTitle\nscreen Title\nhidden ResumeGame");
    EXPECT_FALSE(exists(keptPath(g)));
}

// A kept game that cannot be used is moved aside with one log line and not offered.
TEST(KeptGameTest, UnusableKeptGamesAreSetAside) {
    Game g("kept-bad", 3);
    g.play({"A", "B", "C"}, {"Tout doux"});
    g.script("tap CloseFirstPanel\nframes 24\ntap Valide");
    const std::string good = readBytes(keptPath(g));
    auto edit = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return s.replace(at, from.size(), to);
    };
    // The fingerprint of the pack's phrases, one digit off.
    auto otherDigest = [&] {
        std::string s = good;
        size_t entries = s.find("\"contents\":[[\"Tout doux\",") + 26;
        size_t quote = s.find('"', entries);
        return s.insert(quote + 1, "0");
    };
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"not JSON", "{\"partie\":{\"__type\":\"KeptGame\",\"value\":{\"version\":1,"},
        {"empty file", ""},
        {"a newer format", edit("\"version\":1", "\"version\":2")},
        {"a pack whose phrases changed", otherDigest()},
        {"a pack with more entries now",
         edit("\"contents\":[[\"Tout doux\",", "\"contents\":[[\"Tout doux\",1")},
        {"a stretch past the pack's end", edit("\"pool\":[[\"Tout doux\",0,", "\"pool\":[[\"Tout doux\",9")},
        {"a pack that is gone", edit("\"Tout doux\",0,", "\"Tout mou\",0,")},
        {"a pair index past the roster", edit("\"secondPlayer\":", "\"secondPlayer\":9")},
        {"one player", edit("\"roster\":[\"A\",\"B\",\"C\"]", "\"roster\":[\"A\"]")},
        {"another type of entry", edit("\"__type\":\"KeptGame\"", "\"__type\":\"int\"")},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(keptPath(g), c.bytes);
        std::filesystem::remove(keptPath(g) + ".corrupt");
        const size_t logBefore = g.log().size();
        restart(g);
        EXPECT_FALSE(g.shown("ResumeGame"));
        EXPECT_FALSE(exists(keptPath(g)));
        EXPECT_EQ(readBytes(keptPath(g) + ".corrupt"), c.bytes);
        auto log = g.log();
        int lines = 0;
        for (size_t i = logBefore; i < log.size(); ++i)
            lines += log[i].find("Partie en cours mise de côté") != std::string::npos;
        EXPECT_EQ(lines, 1);
    }
    // The good one, put back, is offered again.
    writeBytes(keptPath(g), good);
    restart(g);
    EXPECT_TRUE(g.shown("ResumeGame"));
}

// Keeping and resuming a game never writes the save file: a player's settings stay byte for byte.
TEST(KeptGameTest, TheSaveFileIsLeftAlone) {
    Game g("kept-save", 4);
    const std::string saveFile = g.saveDir() + "/" + std::string(save::kFileName);
    const std::string settings = "{\"ModeList\":{\"__type\":\"ModeList\",\"value\":[{\"name\":\"Tout doux\","
                                 "\"selected\":true,\"color\":{\"r\":46,\"g\":170,\"b\":110,\"a\":255},"
                                 "\"image\":null,\"selected_icon\":null}]},\"didrate\":{\"__type\":\"bool\","
                                 "\"value\":false}}";
    writeBytes(saveFile, settings);
    g.play({"A", "B"}, {"Tout doux"});
    g.script("tap CloseFirstPanel\nframes 24\ntap Valide\nframes 24\ntap Echec");
    g.engine().setPaused(true);
    g.engine().setPaused(false);
    restart(g);
    g.script("tap ResumeGame\nframes 24\ntap Valide");
    EXPECT_EQ(readBytes(saveFile), settings);
}

// Two runs of the program on one folder: the first stops after three verdicts, the second resumes at the
// fourth turn and plays to the end; every verdict is in the ranking.
TEST(KeptGameTest, ASecondRunOfTheProgramResumesAtTheFourthTurn) {
    std::string dir = testing_support::freshDir("kept-runs");
    EXPECT_EQ(
        testing_support::runProgram(dir,
                                    "tap CloseFirstPanel\n"
                                    "expect playerText A\ntap hiddenPanel\nframes 24\ntap Valide\n"
                                    "expect playerText B\nframes 24\ntap Valide\n"
                                    "expect playerText A\ntap hiddenPanel\nframes 60\nframes 24\ntap Echec\n"
                                    "expect playerText B\ntap hiddenPanel\nframes 30\n",
                                    "--seed 8 --players A,B --packs 'Tout doux'"),
        0);
    std::string rest = "screen Title\nshown ResumeGame\ntap ResumeGame\nscreen Play\n"
                       "expect playerText B\nshown hiddenPanel\nexpect timerText 7\nhidden endPanel\n";
    for (int i = 0; i < 13; ++i)
        rest += "frames 24\ntap Valide\n";
    // A: 2 + 0 before, six more turns after; B: 2 before, seven more after.
    rest += "shown endPanel\nexpect scoreText B : 16\\nA : 14\\n\ntap GoToTitle\n";
    EXPECT_EQ(testing_support::runProgram(dir, rest, "--seed 9"), 0);
    EXPECT_EQ(testing_support::runProgram(dir, "screen Title\nhidden ResumeGame\n", "--seed 9"), 0);
}
