// The pool of the selected packs and the prompt drawn each turn.
#include <gtest/gtest.h>

#include "Scripts/MenuSelector.h"
#include "Scripts/PhraseMaker.h"
#include "Scripts/PhraseManager.h"
#include "Scripts/PhraseTables.h"
#include "Scripts/TurnManager.h"
#include "tests/support/Harness.h"

using testing_support::Game;

TEST(PhraseManagerTest, PoolFollowsPackListOrderThenCatalogueOrder) {
    Game g("pool");
    runner::setSharedState({"A", "B"}, {"Tout doux", "Culture G"});
    // Culture G placed first in the pack list.
    auto& list = MenuSelector::Instance->ModeList;
    // Done before Play is loaded, since the pool is filled from the pack list when that screen
    // starts. The partition is stable, so the other packs keep their order.
    std::stable_partition(list.begin(), list.end(), [](auto& m) { return m->name == "Culture G"; });
    g.engine().loadScreen("Play");
    g.backend().frame(0);
    auto pm = g.object<PhraseManager>("PhraseManager");
    size_t culture = phrases::culture().size(), doux = phrases::toutDoux().size();
    ASSERT_EQ(pm->ModeList.size(), culture + doux);
    auto& catalogue = PhraseMaker::Instance->PhraseList;
    for (size_t i = 0; i < culture; ++i)
        EXPECT_EQ(pm->ModeList[i]->phrase, phrases::culture()[i]);
    // Compares pointers, not text: the pool shares the catalogue's own records. Tout doux opens
    // the catalogue, so its entry i is found in the pool just after all the Culture G phrases, at
    // culture + i.
    for (size_t i = 0; i < doux; ++i)
        EXPECT_EQ(pm->ModeList[culture + i].get(), catalogue[i].get());
}

TEST(PhraseManagerTest, PoolSizesBySelection) {
    size_t d = phrases::toutDoux().size(), n = phrases::noLimit().size(), c = phrases::culture().size();
    struct Case {
        std::vector<std::string> packs;
        size_t size;
    };
    // With all three packs the size is the plain sum, so a phrase occurring twice would count
    // twice.
    for (auto& k : std::vector<Case>{
             {{"Culture G"}, c}, {{"No Limit"}, n}, {{"Tout doux", "No Limit", "Culture G"}, d + n + c}}) {
        Game g("poolsize");
        g.play({"A", "B"}, k.packs);
        EXPECT_EQ(g.object<PhraseManager>("PhraseManager")->ModeList.size(), k.size);
    }
}

TEST(PhraseManagerTest, CountThresholdVerbAndLogLine) {
    struct Case {
        int roll;
        const char* count;
    };
    // 65 and 66 pin the switch from 3 to 4; 1 and 100 check the far ends.
    for (Case k : {Case{1, "3"}, Case{65, "3"}, Case{66, "4"}, Case{100, "4"}}) {
        Game g("threshold");
        // Two players never pair: the first Newturn rolls, then the prompt draws index 2 and the count roll.
        g.backend().random().script({50, 2, k.roll});
        // The rolls are queued first because starting the game already consumes them.
        g.play({"A", "B"}, {"Culture G"});
        // Index 2 of the pool is also index 2 of this table, as Culture G is the only pack
        // selected.
        std::string phrase = phrases::culture()[2];
        EXPECT_EQ(g.text("text1"), std::string("Cite ") + k.count + " " + phrase);
        auto log = g.log();
        // The log holds the bare phrase as a whole line, without "Cite" or the count, and once per
        // draw.
        EXPECT_EQ(std::count(log.begin(), log.end(), phrase), 1);
    }
}

// "Autre pack" matches no pack, which leaves nothing to draw from.
TEST(PhraseManagerTest, EmptyPoolShowsNoPrompt) {
    Game g("emptypool");
    g.play({"A", "B"}, {"Autre pack"});
    EXPECT_EQ(g.text("text1"), "");
    // Lets the judging delay pass, so that the turn can be judged.
    g.backend().frame(TurnManager::kJudgeAfter);
    g.object<TurnManager>("TurnManager")->Valide(); // the game goes on
    EXPECT_EQ(g.text("playerText"), "B");
}
