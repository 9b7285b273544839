// « Mes catégories » on the screens: the editor, a game of the group's own entries, what a save file holds
// of them between runs, sharing a list and a friend's link offered on the title screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "Scripts/CustomCategories.h"
#include "Scripts/MenuSelector.h"
#include "Scripts/PhraseManager.h"
#include "Scripts/TurnManager.h"
#include "save/GameSave.h"
#include "scenes/Settings.h"
#include "tests/support/Files.h"
#include "tests/support/Harness.h"

using testing_support::Game;
using testing_support::readBytes;
using testing_support::writeBytes;

namespace {

const std::vector<std::string> kWritten = {"surnoms de Julien", "plats ratés de mamie",
                                           "excuses pour ne pas venir"};

std::string source(const std::string& rel) {
    return readBytes(std::string(BRINDEL_SOURCE_DIR) + "/" + rel);
}

std::string saveFile(const Game& g) {
    return g.saveDir() + "/" + std::string(save::kFileName);
}

// The entries on the editor's page, as shown.
std::vector<std::string> rows(Game& g) {
    std::vector<std::string> out;
    auto container = g.object<MenuSelector>("MenuSelector")->customEntries.lock();
    if (!container) return out;
    for (auto& row : container->children())
        if (auto text = row->findAs<ui::Label>("custom_text"); text && row->isShown())
            out.push_back(text->text());
    return out;
}

const char* kTwoPlayersToPacks = "tap playerInput\ntype Ana\nkey return\ntype Bo\nkey return\ntap GoToMode\n";

} // namespace

// The scripted session writes three entries (a repeat and a two-letter entry refused) and starts a game
// of that pack alone; every turn draws one of them, with « Cite » or, for a pair, « Citez »; one is
// deleted afterwards, and a second run of the program finds the pack and what is left of it.
TEST(CustomPackTest, AGameOfTheGroupsOwnEntriesThenTheListOnTheNextRun) {
    Game g("custom-game", 3);
    g.title();
    g.script(source("tests/scripts/custom_pack.txt"));
    auto tm = g.object<TurnManager>("TurnManager");
    std::set<std::string> drawn;
    bool sawPair = false;
    for (int turn = 0; turn < 40 && !g.shown("endPanel"); ++turn) {
        const std::string prompt = g.text("text1");
        const std::string opening = tm->currentlyInCoop ? "Citez " : "Cite ";
        sawPair = sawPair || tm->currentlyInCoop;
        ASSERT_EQ(prompt.rfind(opening, 0), 0u) << prompt;
        ASSERT_TRUE(prompt[opening.size()] == '3' || prompt[opening.size()] == '4') << prompt;
        const std::string entry = prompt.substr(opening.size() + 2);
        EXPECT_NE(std::find(kWritten.begin(), kWritten.end(), entry), kWritten.end()) << prompt;
        drawn.insert(entry);
        g.script("tap hiddenPanel\nframes 24\ntap Valide");
    }
    ASSERT_TRUE(g.shown("endPanel"));
    EXPECT_TRUE(sawPair);
    EXPECT_EQ(drawn.size(), kWritten.size());

    g.script(std::string("tap GoToTitle\n") + kTwoPlayersToPacks +
             "shown selected_icon 4\ntap EditCustom\nframes 1");
    EXPECT_EQ(rows(g), kWritten);
    g.script("tap DeleteCustom 2\nframes 1");
    EXPECT_EQ(rows(g), (std::vector<std::string>{kWritten[0], kWritten[2]}));
    g.script("tap CloseCustom\nexpect customCount 2 catégories\ntap GoToPlay\nscreen Play");

    EXPECT_EQ(testing_support::runProgram(
                  g.saveDir(),
                  std::string(kTwoPlayersToPacks) +
                      "expect customCount 2 catégories\nshown selected_icon 4\n"
                      "hidden selected_icon 1\ntap EditCustom\n"
                      "expect custom_text surnoms de Julien\n"
                      "tap DeleteCustom\ntap DeleteCustom\nexpect customCount Vide : touche le crayon\n"
                      "tap CloseCustom\nhidden selected_icon 4\n",
                  "--seed 4"),
              0);
    // Emptied, the pack is no longer ticked, and stays so.
    EXPECT_EQ(save::loadTextList(std::string(save::kCustomListKey)).valueOr({}), std::vector<std::string>{});
}

// Added with built-in packs, the group's entries come after theirs, in the order they were written.
TEST(CustomPackTest, EntriesJoinThePoolAfterTheBuiltInPacks) {
    Game g("custom-pool", 2);
    ASSERT_TRUE(save::saveTextList(std::string(save::kCustomListKey), kWritten).ok());
    g.play({"A", "B"}, {"Culture G", "Mes catégories"});
    auto pool = g.object<PhraseManager>("PhraseManager")->ModeList;
    ASSERT_GT(pool.size(), kWritten.size());
    std::vector<std::string> tail;
    for (size_t i = pool.size() - kWritten.size(); i < pool.size(); ++i)
        tail.push_back(pool[i]->phrase);
    EXPECT_EQ(tail, kWritten);
    EXPECT_EQ(pool.front()->category, "Culture G");
}

