// The pack selection kept between visits and runs, and an unreadable save file set aside.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Scripts/MenuSelector.h"
#include "save/GameSave.h"
#include "tests/support/Files.h"
#include "tests/support/Harness.h"

using testing_support::Game;

namespace {
const std::string kToModes =
    "tap playerInput\ntype Alice\nkey return\ntap playerInput\ntype Bob\nkey return\n"
    "tap GoToMode\nscreen Modes\n";

// Ticks shown, in tile order.
std::vector<bool> ticks(Game& g) {
    std::vector<bool> out;
    for (auto& m : MenuSelector::Instance->ModeList) {
        auto tick = m->selected_icon.lock();
        out.push_back(tick && tick->isShown());
        EXPECT_EQ(out.back(), m->selected) << m->name;
    }
    (void)g;
    return out;
}
} // namespace

TEST(ModesTest, SelectionIsRestoredOnTheNextVisitAndTheNextRun) {
    std::string dir = testing_support::freshDir("modesruns");
    // Run 1: Culture G added, the game started (which stores the list), then back to the packs.
    ASSERT_EQ(testing_support::runProgram(dir, kToModes + "tap CultureSelected\ntap GoToPlay\nscreen Play\n"),
              0);
    // Run 2: the stored selection from the first frame.
    ASSERT_EQ(testing_support::runProgram(
                  dir, kToModes + "shown selected_icon 1\nshown selected_icon 2\nhidden selected_icon 3\n"),
              0);
    Game g("modesvisit");
    std::filesystem::copy(dir + "/" + std::string(save::kFileName), g.saveDir());
    g.title();
    g.script(kToModes);
    EXPECT_EQ(ticks(g), (std::vector<bool>{true, true, false}));
    auto log = g.log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "ModeList loaded"), 1);
    // Toggles without starting a game are not kept.
    g.script("tap NoLimitSelected\ntap ConfirmAdult\ntap GoToTitle\n" + kToModes);
    EXPECT_EQ(ticks(g), (std::vector<bool>{true, true, false}));
    // The restored records point at this visit's tiles.
    for (auto& m : MenuSelector::Instance->ModeList)
        EXPECT_TRUE(m->image.lock()) << m->name;
}

TEST(ModesTest, NoStoredListLogsNothingAndShowsTheAuthoredSelection) {
    Game g("modesfresh");
    g.title();
    g.script(kToModes);
    EXPECT_EQ(ticks(g), (std::vector<bool>{true, false, false}));
    for (auto& line : g.log())
        EXPECT_EQ(line.find("ModeList"), std::string::npos) << line;
}

TEST(ModesTest, UnreadableSaveKeepsTheAuthoredPacksAndIsSetAside) {
    Game g("modesbroken");
    const std::string broken = "{\"ModeList\":{\"__type\":\"ModeList\",\"value\":[{\"name\":\"Tout";
    std::ofstream(save::filePath(), std::ios::binary) << broken;
    g.title();
    g.script(kToModes);
    EXPECT_EQ(ticks(g), (std::vector<bool>{true, false, false}));
    int lines = 0;
    for (auto& line : g.log())
        lines += line.rfind("ModeList not loaded", 0) == 0;
    EXPECT_EQ(lines, 1);
    g.script("tap GoToPlay\nscreen Play");
    std::ifstream kept(save::filePath() + ".corrupt", std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(kept)), {});
    EXPECT_EQ(content, broken);
    EXPECT_TRUE(save::loadModeList(std::string(save::kModeListKey)).ok());
}

// « No Limit » asks the first time it is ticked; « Non » leaves it unticked; once confirmed, a later
// run on the same device does not ask again.
TEST(ModesTest, AdultPackAsksOnceOnThisDevice) {
    testing_support::TempDir dir("adult");
    for (const char* script : {"adult_first", "adult_again"}) {
        SCOPED_TRACE(script);
        ASSERT_EQ(testing_support::runProgram(
                      dir.str(), testing_support::readBytes(std::string(BRINDEL_SOURCE_DIR) +
                                                            "/tests/scripts/series/" + script + ".txt")),
                  0);
    }
}
