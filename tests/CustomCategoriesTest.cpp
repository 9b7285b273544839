// « Mes catégories »: what an entry may be, and the links that carry a list from one phone to another.
#include <gtest/gtest.h>

#include "Scripts/CustomCategories.h"

namespace {

// The fragment of a link carrying `payload` (raw bytes) in the given format.
std::string linkWith(const std::string& payload, const std::string& format = "1") {
    // Built through the real encoder so the tests say what goes in, not how it is spelled.
    std::string link = custom::linkFor("https://brindel.example/", {payload});
    return link.replace(link.find("#c=1.") + 3, 1, format);
}

} // namespace

TEST(CustomCategoriesTest, EntriesAreCleanedAndRefusedWithAReason) {
    struct Case {
        const char* typed;
        const char* cleaned;
        bool accepted;
    } cases[] = {
        {"surnoms de Julien", "surnoms de Julien", true},
        {"  plats ratés de mamie  ", "plats ratés de mamie", true},
        {"ab", "ab", false}, // two letters
        {"a\x01\x7f"
         "b",
         "ab", false}, // control characters dropped, then too short
        {"\xE2\x80\xAE"
         "secrets\xE2\x81\xA6",
         "secrets", true}, // bidi override and isolate dropped
        {"é\xFF"
         "tés",
         "étés", true},                                    // a byte that is not UTF-8
        {"chansons de l'été", "chansons de l'été", false}, // already there, written otherwise
        {"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", nullptr, false}, // 66
    };
    std::vector<std::string> list = {"Chansons de l'Ete"};
    for (auto& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string cleaned = custom::clean(c.typed);
        if (c.cleaned) {
            EXPECT_EQ(cleaned, c.cleaned);
        }
        std::string why = custom::refusal(list, cleaned);
        EXPECT_EQ(why.empty(), c.accepted) << why;
    }
    EXPECT_EQ(custom::refusal(list, "abc"), "");
    EXPECT_EQ(custom::refusal(list, std::string(60, 'x')), "");
    EXPECT_EQ(custom::refusal(list, "CHANSONS DE L'ÉTÉ"), "Déjà dans ta liste.");
    EXPECT_EQ(custom::refusal(list, "ab"), "Trop court : 3 caractères au moins.");

    std::vector<std::string> full;
    for (int i = 0; i < 200; ++i)
        full.push_back("entrée " + std::to_string(i));
    EXPECT_EQ(custom::refusal(full, "une de plus"), "Liste pleine : 200 catégories au plus.");
    EXPECT_EQ(custom::countText(1), "1 catégorie");
    EXPECT_EQ(custom::countText(12), "12 catégories");
}

TEST(CustomCategoriesTest, LinksCarryAListAndRefuseWhatCannotBeTrusted) {
    const std::vector<std::string> list = {"surnoms de Julien", "plats ratés de mamie",
                                           "Chloé 🦄 et ses chats"};
    const std::string link = custom::linkFor("https://brindel.example/jeu/#autre", list);
    EXPECT_EQ(link.rfind("https://brindel.example/jeu/#c=1.", 0), 0u) << link;
    EXPECT_EQ(link.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_",
                                     link.find('.', link.find('#')) + 1),
              std::string::npos)
        << "URL-safe";

    const std::string broken = "Ce lien de catégories est abîmé : rien n'a été ajouté.";
    struct Case {
        const char* what;
        std::string link;
        bool present;
        std::vector<std::string> entries;
        std::string problem;
    } cases[] = {
        {"a valid link", link, true, list, ""},
        {"the fragment alone", link.substr(link.find('#')), true, list, ""},
        {"no list at all", "https://brindel.example/", false, {}, ""},
        {"another fragment", "https://brindel.example/#top", false, {}, ""},
        {"no format", "https://brindel.example/#c=abc", true, {}, broken},
        {"a format that is not a number", linkWith("abc", "x"), true, {}, broken},
        {"format zero", linkWith("abc", "0"), true, {}, broken},
        {"not base64url", "https://brindel.example/#c=1.ab+c/d==", true, {}, broken},
        {"empty payload", "https://brindel.example/#c=1.", true, {}, broken},
        {"a dangling bit", "https://brindel.example/#c=1.YWJjZ", true, {}, broken},
        {"bytes that are not UTF-8", linkWith("ab\xC3"), true, {}, broken},
        {"a newer format",
         linkWith("abc", "2"),
         true,
         {},
         "Ce lien vient d'une version plus récente de Brindel : mets le jeu à jour pour l'ouvrir."},
        {"over 16 kB",
         custom::linkFor("https://brindel.example/",
                         std::vector<std::string>(600, "x" + std::string(25, 'y'))),
         true,
         {},
         "Ce lien de catégories est trop long : rien n'a été ajouté."},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto got = custom::readLink(c.link);
        EXPECT_EQ(got.present, c.present);
        EXPECT_EQ(got.entries, c.entries);
        EXPECT_EQ(got.problem, c.problem);
    }
}

// What a link brings is only ever entries that pass the rules: markup stays text, bidi and control
// characters go, repeats (of the list or within the link) are skipped, and the list never passes 200.
TEST(CustomCategoriesTest, ImportedEntriesFollowTheRules) {
    const std::vector<std::string> sent = {
        "<b>gras</b> & <script>alert(1)</script>",
        "\xE2\x80\xAE"
        "noms\tà\x1b l'envers",
        "Surnoms de Julien",
        "surnoms de julien",
        "ok",
        "  desserts de Noël  ",
        std::string(61, 'z'),
    };
    auto got = custom::readLink(custom::linkFor("https://brindel.example/", sent));
    ASSERT_EQ(got.problem, "");
    std::vector<std::string> mine = {"desserts de noel"};
    EXPECT_EQ(custom::merge(mine, got.entries), 3u);
    EXPECT_EQ(mine, (std::vector<std::string>{"desserts de noel", "<b>gras</b> & <script>alert(1)</script>",
                                              "nomsà l'envers", "Surnoms de Julien"}));

    std::vector<std::string> many;
    for (int i = 0; i < 198; ++i)
        many.push_back("catégorie " + std::to_string(i));
    EXPECT_EQ(custom::merge(many, {"une", "deux", "trois", "quatre"}), 2u);
    EXPECT_EQ(many.size(), 200u);
}