// A game of the group's own entries stopped mid-way comes back with its prompts; once the list has
// changed, the kept game no longer matches it and is set aside.
TEST(CustomPackTest, AKeptGameOfTheGroupsEntries) {
    Game g("custom-kept", 6);
    ASSERT_TRUE(save::saveTextList(std::string(save::kCustomListKey), kWritten).ok());
    g.play({"A", "B"}, {"Mes catégories"});
    g.script("tap CloseFirstPanel\nframes 24\ntap Valide\nframes 24\ntap Echec");
    const std::string prompt = g.text("text1");
    g.title();
    g.script("tap ResumeGame\nscreen Play");
    EXPECT_EQ(g.text("text1"), prompt);
    auto pool = g.object<PhraseManager>("PhraseManager")->ModeList;
    ASSERT_EQ(pool.size(), kWritten.size());
    for (size_t i = 0; i < pool.size(); ++i)
        EXPECT_EQ(pool[i]->phrase, kWritten[i]);

    ASSERT_TRUE(save::saveTextList(std::string(save::kCustomListKey), {kWritten[0], kWritten[1]}).ok());
    g.title();
    EXPECT_FALSE(g.shown("ResumeGame"));
}

// A save file from before the pack existed shows it unticked, says nothing about it, and stays byte for
// byte the same through a game; the first entry written puts the pack in the stored list.
TEST(CustomPackTest, TheSaveFileGainsThePackOnlyOnceItIsUsed) {
    Game g("custom-save", 5);
    auto pack = [](const char* name, bool on, const char* colour, int i) {
        return std::string("{\"name\":\"") + name + "\",\"selected\":" + (on ? "true" : "false") +
               ",\"color\":{" + colour + ",\"a\":255},\"image\":{\"$ref\":\"10" + std::to_string(i) +
               "\"},\"selected_icon\":{\"$ref\":\"20" + std::to_string(i) + "\"}}";
    };
    const std::string before = "{\"ModeList\":{\"__type\":\"ModeList\",\"value\":[" +
                               pack("Tout doux", false, "\"r\":46,\"g\":170,\"b\":110", 0) + "," +
                               pack("Culture G", true, "\"r\":52,\"g\":120,\"b\":230", 1) + "," +
                               pack("No Limit", false, "\"r\":222,\"g\":52,\"b\":92", 2) + "]}}";
    writeBytes(saveFile(g), before);
    g.title();
    g.script(std::string(kTwoPlayersToPacks) +
             "hidden selected_icon 1\nshown selected_icon 2\nhidden selected_icon 4\n"
             "expect customCount Vide : touche le crayon\ntap GoToPlay\nscreen Play");
    EXPECT_EQ(readBytes(saveFile(g)), before);
    for (auto& line : g.log())
        EXPECT_EQ(line.find("mended"), std::string::npos) << line;

    g.title();
    g.script(
        std::string(kTwoPlayersToPacks) +
        "tap EditCustom\ntap customInput\ntype chansons de l'été\nkey return\ntap CloseCustom\ntap GoToPlay");
    auto stored = save::loadModeList(std::string(save::kModeListKey));
    ASSERT_TRUE(stored.ok());
    ASSERT_EQ(stored.value().size(), 4u);
    EXPECT_EQ(stored.value().back()->name, "Mes catégories");
    EXPECT_FALSE(stored.value().back()->selected);
    EXPECT_EQ(save::loadTextList(std::string(save::kCustomListKey)).valueOr({}),
              std::vector<std::string>{"chansons de l'été"});
}

// « Partager » hands over a link to the page that brings the list back; with no address for the phone
// build there is no link to make, and no button.
TEST(CustomPackTest, ShareCustomHandsOverALinkToThePage) {
    {
        Game g("custom-noshare");
        g.title();
        g.script(std::string(kTwoPlayersToPacks) + "tap EditCustom\nshown CloseCustom");
        EXPECT_EQ(g.run().element("ShareCustom"), nullptr);
    }
    testing_support::LinkAddresses links;
    settings::setPageUrl("https://example.org/brindel/");
    Game g("custom-share");
    ASSERT_TRUE(save::saveTextList(std::string(save::kCustomListKey), kWritten).ok());
    g.title();
    g.script(std::string(kTwoPlayersToPacks) + "tap EditCustom\ntap ShareCustom");
    ASSERT_EQ(g.backend().shares().size(), 1u);
    const std::string link = g.backend().shares().back().text;
    EXPECT_EQ(link.rfind("https://example.org/brindel/#", 0), 0u) << link;
    EXPECT_TRUE(g.backend().shares().back().files.empty());
    auto read = custom::readLink(link);
    EXPECT_EQ(read.problem, "");
    EXPECT_EQ(read.entries, kWritten);
}

