// Odd names typed at the title screen, followed through a whole game: accepted or refused, shown
// literally, fitting their boxes, credited and deleted as the right player, harmless to the save file.
#include <gtest/gtest.h>

#include "Scripts/GameManager.h"
#include "Scripts/TurnManager.h"
#include "save/GameSave.h"
#include "tests/support/Harness.h"

using testing_support::Game;

namespace {

struct NameCase {
    const char* label;
    std::string typed; // as the back end's text input delivers it
    std::string kept;  // the player's name, or empty when refused
};

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

const std::vector<NameCase>& names() {
    static const std::vector<NameCase> cases = {
        {"empty", "", ""},
        {"one space", " ", " "},
        {"only spaces", "     ", "     "},
        {"20 characters", "Maximilien-Alexandre", "Maximilien-Alexandre"},
        {"200 characters pasted", repeat("abcdefghij", 20), "abcdefghijabcdefghij"},
        {"accents and oe", "Chloé Œdipe cœur", "Chloé Œdipe cœur"},
        {"ZWJ family", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7",
         "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"},
        {"flag", "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7"},
        {"40 combining marks", "e" + repeat("\xCC\x81", 40), "e" + repeat("\xCC\x81", 19)},
        {"bidi overrides",
         "\xE2\x80\xAE"
         "Ana\xE2\x80\xAC",
         "Ana"},
        {"only bidi overrides", "\xE2\x80\xAE\xE2\x81\xA6", ""},
        {"markup bold", "<b>x</b>", "<b>x</b>"},
        {"markup colour", "<color=red>", "<color=red>"},
        {"bbcode", "[b]", "[b]"},
        {"printf-like", "%s%n", "%s%n"},
        {"quotes and slashes", "\"\\/\xE2\x80\x9C\xE2\x80\x9D", "\"\\/\xE2\x80\x9C\xE2\x80\x9D"},
        {"invalid UTF-8", "Bo\xFF\xC3(b\xE2\x82", "Bo(b"},
        {"NUL inside", std::string("Ze\0d", 4), "Zed"},
        {"only NUL and invalid", std::string("\0\xFE", 2), ""},
    };
    return cases;
}

void typeName(Game& g, const std::string& typed) {
    g.script("tap playerInput");
    g.engine().typeText(typed);
    g.script("frames 1\nkey return");
}

// Every shown label fits its box.
void expectLabelsFit(Game& g, const std::string& where) {
    std::function<void(ui::Element&)> walk = [&](ui::Element& e) {
        if (!e.isShown()) return;
        if (auto* l = dynamic_cast<ui::Label*>(&e); l && !l->text().empty()) {
            EXPECT_TRUE(l->fit().fits)
                << where << ": label " << l->name() << " \"" << l->text() << "\" overflows";
        }
        for (auto& c : e.children())
            walk(*c);
    };
    walk(g.engine().scene()->root());
}

} // namespace

TEST(NamesTest, EachNameThroughAWholeGame) {
    for (const auto& c : names()) {
        SCOPED_TRACE(c.label);
        Game g("names");
        g.title();
        typeName(g, c.typed);
        auto gm = GameManager::Instance.get();
        if (c.kept.empty()) {
            EXPECT_TRUE(gm->PlayerList.empty());
            EXPECT_EQ(g.text("nombrePlayersText"), "0 / 8 joueurs");
            continue;
        }
        ASSERT_EQ(gm->PlayerList.size(), 1u);
        EXPECT_EQ(gm->PlayerList[0]->name, c.kept);
        EXPECT_EQ(g.text("player_name"), c.kept);
        typeName(g, "Zed");
        expectLabelsFit(g, "roster");

        // Through the packs to a game where only the odd name succeeds.
        g.script("tap GoToMode\ntap GoToPlay\nscreen Play\ntap CloseFirstPanel");
        auto tm = g.object<TurnManager>("TurnManager");
        bool sawName = false;
        while (!tm->gameOver) {
            bool oddTurn = tm->currentIndex == 0;
            if (oddTurn) {
                EXPECT_EQ(g.text("playerText"), c.kept);
                if (!sawName) expectLabelsFit(g, "play");
                sawName = true;
            }
            g.script(oddTurn ? "tap Valide" : "tap Echec");
        }
        EXPECT_TRUE(sawName);
        EXPECT_EQ(g.text("scoreText"), c.kept + " : 16\nZed : 0\n");
        expectLabelsFit(g, "ranking");
        g.script("tap ClickShare\nframes 1");
        EXPECT_EQ(g.backend().shares().size(), 1u);
        // Names never reach the save file, which still reads.
        EXPECT_TRUE(save::loadInt(std::string(save::kCounterRateKey)).ok());
        EXPECT_TRUE(save::loadModeList(std::string(save::kModeListKey)).ok());
    }
}

TEST(NamesTest, DeletingRemovesTheRowsOwnPlayer) {
    for (const auto& c : names()) {
        if (c.kept.empty()) continue;
        SCOPED_TRACE(c.label);
        Game g("delete");
        g.title();
        typeName(g, "Max");
        typeName(g, c.typed);
        typeName(g, "Max");
        auto& list = GameManager::Instance->PlayerList;
        auto firstMax = list[0];
        g.script("tap delete_button 2");
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[0], firstMax);
        EXPECT_EQ(list[1]->name, "Max");
        auto log = g.log();
        EXPECT_EQ(log.back(), "joueur " + c.kept + " supprimé");
        g.script("tap delete_button 2"); // the second Max, not the first
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0], firstMax);
        EXPECT_EQ(g.text("nombrePlayersText"), "1 / 8 joueurs");
    }
}
