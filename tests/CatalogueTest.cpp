// The shipped catalogue: pack grouping, the form of each phrase, no repeats, and French spelling.
// Every phrase is shown after "Cite 3 " or "Citez 4 ", so a bad one is seen by every group that draws it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Scripts/PackNames.h"
#include "Scripts/PhraseMaker.h"

namespace {

// Built once, as the game builds it at start-up. Awake is not called: the class-wide Instance stays
// free for the tests that load screens.
const std::vector<std::shared_ptr<PhraseData>>& catalogue() {
    static const std::shared_ptr<PhraseMaker> maker = [] {
        auto m = std::make_shared<PhraseMaker>();
        m->Start();
        return m;
    }();
    return maker->PhraseList;
}

std::string quoted(const PhraseData& e) {
    return e.category + ": \"" + e.phrase + "\"";
}

// UTF-8 to code points; false on a malformed sequence.
bool decode(const std::string& s, std::u32string& out) {
    out.clear();
    for (size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + extra >= s.size()) return false;
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            unsigned char t = s[i + k];
            if ((t >> 6) != 2) return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return true;
}

std::string encode(char32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += char(cp);
    } else if (cp < 0x800) {
        s += char(0xC0 | (cp >> 6));
        s += char(0x80 | (cp & 0x3F));
    } else {
        s += char(0xE0 | (cp >> 12));
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    }
    return s;
}

// The accented letters French writes, each with its unaccented lower-case form.
struct Accented {
    char32_t letter;
    const char* folded;
    bool upper;
};
constexpr Accented kAccented[] = {
    {U'à', "a", false}, {U'â', "a", false},  {U'ä', "a", false},  {U'ç', "c", false}, {U'é', "e", false},
    {U'è', "e", false}, {U'ê', "e", false},  {U'ë', "e", false},  {U'î', "i", false}, {U'ï', "i", false},
    {U'ô', "o", false}, {U'ö', "o", false},  {U'ù', "u", false},  {U'û', "u", false}, {U'ü', "u", false},
    {U'ÿ', "y", false}, {U'œ', "oe", false}, {U'æ', "ae", false}, {U'À', "a", true},  {U'Â', "a", true},
    {U'Ä', "a", true},  {U'Ç', "c", true},   {U'É', "e", true},   {U'È', "e", true},  {U'Ê', "e", true},
    {U'Ë', "e", true},  {U'Î', "i", true},   {U'Ï', "i", true},   {U'Ô', "o", true},  {U'Ö', "o", true},
    {U'Ù', "u", true},  {U'Û', "u", true},   {U'Ü', "u", true},   {U'Ÿ', "y", true},  {U'Œ', "oe", true},
    {U'Æ', "ae", true},
};

const Accented* accented(char32_t c) {
    for (const Accented& a : kAccented)
        if (a.letter == c) return &a;
    return nullptr;
}

bool isLower(char32_t c) {
    return (c >= U'a' && c <= U'z') || (accented(c) && !accented(c)->upper);
}
bool isUpper(char32_t c) {
    return (c >= U'A' && c <= U'Z') || (accented(c) && accented(c)->upper);
}
bool isDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}
bool isAllowed(char32_t c) {
    return isLower(c) || isUpper(c) || isDigit(c) || c == U' ' || c == U'\'' || c == U'"' || c == U'-' ||
           c == U'(' || c == U')';
}

// Words that may open a phrase with a capital: proper nouns and acronyms.
const std::set<std::string> kCapitalStarts = {"DJ", "États", "Pokémon"};

// What is wrong with the form of one phrase, or "" when nothing is.
std::string formProblem(const std::string& phrase) {
    std::u32string cps;
    if (!decode(phrase, cps)) return "not valid UTF-8";
    if (cps.size() < 4 || cps.size() > 58) return std::to_string(cps.size()) + " characters, want 4 to 58";
    for (char32_t c : cps) {
        if (!isAllowed(c)) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "U+%04X", unsigned(c));
            return std::string("character ") + hex + " '" + encode(c) + "' not allowed";
        }
    }
    if (cps.front() == U' ' || cps.back() == U' ') return "leading or trailing space";
    if (phrase.find("  ") != std::string::npos) return "doubled space";
    size_t quotes = 0;
    int depth = 0;
    for (char32_t c : cps) {
        quotes += c == U'"';
        depth += (c == U'(') - (c == U')');
        if (depth < 0) break;
    }
    if (quotes % 2) return "odd number of double quotes";
    if (depth != 0) return "unbalanced parentheses";
    if (isUpper(cps.front())) {
        std::string first = phrase.substr(0, phrase.find(' '));
        if (!kCapitalStarts.count(first))
            return "capital first letter, and \"" + first + "\" is no known proper noun";
    } else if (!isLower(cps.front())) {
        return "does not start with a letter";
    }
    return "";
}

