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
    EXPECT_EQ(ticks(g), (std::vector<bool>{true, true, false, false}));
    auto log = g.log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "ModeList loaded"), 1);
    // Toggles without starting a game are not kept.
    g.script("tap NoLimitSelected\ntap ConfirmAdult\ntap GoToTitle\n" + kToModes);
    EXPECT_EQ(ticks(g), (std::vector<bool>{true, true, false, false}));
    // The restored records point at this visit's tiles.
    for (auto& m : MenuSelector::Instance->ModeList)
        EXPECT_TRUE(m->image.lock()) << m->name;
}

TEST(ModesTest, NoStoredListLogsNothingAndShowsTheAuthoredSelection) {
    Game g("modesfresh");
    g.title();
    g.script(kToModes);
    EXPECT_EQ(ticks(g), (std::vector<bool>{true, false, false, false}));
    for (auto& line : g.log())
        EXPECT_EQ(line.find("ModeList"), std::string::npos) << line;
}

TEST(ModesTest, UnreadableSaveKeepsTheAuthoredPacksAndIsSetAside) {
    Game g("modesbroken");
    const std::string broken = "{\"ModeList\":{\"__type\":\"ModeList\",\"value\":[{\"name\":\"Tout";
    std::ofstream(save::filePath(), std::ios::binary) << broken;
    g.title();
    g.script(kToModes);
    EXPECT_EQ(ticks(g), (std::vector<bool>{true, false, false, false}));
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

namespace {
// One stored pack record as the game writes it; the tile and tick identifiers of the authored pack of
// that name unless given.
std::string record(const std::string& name, bool selected, int64_t tile = -1, int64_t tick = -1) {
    auto authored = scenes::authoredModeList();
    Color32 c{10, 20, 30, 255};
    for (size_t i = 0; i < authored.size(); ++i)
        if (authored[i]->name == name) {
            c = authored[i]->color;
            if (tile < 0) tile = 100 + int64_t(i);
            if (tick < 0) tick = 200 + int64_t(i);
        }
    auto ref = [](int64_t id) {
        return id < 0 ? std::string("null") : R"({"$ref":")" + std::to_string(id) + "\"}";
    };
    return R"({"name":")" + name + R"(","selected":)" + (selected ? "true" : "false") + R"(,"color":{"r":)" +
           std::to_string(c.r) + R"(,"g":)" + std::to_string(c.g) + R"(,"b":)" + std::to_string(c.b) +
           R"(,"a":)" + std::to_string(c.a) + R"(},"image":)" + ref(tile) + R"(,"selected_icon":)" +
           ref(tick) + "}";
}

std::string modeListEntry(const std::vector<std::string>& records) {
    std::string list;
    for (auto& r : records)
        list += (list.empty() ? "" : ",") + r;
    return R"("ModeList":{"__type":"ModeList","value":[)" + list + "]}";
}
} // namespace

// A stored pack list the game cannot use as it stands is mended when it is read: the game can be played
// from it, and the file written afterwards holds the mended list.
TEST(ModesTest, StoredPackListsAreMendedOnLoad) {
    const std::string TD = "Tout doux", CG = "Culture G", NL = "No Limit";
    struct Case {
        const char* name;
        std::string stored;              // the list's JSON items
        std::vector<std::string> mended; // records after mending, as the next save writes them
        const char* note;                // what the mended line says ("" for no line)
    } cases[] = {
        {"a sound list",
         record(CG, true) + "," + record(TD, false) + "," + record(NL, true),
         {record(CG, true), record(TD, false), record(NL, true)},
         ""},
        {"a null item",
         "null," + record(TD, false) + "," + record(CG, true) + "," + record(NL, false),
         {record(TD, false), record(CG, true), record(NL, false)},
         "1 null item dropped"},
        {"an empty list",
         "",
         {record(TD, true), record(CG, false), record(NL, false)},
         R"(missing "Tout doux" added, missing "Culture G" added, missing "No Limit" added)"},
        {"empty records",
         "{},{},{}",
         {record(TD, true), record(CG, false), record(NL, false)},
         R"(unknown pack "" dropped, unknown pack "" dropped, unknown pack "" dropped, missing "Tout doux" )"
         R"(added, missing "Culture G" added, missing "No Limit" added)"},
        {"an unknown pack alone selected",
         record("Hors série", true) + "," + record(TD, false) + "," + record(CG, false) + "," +
             record(NL, false),
         {record(TD, true), record(CG, false), record(NL, false)},
         R"(unknown pack "Hors série" dropped)"},
        {"a missing pack",
         record(NL, true) + "," + record(CG, false),
         {record(NL, true), record(CG, false), record(TD, true)},
         R"(missing "Tout doux" added)"},
        {"a pack twice",
         record(CG, true) + "," + record(CG, false) + "," + record(TD, false) + "," + record(NL, false),
         {record(CG, true), record(TD, false), record(NL, false)},
         R"(repeated "Culture G" dropped)"},
        {"unknown reference ids",
         record(TD, false, 999, 998) + "," + record(CG, true, -1, 201) + "," + record(NL, false),
         {record(TD, false), record(CG, true), record(NL, false)},
         R"(tile of "Tout doux" restored, tick of "Tout doux" restored)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Game g("modesmend");
        std::ofstream(save::filePath(), std::ios::binary) << "{" + modeListEntry({c.stored}) + "}";
        g.title();
        g.script(kToModes);
        auto log = g.log();
        int mendedLines = 0;
        for (auto& line : log)
            if (line.rfind("ModeList mended: ", 0) == 0) {
                ++mendedLines;
                EXPECT_EQ(line, std::string("ModeList mended: ") + c.note);
            }
        EXPECT_EQ(mendedLines, *c.note ? 1 : 0);
        // Every tile is live and its tick follows its pack.
        ASSERT_EQ(MenuSelector::Instance->ModeList.size(), 4u);
        ticks(g);
        bool any = false;
        for (auto& m : MenuSelector::Instance->ModeList) {
            EXPECT_TRUE(m->image.lock() && m->selected_icon.lock()) << m->name;
            any = any || m->selected;
        }
        g.script("tap GoToPlay");
        if (!any) {
            // Nothing selected is a normal state: the warning, then a tap on a tile.
            g.script("screen Modes\nexpect titletext Selectionnez au moins un pack pour cette partie :\n"
                     "tap ToutDouxSelected\ntap GoToPlay");
        }
        g.script("screen Play\ntap CloseFirstPanel");
        for (int turn = 0; turn < 40 && !g.shown("endPanel"); ++turn) {
            EXPECT_NE(g.text("text1"), "") << "a blank prompt card at turn " << turn;
            g.script("tap hiddenPanel\nframes 30\ntap Valide");
        }
        EXPECT_TRUE(g.shown("endPanel"));
        EXPECT_EQ(testing_support::readBytes(save::filePath()),
                  R"({"counterRate":{"__type":"int","value":1},"didrate":{"__type":"bool","value":false},)" +
                      modeListEntry(c.mended) + "}");
    }
}
