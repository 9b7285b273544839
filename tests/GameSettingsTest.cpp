// The house rules in the save file: absent until changed, read back, and read with tolerance.
#include <gtest/gtest.h>

#include "Scripts/GameSettings.h"
#include "Scripts/SettingsManager.h"
#include "save/GameSave.h"
#include "tests/support/Files.h"
#include "tests/support/Harness.h"

using testing_support::Game;

namespace {
std::string sourcePath(const std::string& rel) {
    return std::string(BRINDEL_SOURCE_DIR) + "/" + rel;
}
} // namespace

// A game played through the menus with every setting left alone leaves the save file as it was
// before there were settings, byte for byte, and no other file beside it.
TEST(GameSettingsTest, DefaultPlayerSaveFileIsUnchanged) {
    testing_support::TempDir dir("defaultsave");
    ASSERT_EQ(testing_support::runProgram(
                  dir.str(), testing_support::readBytes(sourcePath("tests/scripts/series/default_game.txt")),
                  "--seed 1"),
              0);
    EXPECT_EQ(testing_support::readBytes(dir.file("brindel.sav")),
              testing_support::readBytes(sourcePath("tests/data/saves/default_game.sav")));
    std::vector<std::string> files;
    for (auto& e : std::filesystem::directory_iterator(dir.path()))
        files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    // The game stands on its end panel: it is kept in a file of its own until the players leave it.
    EXPECT_EQ(files,
              (std::vector<std::string>{"brindel-partie.sav", "brindel.sav", "out.txt", "script.txt"}));
}

TEST(GameSettingsTest, EachSettingIsWrittenOnceChangedAndReadBack) {
    Game g("settings");
    g.title();
    g.script("tap OpenSettings\nexpect countdownValue 7 s\nexpect soundValue Oui\nexpect vibrationValue Oui");
    EXPECT_FALSE(std::filesystem::exists(save::filePath()));
    g.script("tap CountdownLonger\ntap CountdownLonger\ntap CountdownLonger\ntap CountdownLonger\n"
             "expect countdownValue 20 s\ntap CountdownShorter\nexpect countdownValue 15 s\n"
             "tap ToggleSound\nexpect soundValue Non\ntap CloseSettings");
    EXPECT_TRUE(save::hasKey("countdown"));
    EXPECT_TRUE(save::hasKey("sound"));
    EXPECT_FALSE(save::hasKey("vibration"));
    EXPECT_EQ(save::loadInt("countdown").valueOr(0), 15);
    EXPECT_FALSE(save::loadBool("sound").valueOr(true));
    EXPECT_NE(g.text("rulesText").find("il a 15 secondes"), std::string::npos);
    g.title();
    g.script(
        "tap OpenSettings\nexpect countdownValue 15 s\nexpect soundValue Non\nexpect vibrationValue Oui");
    // The ends of the steps stay where they are.
    g.script("tap CountdownShorter\ntap CountdownShorter\ntap CountdownShorter\ntap CountdownShorter\n"
             "expect countdownValue 5 s");
}

TEST(GameSettingsTest, BadStoredValuesKeepTheirDefaultWithOneLogLine) {
    struct Case {
        const char* name;
        const char* file;
    };
    const Case cases[] = {
        {"length not a step", R"({"countdown":{"__type":"int","value":8}})"},
        {"length of another type", R"({"countdown":{"__type":"bool","value":true}})"},
        {"switch of another type", R"({"sound":{"__type":"int","value":0}})"},
        {"switch without a value", R"({"vibration":{"__type":"bool"}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game g("badsettings");
        testing_support::writeBytes(save::filePath(), c.file);
        const GameSettings s = GameSettings::Load();
        EXPECT_EQ(s.countdown, 7);
        EXPECT_TRUE(s.sound);
        EXPECT_TRUE(s.vibration);
        int lines = 0;
        for (auto& line : g.log())
            lines += line.find("not loaded") != std::string::npos;
        EXPECT_EQ(lines, 1);
    }
}