// Case- and accent-folded words, without articles and small linking words, each without its plural mark:
// two phrases that fold alike are the same category for the players.
const std::set<std::string> kDropped = {"le", "la", "les", "l", "un", "une", "des",
                                        "du", "de", "d",   "a", "au", "aux"};

std::string singular(std::string w) {
    if (w.size() <= 2) return w;
    if (w.size() > 4 && w.ends_with("aux") && !w.ends_with("eaux")) return w.substr(0, w.size() - 3) + "al";
    if (w.back() == 's' || w.back() == 'x') w.pop_back();
    return w;
}

std::string fold(const std::string& phrase) {
    std::u32string cps;
    decode(phrase, cps);
    std::string plain;
    for (char32_t c : cps) {
        if (c >= U'A' && c <= U'Z')
            plain += char(c - U'A' + U'a');
        else if ((c >= U'a' && c <= U'z') || isDigit(c))
            plain += char(c);
        else if (const Accented* a = accented(c))
            plain += a->folded;
        else
            plain += ' ';
    }
    std::istringstream words(plain);
    std::string w, out;
    while (words >> w) {
        if (kDropped.count(w)) continue;
        if (!out.empty()) out += ' ';
        out += singular(w);
    }
    return out;
}

std::string sourcePath(const char* relative) {
    return std::string(BRINDEL_SOURCE_DIR) + "/" + relative;
}

// Lines of a word list, without # comments and blank lines.
std::set<std::string> readWordList(const std::string& path, bool& ok) {
    std::set<std::string> words;
    std::ifstream in(path);
    ok = bool(in);
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        words.insert(line.substr(start));
    }
    return words;
}

// "d'Astérix" -> "Astérix": the dictionary knows the elided article, the allowlist holds the word.
std::string withoutElision(const std::string& word) {
    for (const char* prefix :
         {"jusqu'", "lorsqu'", "puisqu'", "qu'", "c'", "d'", "j'", "l'", "m'", "n'", "s'", "t'"}) {
        std::string p = prefix;
        if (word.size() > p.size() && word.compare(0, p.size(), p) == 0) return word.substr(p.size());
    }
    return word;
}

// Words of a phrase as the spell checker splits them: hyphens and apostrophes stay inside a word.
std::vector<std::string> words(const std::string& phrase) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : phrase + " ") {
        if (c == ' ' || c == '"' || c == '(' || c == ')') {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    return out;
}

} // namespace

TEST(CatalogueTest, PacksInOrderEachTaggedWithItsNameAndLargeEnough) {
    struct Pack {
        const char* name;
        size_t minimum;
    };
    const Pack expected[] = {{packs::ToutDoux, 455}, {packs::NoLimit, 172}, {packs::CultureG, 202}};

    // Runs of consecutive entries with one category: exactly the three packs, once each, in order.
    std::vector<std::pair<std::string, size_t>> runs;
    for (const auto& e : catalogue()) {
        if (runs.empty() || runs.back().first != e->category) runs.push_back({e->category, 0});
        ++runs.back().second;
    }
    std::ostringstream seen;
    for (auto& [name, n] : runs)
        seen << " [" << name << " x" << n << "]";
    ASSERT_EQ(runs.size(), std::size(expected)) << "groups in catalogue order:" << seen.str();
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].first, expected[i].name) << "group " << i + 1 << "; groups:" << seen.str();
        EXPECT_GE(runs[i].second, expected[i].minimum) << expected[i].name << " has too few phrases";
    }
}

