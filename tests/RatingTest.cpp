// The rating prompt across finished games and runs of the program, and the end-screen actions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Scripts/GameManager.h"
#include "Scripts/PhraseManager.h"
#include "Scripts/TurnManager.h"
#include "save/GameSave.h"
#include "tests/support/Files.h"
#include "tests/support/Harness.h"

using testing_support::Game;

namespace {

// Script lines that play a two-player game to its end panel.
std::string finishGame() {
    std::string s = "tap CloseFirstPanel\n";
    for (int i = 0; i < 16; ++i)
        s += "frames 24\ntap Valide\n";
    return s + "shown endPanel\nframes 30\n";
}

int runProgram(const std::string& dir, const std::string& script, const std::string& options = {}) {
    return testing_support::runProgram(dir, script, "--players A,B --packs 'Tout doux' " + options);
}

} // namespace

TEST(RatingTest, PromptComesAtTheEndOfEverySecondGameAcrossRuns) {
    std::string dir = testing_support::freshDir("rating");
    const std::string store = "--store-url https://example.org/store"; // the prompt needs somewhere to lead
    // Run 1: games 1 and 2. Run 2: games 3 and 4.
    std::string twoGames =
        finishGame() + "hidden rateCard\ntap PlayAgain\n" + finishGame() + "shown rateCard\n";
    EXPECT_EQ(runProgram(dir, twoGames, store), 0);
    EXPECT_EQ(runProgram(dir, twoGames, store), 0);
    // Accepting: the prompt goes away and never comes back by itself.
    std::string accept = finishGame() + "hidden rateCard\ntap PlayAgain\n" + finishGame() +
                         "shown rateCard\ntap AcceptToRate\nframes 30\nhidden rateCard\n" +
                         "tap PlayAgain\n" + finishGame() + "hidden rateCard\ntap PlayAgain\n" +
                         finishGame() + "hidden rateCard\n";
    EXPECT_EQ(runProgram(dir, accept, store), 0);
}

TEST(RatingTest, LaterHidesThePromptAndToggleTwiceRestoresIt) {
    testing_support::LinkAddresses links; // the rating prompt and the links need addresses
    Game g("later");
    g.play({"A", "B"});
    auto tm = g.object<TurnManager>("TurnManager");
    auto prompt = tm->askToRate.lock();
    tm->ToggleAskToRate();
    tm->ToggleAskToRate();
    EXPECT_FALSE(prompt->getBool("on"));
    tm->ToggleAskToRate();
    g.script("frames 30\nshown rateCard\ntap ToggleAskToRate\nframes 30\nhidden rateCard");
    tm->didRate = true;
    tm->ToggleAskToRate(); // works also once accepted
    EXPECT_TRUE(prompt->getBool("on"));
}

TEST(RatingTest, AcceptingOpensTheStorePageAndRecordsIt) {
    testing_support::LinkAddresses links; // the rating prompt and the links need addresses
    Game g("accept");
    g.play({"A", "B"});
    auto tm = g.object<TurnManager>("TurnManager");
    tm->ToggleAskToRate();
    g.script("frames 30\ntap AcceptToRate\nframes 30\nhidden rateCard");
    EXPECT_TRUE(tm->didRate);
    auto& fx = g.backend().effects();
    EXPECT_NE(std::find(fx.begin(), fx.end(), "open " + tm->storeUrl), fx.end());
}

TEST(RatingTest, PlayAgainKeepsPlayersAndPacksAtZeroAndGoToTitleEmptiesTheRoster) {
    Game g("again");
    g.play({"A", "B", "C"}, {"Culture G"});
    g.script("tap CloseFirstPanel");
    // Every turn judged until the ranking shows (pair turns make the game shorter than 18 turns).
    for (int turn = 0; turn < 18 && !g.shown("endPanel"); ++turn)
        g.script("frames 24\ntap Valide");
    g.script("shown endPanel\ntap PlayAgain\nscreen Play\nshown firstPanel\nhidden endPanel");
    auto tm = g.object<TurnManager>("TurnManager");
    ASSERT_EQ(tm->playerList.size(), 3u);
    for (auto& p : tm->playerList)
        EXPECT_EQ(p->score, 0);
    EXPECT_EQ(tm->playerList[0]->name, "A");
    EXPECT_EQ(g.text("playerText").substr(0, 1), "A");
    EXPECT_EQ(g.object<PhraseManager>("PhraseManager")->ModeList.front()->category, "Culture G");
    tm->EndGame();
    g.script("tap GoToTitle\nscreen Title\nexpect nombrePlayersText 0 / 8 joueurs");
    EXPECT_TRUE(GameManager::Instance->PlayerList.empty());
}

