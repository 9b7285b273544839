// Fresh categories: dealt like a deck that lasts across games, kept in a file of its own.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "Scripts/PhraseMaker.h"
#include "Scripts/PromptHistory.h"
#include "save/GameSave.h"
#include "tests/support/Files.h"
#include "tests/support/Harness.h"

using testing_support::Game;

namespace {
std::string source(const std::string& rel) {
    return testing_support::readBytes(std::string(BRINDEL_SOURCE_DIR) + "/" + rel);
}
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}
// The prompts of a run, as logged one a line, in the order drawn.
std::vector<std::string> drawn(const std::string& logFile, const std::set<std::string>& pack) {
    std::vector<std::string> out;
    for (auto& l : lines(testing_support::readBytes(logFile)))
        if (pack.count(l)) out.push_back(l);
    return out;
}
std::set<std::string> noLimit() {
    auto maker = std::make_shared<PhraseMaker>();
    maker->Start();
    std::set<std::string> out;
    for (auto& e : maker->PhraseList)
        if (e->category == "No Limit") out.insert(e->phrase);
    return out;
}
const char* kEightOnNoLimit = "--seed 3 --players A,B,C,D,E,F,G,H --packs 'No Limit'";
} // namespace

// Four 8-player games in a row on « No Limit » alone, one run each in the same save folder, all with
// the same seed: not one category twice. With the switch off the draw is the same as it always was.
TEST(PromptHistoryTest, FourGamesInARowShowNoCategoryTwice) {
    const auto pack = noLimit();
    const std::string game = source("tests/scripts/series/eight_player_game.txt");
    {
        testing_support::TempDir dir("fresh-off");
        ASSERT_EQ(testing_support::runProgram(dir.str(), game,
                                              std::string(kEightOnNoLimit) + " --log " + dir.file("log")),
                  0);
        EXPECT_EQ(drawn(dir.file("log"), pack), lines(source("tests/data/draws/no_limit_seed3.txt")));
        EXPECT_FALSE(std::filesystem::exists(dir.file(std::string(PromptHistory::kFileName))));
    }
    testing_support::TempDir dir("fresh-on");
    ASSERT_EQ(testing_support::runProgram(dir.str(), source("tests/scripts/series/fresh_on.txt")), 0);
    std::vector<std::string> all;
    for (int run = 0; run < 4; ++run) {
        const std::string log = dir.file("log" + std::to_string(run));
        ASSERT_EQ(
            testing_support::runProgram(dir.str(), game, std::string(kEightOnNoLimit) + " --log " + log), 0);
        auto d = drawn(log, pack);
        EXPECT_EQ(d.size(), 35u);
        all.insert(all.end(), d.begin(), d.end());
    }
    EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), all.size());
    // The save file holds the switch, not the history.
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(testing_support::readBytes(dir.file("brindel.sav")).find(all.front()), std::string::npos);
}

// The deck restarts once the selected packs are all shown; what other packs showed stays shown;
// a phrase stored twice in the pool is dealt once per deck.
TEST(PromptHistoryTest, DeckRestartsKeepingOtherPacks) {
    Game g("deck");
    auto entry = [](const char* phrase) { return std::make_shared<PhraseData>("P", phrase); };
    std::vector<std::shared_ptr<PhraseData>> pool = {entry("a"), entry("b"), entry("a"), entry("c")};
    PromptHistory h;
    h.seen = {"other pack"};
    std::set<std::string> deck;
    for (int i = 0; i < 3; ++i) {
        int idx = h.Draw(pool);
        ASSERT_GE(idx, 0);
        ASSERT_LT(idx, int(pool.size()));
        EXPECT_TRUE(deck.insert(pool[size_t(idx)]->phrase).second) << pool[size_t(idx)]->phrase;
        h.Shown(pool[size_t(idx)]->phrase);
    }
    h.Shown(pool[size_t(h.Draw(pool))]->phrase);
    EXPECT_EQ(h.seen.size(), 2u);
    EXPECT_EQ(h.seen.front(), "other pack");
    // Read back from its own file.
    PromptHistory again;
    again.Load();
    EXPECT_EQ(again.seen, h.seen);
    EXPECT_FALSE(save::hasKey("seen"));
}

TEST(PromptHistoryTest, UnreadableHistoryIsSetAsideAndStartsAfresh) {
    Game g("badhistory");
    const std::string path = svc::joinPath(svc::dataDir(), PromptHistory::kFileName);
    testing_support::writeBytes(path, "{\"seen\":{\"__type\":\"phrases\",\"value\":[\"a\",");
    PromptHistory h;
    h.Load();
    EXPECT_TRUE(h.seen.empty());
    int lines = 0;
    for (auto& l : g.log())
        lines += l.rfind("history not loaded", 0) == 0;
    EXPECT_EQ(lines, 1);
    h.Shown("b");
    EXPECT_TRUE(std::filesystem::exists(path + ".corrupt"));
    PromptHistory again;
    again.Load();
    EXPECT_EQ(again.seen, std::vector<std::string>{"b"});
}
