// Odd names typed at the title screen, followed through a whole game: accepted or refused, shown
// literally, fitting their boxes, credited and deleted as the right player, harmless to the save file.
#include <gtest/gtest.h>

#include "Scripts/GameManager.h"
#include "Scripts/TurnManager.h"
#include "platform/render/TextFallback.h"
#include "save/GameSave.h"
#include "tests/support/Harness.h"
#include "tests/support/PngDecode.h"

using testing_support::Game;

namespace {

// One row of the name table. Both tests put label in the failure trace, and an empty kept tells
// them the name must be refused, not stored blank.
struct NameCase {
    const char* label;
    std::string typed; // as the back end's text input delivers it
    std::string kept;  // the player's name, or empty when refused
};

// n counts copies of the whole string, not bytes: 40 copies of the two-byte mark \xCC\x81 make 80
// bytes.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// Spaces are kept as typed, while bidi controls, NUL and invalid bytes are dropped; a name with
// nothing left is refused. The limit is 20 code points, not bytes or visible letters: "e" with 40
// combining marks keeps 19 of them, 39 bytes in all. Rows containing NUL pass an explicit length,
// since a plain literal would end at the NUL.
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
        // Other scripts and emoji, drawn by the text fallback.
        {"colour emoji", "Léa 🦄", "Léa 🦄"},
        {"Arabic", "محمد", "محمد"},
        {"Hebrew", "יעל", "יעל"},
        {"Chinese", "李雷", "李雷"},
        {"Japanese kana", "さくら", "さくら"},
        {"Korean", "지민", "지민"},
        {"Devanagari", "अर्जुन", "अर्जुन"},
        {"Thai", "สมชาย", "สมชาย"},
        {"combining marks", "Zo\xC3\xA9\xCC\x81\xCC\xA7", "Zo\xC3\xA9\xCC\x81\xCC\xA7"},
        {"mixed Latin and emoji", "Zoé 🦄", "Zoé 🦄"},
    };
    return cases;
}

// The text goes straight to the engine rather than through a script "type" line, so NUL, invalid
// bytes and the empty string arrive exactly as the table holds them. A frame runs before return
// confirms the entry.
void typeName(Game& g, const std::string& typed) {
    g.script("tap playerInput");
    g.engine().typeText(typed);
    g.script("frames 1\nkey return");
}

// Every shown label fits its box, with no character drawn as a box.
void expectLabelsFit(Game& g, const std::string& where) {
    // A std::function, because the lambda has to call itself on the children.
    std::function<void(ui::Element&)> walk = [&](ui::Element& e) {
        // A hidden element ends the descent, so labels inside a closed panel are not measured even
        // if they are themselves marked as shown.
        if (!e.isShown()) return;
        if (auto* l = dynamic_cast<ui::Label*>(&e); l && !l->text().empty()) {
            const gfx::TextFit fit = l->fit();
            EXPECT_TRUE(fit.fits) << where << ": label " << l->name() << " \"" << l->text() << "\" overflows";
            EXPECT_EQ(fit.nodraw, 0) << where << ": label " << l->name() << " \"" << l->text() << "\"";
        }
        for (auto& c : e.children())
            walk(*c);
    };
    walk(g.engine().scene()->root());
}

// Scales an element's rectangle from canvas units to framebuffer pixels, cutting fractions off. An
// unknown name yields a default rectangle, which expectRankingDrawn stops on with its empty check.
gfx::IRect pixelRect(Game& g, const std::string& name) {
    ui::Element* e = g.run().element(name);
    const ui::Rect r = e ? e->rect() : ui::Rect{};
    const float s = g.engine().scene()->canvas().scale();
    return {int(r.x * s), int(r.y * s), int(r.w * s), int(r.h * s)};
}

// Copies the first three channels of each pixel, so a 3-channel PNG and the 4-channel framebuffer
// can be compared directly. Rows are taken as tightly packed: with width 100 and 4 channels, x=5,
// y=2 starts at byte (2*100+5)*4 = 820. The rectangle must lie inside the picture, as indices are
// not checked.
std::vector<uint8_t> crop(const uint8_t* px, int width, int channels, const gfx::IRect& r) {
    std::vector<uint8_t> out;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            for (int k = 0; k < 3; ++k)
                out.push_back(
                    px[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * std::size_t(channels) + k]);
    return out;
}