TEST(CatalogueTest, EveryPhraseIsWellFormed) {
    // The checker itself, on phrases it must refuse; the catalogue is then held to it.
    const std::vector<std::string> refused = {
        "abc",
        "x" + std::string(58, 'y'),
        "animaux <b>gras</b>",
        "films [cultes]",
        " animaux",
        "animaux ",
        "animaux  rapides",
        "mots \"oui",
        "pays (du nord",
        "Animaux rapides",
        "Énormes trucs",
        "3 animaux",
        "\xC3 cassé",
        "fleurs \xE2\x80\x99",
    };
    for (const std::string& bad : refused)
        EXPECT_NE(formProblem(bad), "") << "accepted: \"" << bad << "\"";
    for (const char* good : {"États américains", "choses qui font \"boum\"", "œufs à la coque (durs)"})
        EXPECT_EQ(formProblem(good), "") << "refused: \"" << good << "\"";

    std::string problems;
    for (const auto& e : catalogue()) {
        std::string p = formProblem(e->phrase);
        if (!p.empty()) problems += "\n  " + quoted(*e) + ": " + p;
    }
    EXPECT_TRUE(problems.empty()) << "phrases with a bad form:" << problems;
}

TEST(CatalogueTest, NoPhraseRepeatedWithinOrAcrossPacks) {
    // Near repeats that must fold alike, and neighbours that must not.
    struct Pair {
        const char* a;
        const char* b;
        bool same;
    };
    const Pair pairs[] = {
        {"personnages de Disney", "personnages Disney", true},
        {"instruments à vent", "Instrument à vent", true},
        {"Pierres Précieuses", "pierre précieuse", true},
        {"arts martiaux", "art martial", true},
        {"métiers de la mer", "métiers des mers", true},
        {"choses qui font \"boum\"", "choses qui font boum", true},
        {"noms pour un chien", "noms pour un chat", false},
        {"fruits rouges", "trucs rouges", false},
    };
    for (const Pair& p : pairs)
        EXPECT_EQ(fold(p.a) == fold(p.b), p.same) << "\"" << p.a << "\" / \"" << p.b << "\" fold to \""
                                                  << fold(p.a) << "\" / \"" << fold(p.b) << "\"";

    std::map<std::string, std::vector<std::string>> byFolded;
    for (const auto& e : catalogue())
        byFolded[fold(e->phrase)].push_back(quoted(*e));
    std::string repeats;
    for (const auto& [key, all] : byFolded) {
        if (all.size() < 2) continue;
        repeats += "\n  [" + key + "]";
        for (const std::string& s : all)
            repeats += "  " + s;
    }
    EXPECT_TRUE(repeats.empty()) << "phrases that repeat one another:" << repeats;
}

TEST(CatalogueTest, EveryWordIsFrenchOrAllowed) {
    bool haveList = false;
    const std::string listPath = sourcePath("tests/data/catalogue-allowlist.txt");
    const std::set<std::string> allowed = readWordList(listPath, haveList);
    ASSERT_TRUE(haveList) << "cannot read " << listPath;

    // One phrase a line, plus a word no dictionary has, to prove the checker really checks.
    const std::string probe = "brindelzqxw";
    std::string path = (std::filesystem::temp_directory_path() / "brindel-catalogue-XXXXXX").string();
    int fd = mkstemp(path.data());
    ASSERT_GE(fd, 0) << "cannot create a temporary file";
    close(fd);
    {
        std::ofstream out(path);
        for (const auto& e : catalogue())
            out << e->phrase << '\n';
        out << probe << '\n';
    }
    const std::string cmd = "hunspell -d fr_FR -i UTF-8 -l '" + path + "' 2>/dev/null";
    std::vector<std::string> unknown;
    int status = -1;
    if (FILE* pipe = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, pipe)) {
            std::string w = buf;
            while (!w.empty() && (w.back() == '\n' || w.back() == '\r'))
                w.pop_back();
            if (!w.empty()) unknown.push_back(w);
        }
        status = pclose(pipe);
    }
    std::filesystem::remove(path);
    const bool probed = std::find(unknown.begin(), unknown.end(), probe) != unknown.end();
    const int code = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ASSERT_TRUE(code == 0 && probed) << "hunspell with the fr_FR dictionary is missing or broken (`" << cmd
                                     << "` exited with code " << code
                                     << (code == 0 ? ", checking nothing" : "")
                                     << "); run ./brindel test, which installs them";

    std::set<std::string> bad;
    for (const std::string& w : unknown)
        if (w != probe && !allowed.count(withoutElision(w))) bad.insert(w);
    std::string report;
    for (const std::string& w : bad) {
        report += "\n  " + w + " in:";
        for (const auto& e : catalogue()) {
            auto ws = words(e->phrase);
            if (std::find(ws.begin(), ws.end(), w) != ws.end()) report += " " + quoted(*e) + ";";
        }
    }
    EXPECT_TRUE(report.empty()) << "words hunspell does not know (fix the phrase, or add a proper noun to "
                                << listPath << "):" << report;
}