// A long list goes page by page, each delete button taking its own entry, whatever the page; a list too
// long for a link says so and shares nothing.
TEST(CustomPackTest, PagesOfEntriesAndAListTooLongToShare) {
    testing_support::LinkAddresses links;
    settings::setPageUrl("https://example.org/brindel/");
    std::vector<std::string> many;
    for (int i = 0; i < 200; ++i) // 60 characters, half of them two bytes long
        many.push_back("catégorie numéro " + std::to_string(1000 + i) + " " + std::string(18, 'x') +
                       "éééééééééééééééééé");
    Game g("custom-pages");
    ASSERT_TRUE(save::saveTextList(std::string(save::kCustomListKey), many).ok());
    g.title();
    g.script(std::string(kTwoPlayersToPacks) + "expect customCount 200 catégories\ntap EditCustom\nframes 1");
    auto menu = g.object<MenuSelector>("MenuSelector");
    const int rowsPerPage = menu->customRows;
    ASSERT_GT(rowsPerPage, 1);
    auto page = [&](int first) {
        return std::vector<std::string>(many.begin() + first,
                                        many.begin() + std::min(first + rowsPerPage, 200));
    };
    EXPECT_EQ(rows(g), page(0));
    g.script("tap CustomNextPage\ntap CustomNextPage\nframes 1");
    EXPECT_EQ(rows(g), page(2 * rowsPerPage));
    g.script("tap DeleteCustom 2\nframes 1");
    many.erase(many.begin() + 2 * rowsPerPage + 1);
    EXPECT_EQ(rows(g), page(2 * rowsPerPage));
    EXPECT_EQ(save::loadTextList(std::string(save::kCustomListKey)).valueOr({}), many);
    g.script("tap CustomPreviousPage\nframes 1");
    EXPECT_EQ(rows(g), page(rowsPerPage));

    ASSERT_GT(custom::linkFor("https://example.org/brindel/", many).size(), custom::kMaxLinkBytes);
    g.script(
        "tap ShareCustom\nexpect customRefusal Liste trop longue pour un lien : retire quelques catégories.");
    EXPECT_TRUE(g.backend().shares().empty());
}

// A friend's link on the title screen: what would really be added is counted and added on « Ajouter »;
// declining, or a link that cannot be used, changes nothing.
TEST(CustomPackTest, AFriendsLinkIsOfferedOnTheTitleScreen) {
    const std::vector<std::string> sent = {"surnoms de Julien", "<i>films</i> de \"Noël\"",
                                           "\xE2\x80\xAE"
                                           "ok",
                                           "SURNOMS DE JULIEN", "desserts ratés"};
    const std::string link = custom::linkFor("https://example.org/", sent);
    struct Case {
        const char* what;
        std::string link;
        const char* answer; // the control tapped
        std::string line;
        std::vector<std::string> after;
    } cases[] = {
        {"accepted",
         link,
         "AcceptSharedCustom",
         "Ajouter 2 catégories de tes amis ?",
         {"surnoms de Julien", "plats ratés de mamie", "<i>films</i> de \"Noël\"", "desserts ratés"}},
        {"declined",
         link,
         "RefuseSharedCustom",
         "Ajouter 2 catégories de tes amis ?",
         {"surnoms de Julien", "plats ratés de mamie"}},
        {"all there already",
         custom::linkFor("https://example.org/", {"Plats ratés de mamie"}),
         "RefuseSharedCustom",
         "Tu as déjà toutes les catégories de ce lien.",
         {"surnoms de Julien", "plats ratés de mamie"}},
        {"malformed",
         "https://example.org/#c=1.%%%",
         "RefuseSharedCustom",
         "Ce lien de catégories est abîmé : rien n'a été ajouté.",
         {"surnoms de Julien", "plats ratés de mamie"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Game g("custom-link");
        ASSERT_TRUE(save::saveTextList(std::string(save::kCustomListKey),
                                       {"surnoms de Julien", "plats ratés de mamie"})
                        .ok());
        const std::string stored = readBytes(saveFile(g));
        custom::setOpeningLink(c.link);
        g.title();
        g.script("shown importPanel\nexpect importText " + c.line);
        EXPECT_EQ(g.shown("AcceptSharedCustom"), c.line.rfind("Ajouter", 0) == 0);
        g.script(std::string("tap ") + c.answer + "\nhidden importPanel");
        EXPECT_EQ(save::loadTextList(std::string(save::kCustomListKey)).valueOr({}), c.after);
        if (c.after.size() == 2) {
            EXPECT_EQ(readBytes(saveFile(g)), stored) << "nothing written";
        }
        g.title();
        EXPECT_FALSE(g.shown("importPanel")) << "the link is offered once";
    }
    // The program takes the link as it is given on its command line.
    std::string dir = testing_support::freshDir("custom-link-run");
    EXPECT_EQ(testing_support::runProgram(dir,
                                          "expect importText Ajouter 3 catégories de tes amis ?\n"
                                          "tap AcceptSharedCustom\n" +
                                              std::string(kTwoPlayersToPacks) +
                                              "expect customCount 3 catégories\n",
                                          "--link '" + link + "'"),
              0);
}