// The shared picture shows the ranking as the screen does, and not as the font's boxes: the same area
// redrawn without the text fallback differs wherever a name needed it.
void expectRankingDrawn(Game& g, const std::string& png) {
    const auto shared = testing_support::decodePngFile(png);
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_TRUE(shared.ok()) << shared.error;
    const gfx::IRect r = pixelRect(g, "scoreText");
    ASSERT_FALSE(r.empty());
    auto& fb = g.engine().framebuffer();
    const auto picture = crop(shared.rgb.data(), shared.width, 3, r);
    EXPECT_EQ(picture, crop(fb.pixels.data(), fb.width, 4, r));
    // The fallback stays off until this function returns, so it covers both the measurement and
    // the redraw below.
    gfx::ScopedTextFallback none(nullptr);
    // The huge box keeps size out of the question; only the count of characters the font cannot
    // draw matters. Plain Latin names give 0 and stop here, since their redraw would look the
    // same.
    const bool needsFallback = gfx::measureText(g.text("scoreText"), 1e5f, 1e5f, {}).nodraw > 0;
    if (!needsFallback) return;
    auto& canvas = g.engine().scene()->canvas();
    // Nothing on the screen has changed, so without this the canvas would have no reason to
    // repaint the ranking.
    canvas.markAllDirty();
    canvas.draw(fb);
    EXPECT_NE(picture, crop(fb.pixels.data(), fb.width, 4, r));
    // The framebuffer now holds the boxes; marking everything again makes the next draw restore
    // the real text.
    canvas.markAllDirty();
}

} // namespace

TEST(NamesTest, EachNameThroughAWholeGame) {
    for (const auto& c : names()) {
        SCOPED_TRACE(c.label);
        Game g("names");
        g.title();
        typeName(g, c.typed);
        auto gm = GameManager::Instance.get();
        // Refusal has to leave both the list and the counter label untouched, and there is no game
        // to play afterwards.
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
            // Turns are told apart by index, not name: the "NUL inside" row is also kept as "Zed",
            // like the second player.
            bool oddTurn = tm->currentIndex == 0;
            if (oddTurn) {
                EXPECT_EQ(g.text("playerText"), c.kept);
                if (!sawName) expectLabelsFit(g, "play");
                sawName = true;
            }
            g.script(oddTurn ? "frames 24\ntap Valide" : "frames 24\ntap Echec");
        }
        // Guards against a game that ended before the odd name had a turn, which would skip the
        // checks in the loop.
        EXPECT_TRUE(sawName);
        // Highest score first, with the name shown literally: the bold markup row reads "<b>x</b>
        // : 16", tags included.
        EXPECT_EQ(g.text("scoreText"), c.kept + " : 16\nZed : 0\n");
        expectLabelsFit(g, "ranking");
        g.script("tap ClickShare\nframes 1");
        // Fatal, because the next line indexes the first share.
        ASSERT_EQ(g.backend().shares().size(), 1u);
        expectRankingDrawn(g, g.backend().shares()[0].files.at(0));
        // Names never reach the save file, which still reads.
        EXPECT_TRUE(save::loadInt(std::string(save::kCounterRateKey)).ok());
        EXPECT_TRUE(save::loadModeList(std::string(save::kModeListKey)).ok());
    }
}

// The odd name sits between two players called Max, so removing by name or by a wrong row would
// show up.
TEST(NamesTest, DeletingRemovesTheRowsOwnPlayer) {
    for (const auto& c : names()) {
        if (c.kept.empty()) continue;
        SCOPED_TRACE(c.label);
        Game g("delete");
        g.title();
        typeName(g, "Max");
        typeName(g, c.typed);
        typeName(g, "Max");
        // A reference to the live list, so the checks below see each deletion.
        auto& list = GameManager::Instance->PlayerList;
        // Kept as a pointer because the two Max entries can only be told apart by identity.
        auto firstMax = list[0];
        // Buttons count from 1, so 2 is the odd name; once it is gone, the second Max moves up to
        // that place.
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