// A stored count outside 0..1,000,000 is unreadable for its key: the count starts again from 0, and the
// end of the game can never overflow it.
TEST(RatingTest, StoredCounterIsRangeChecked) {
    testing_support::LinkAddresses links; // the rating prompt and the links need addresses
    struct Case {
        const char* stored;
        bool readable;
        int32_t afterGame; // the count once the game has ended
        bool prompt;
    } cases[] = {
        {"0", true, 1, false},
        {"1", true, 0, true},
        {"1000000", true, 0, true},
        {"-1", false, 1, false},
        {"1000001", false, 1, false},
        {"2147483647", false, 1, false},
        {"-2147483648", false, 1, false},
        {"2147483648", false, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Game g("counter");
        std::ofstream(save::filePath(), std::ios::binary)
            << R"({"counterRate":{"__type":"int","value":)" << c.stored
            << R"(},"didrate":{"__type":"bool","value":false}})";
        g.play({"A", "B"});
        auto tm = g.object<TurnManager>("TurnManager");
        int lines = 0;
        for (auto& line : g.log())
            lines += line.rfind("counterRate not loaded (type): ", 0) == 0;
        EXPECT_EQ(lines, c.readable ? 0 : 1);
        EXPECT_EQ(tm->counterAskToRate, c.readable ? std::atoi(c.stored) : 0);
        tm->EndGame();
        EXPECT_EQ(tm->counterAskToRate, c.afterGame);
        EXPECT_EQ(tm->askToRate.lock()->getBool("on"), c.prompt);
        EXPECT_EQ(save::loadCounter(std::string(save::kCounterRateKey)).valueOr(-1), c.afterGame);
    }
}

// With no store page apart from the page itself (the phone build by default) the prompt invites the
// group to share the game's address: same cadence, same saved counters, accepting counts as rating.
// With no address at all it never comes in, and the counters go on as ever.
TEST(RatingTest, WithoutAStorePageThePromptInvitesFriends) {
    const std::string page = "https://brindel.example.org/";
    std::string dir = testing_support::freshDir("invite");
    const std::string invite = "--page-url " + page;
    EXPECT_EQ(runProgram(dir,
                         finishGame() + "hidden rateCard\ntap PlayAgain\n" + finishGame() +
                             "shown rateCard\nexpect rateText Fais découvrir Brindel à tes amis\n"
                             "tap AcceptToRate\nframes 30\nhidden rateCard\n",
                         invite + " --effects " + dir + "/effects.txt"),
              0);
    const std::string effects = testing_support::readBytes(dir + "/effects.txt");
    EXPECT_NE(effects.find("share file= subject=Brindel text=Viens jouer à Brindel avec nous : " + page),
              std::string::npos)
        << effects;
    {
        Game g("inviteread");
        std::filesystem::copy(dir + "/" + std::string(save::kFileName), g.saveDir());
        EXPECT_TRUE(save::loadBool("didrate").valueOr(false));
    }
    // No address: no prompt, but the file after two games is what it always was.
    std::string none = testing_support::freshDir("noaddress");
    EXPECT_EQ(runProgram(none, finishGame() + "tap PlayAgain\n" + finishGame() + "hidden rateCard\n"), 0);
    Game g("noaddressread");
    std::filesystem::copy(none + "/" + std::string(save::kFileName), g.saveDir());
    EXPECT_EQ(save::loadInt("counterRate").valueOr(-1), 0);
    EXPECT_FALSE(save::loadBool("didrate").valueOr(true));
}
