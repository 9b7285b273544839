// The shipped catalogue: pack grouping, the form of each phrase, its voice, French typography, the
// themes and templates of each pack, near repeats, the font that draws it, and French spelling.
// Every phrase is shown after « Cite 3 » or « Citez 4 », so a bad one is seen by every group that draws it.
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
#include "Scripts/PhraseTables.h"
#include "platform/render/FontFace.h"
#include "platform/ui/Label.h"
#include "tests/support/Harness.h"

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
constexpr char32_t kApostrophe = U'’', kOpenQuote = U'«', kCloseQuote = U'»', kNoBreakSpace = 0xA0;

bool isAllowed(char32_t c) {
    return isLower(c) || isUpper(c) || isDigit(c) || c == U' ' || c == kApostrophe || c == kOpenQuote ||
           c == kCloseQuote || c == kNoBreakSpace || c == U'-' || c == U'(' || c == U')';
}

// Words that may open a phrase with a capital: proper nouns and acronyms.
const std::set<std::string> kCapitalStarts = {"DJ", "États", "Pokémon"};

// What is wrong with the form of one phrase, or "" when nothing is. French typography: ’ and « », with a
// no-break space inside the guillemets; a number is written in words, except a year or a decade
// (« années 1980 »), and a century in Roman numerals (« XIXe siècle »).
std::string formProblem(const std::string& phrase) {
    std::u32string cps;
    if (!decode(phrase, cps)) return "not valid UTF-8";
    if (cps.size() < 4 || cps.size() > 58) return std::to_string(cps.size()) + " characters, want 4 to 58";
    for (char32_t c : cps) {
        if (!isAllowed(c)) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "U+%04X", unsigned(c));
            return std::string("character ") + hex + " '" + encode(c) + "' not allowed" +
                   (c == U'\''  ? " (French writes ’)"
                    : c == U'"' ? " (French writes « »)"
                                : "");
        }
    }
    if (cps.front() == U' ' || cps.back() == U' ') return "leading or trailing space";
    if (phrase.find("  ") != std::string::npos) return "doubled space";
    if (isDigit(cps.front())) return "a digit right after the count";
    int depth = 0;
    bool quoted = false;
    for (size_t i = 0; i < cps.size(); ++i) {
        const char32_t c = cps[i];
        depth += (c == U'(') - (c == U')');
        if (depth < 0) break;
        if (c == kOpenQuote) {
            if (quoted) return "« inside « »";
            if (i + 1 == cps.size() || cps[i + 1] != kNoBreakSpace)
                return "« without a no-break space after it";
            quoted = true;
        } else if (c == kCloseQuote) {
            if (!quoted) return "» without its «";
            if (cps[i - 1] != kNoBreakSpace) return "» without a no-break space before it";
            quoted = false;
        } else if (c == kNoBreakSpace) {
            const bool inGuillemets =
                (i > 0 && cps[i - 1] == kOpenQuote) || (i + 1 < cps.size() && cps[i + 1] == kCloseQuote);
            if (!inGuillemets) return "no-break space outside « »";
        }
    }
    if (quoted) return "« without its »";
    if (depth != 0) return "unbalanced parentheses";
    for (size_t i = 0; i < cps.size();) {
        if (!isDigit(cps[i])) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < cps.size() && isDigit(cps[j]))
            ++j;
        if (j - i != 4) return "a number in digits (write it in words; only a year takes digits)";
        i = j;
    }
    if (phrase.find("ème siècle") != std::string::npos || phrase.find("eme siècle") != std::string::npos)
        return "a century written « ème » (write « XIXe siècle »)";
    if (phrase.find("années ") != std::string::npos) {
        const size_t at = phrase.find("années ") + std::string("années ").size();
        if (at < phrase.size() && isDigit(char32_t(phrase[at])) &&
            (at + 4 > phrase.size() || !std::all_of(phrase.begin() + long(at), phrase.begin() + long(at + 4),
                                                    [](char c) { return c >= '0' && c <= '9'; })))
            return "a decade in two digits (write « années 1980 »)";
    }
    if (isUpper(cps.front())) {
        std::string first = phrase.substr(0, phrase.find(' '));
        if (!kCapitalStarts.count(first))
            return "capital first letter, and \"" + first + "\" is no known proper noun";
    } else if (!isLower(cps.front())) {
        return "does not start with a letter";
    }
    return "";
}

// Lower-case words of a phrase, split at spaces and guillemets; an elided article or pronoun
// (« qu’ », « t’ ») stays a word of its own, ending with its apostrophe.
std::vector<std::string> plainWords(const std::string& phrase) {
    std::u32string cps;
    decode(phrase, cps);
    std::vector<std::string> out;
    std::string cur;
    auto flush = [&] {
        if (!cur.empty()) out.push_back(cur);
        cur.clear();
    };
    for (char32_t c : cps) {
        if (c >= U'A' && c <= U'Z') {
            cur += char(c - U'A' + U'a');
        } else if (const Accented* a = accented(c); a && a->upper) {
            // Lower-case accented letters sit 0x20 below their capitals in Latin-1, except Œ and Ÿ.
            cur += encode(c == U'Œ' ? U'œ' : c == U'Ÿ' ? U'ÿ' : c + 0x20);
        } else if (c == kApostrophe) {
            cur += encode(c);
            flush();
        } else if (c == U' ' || c == kNoBreakSpace || c == kOpenQuote || c == kCloseQuote || c == U'(' ||
                   c == U')') {
            flush();
        } else {
            cur += encode(c);
        }
    }
    flush();
    return out;
}

// Words by which a phrase speaks to a player, or for one: every phrase is read after « Cite 3 » to one
// player and after « Citez 4 » to two, so only the impersonal voice fits both.
const std::set<std::string> kPersonal = {
    "tu",  "te",    "t’", "toi", "ton", "ta", "tes", "tien", "tienne", "tiens", "tiennes", "vous",  "votre",
    "vos", "vôtre", "je", "j’",  "me",  "m’", "moi", "mon",  "ma",     "mes",   "nous",    "notre", "nos",
};

// Compound nouns that hold a pronoun without speaking to anyone.
const std::set<std::string> kImpersonalCompounds = {"rendez-vous", "vis-à-vis", "m’as-tu-vu"};

// The first word by which a phrase speaks to or for a player (« toi-même » counts), or "".
std::string personalWord(const std::string& phrase) {
    for (const std::string& word : plainWords(phrase)) {
        if (kImpersonalCompounds.count(word)) continue;
        std::istringstream parts(std::string(word.begin(), word.end()));
        std::string part;
        while (std::getline(parts, part, '-'))
            if (kPersonal.count(part)) return part;
    }
    return "";
}

// The first two words of a phrase, elisions spelt out: « choses qu’on » and « choses que l’on » are one
// template, as are « personnages d’Astérix » and « personnages de Tintin ».
std::string templateOf(const std::string& phrase) {
    static const std::map<std::string, std::string> kElided = {
        {"qu’", "que"}, {"d’", "de"}, {"l’", "le"}, {"j’", "je"}, {"t’", "te"}, {"s’", "se"}, {"n’", "ne"},
    };
    std::vector<std::string> ws;
    for (std::string w : plainWords(phrase)) {
        if (auto it = kElided.find(w); it != kElided.end()) w = it->second;
        ws.push_back(w);
        if (ws.size() == 2) break;
    }
    std::string out;
    for (const std::string& w : ws)
        out += (out.empty() ? "" : " ") + w;
    return out;
}

// Content words: case and accents folded, each without its plural mark, articles and linking words
// dropped. Two phrases with the same content words are the same category for the players.
const std::set<std::string> kDropped = {
    "le",
    "la",
    "les",
    "l",
    "un",
    "une",
    "des",
    "du",
    "de",
    "d",
    "a",
    "au",
    "aux",
    "qui",
    "que",
    "qu",
    "on",
    "l",
    "en",
    "dans",
    "sur",
    "pour",
    "avec",
    "par",
    "et",
    "ou",
    "se",
    "s",
    "y",
    "est",
    "sont",
    // « sortes de chaussures » asks for chaussures; « genres de films » does not ask for films, so it stays.
    "sorte",
    "sortes",
    "type",
    "types",
    "variete",
    "varietes",
    "espece",
    "especes",
};

std::string singular(std::string w) {
    if (w.size() <= 2) return w;
    if (w.size() > 4 && w.ends_with("aux") && !w.ends_with("eaux")) return w.substr(0, w.size() - 3) + "al";
    if (w.back() == 's' || w.back() == 'x') w.pop_back();
    return w;
}

std::vector<std::string> contentWords(const std::string& phrase) {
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
    std::vector<std::string> out;
    std::string w;
    while (words >> w)
        if (!kDropped.count(w)) out.push_back(singular(w));
    return out;
}

// Groups of wordings that ask for the same answers, one group a line, forms separated by « = »; each
// form is folded like a phrase, and every form of a group reads as its first.
struct Synonyms {
    std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> rewrites; // form -> first
};

// The content words of a phrase with every synonym replaced by the first form of its group, as a
// sorted set: the key under which two phrases repeat one another.
std::string fold(const std::string& phrase, const Synonyms& synonyms) {
    std::vector<std::string> ws = contentWords(phrase);
    for (const auto& [from, to] : synonyms.rewrites) {
        for (size_t i = 0; i + from.size() <= ws.size();) {
            if (std::equal(from.begin(), from.end(), ws.begin() + long(i))) {
                ws.erase(ws.begin() + long(i), ws.begin() + long(i + from.size()));
                ws.insert(ws.begin() + long(i), to.begin(), to.end());
                i += to.size();
            } else {
                ++i;
            }
        }
    }
    std::set<std::string> set(ws.begin(), ws.end());
    std::string out;
    for (const std::string& w : set)
        out += (out.empty() ? "" : " ") + w;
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

// « d’Astérix » -> « Astérix »: the dictionary knows the elided article, the allowlist holds the word.
std::string withoutElision(const std::string& word) {
    for (const char* prefix :
         {"jusqu’", "lorsqu’", "puisqu’", "qu’", "c’", "d’", "j’", "l’", "m’", "n’", "s’"}) {
        std::string p = prefix;
        if (word.size() > p.size() && word.compare(0, p.size(), p) == 0) return word.substr(p.size());
    }
    return word;
}

// Words of a phrase as the spell checker splits them: hyphens and apostrophes stay inside a word.
std::vector<std::string> words(const std::string& phrase) {
    std::vector<std::string> out;
    std::string cur;
    std::u32string cps;
    decode(phrase + " ", cps);
    for (char32_t c : cps) {
        if (c == U' ' || c == kNoBreakSpace || c == kOpenQuote || c == kCloseQuote || c == U'(' ||
            c == U')') {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += encode(c);
        }
    }
    return out;
}

Synonyms readSynonyms(const std::string& path, bool& ok) {
    Synonyms out;
    for (const std::string& line : readWordList(path, ok)) {
        std::vector<std::vector<std::string>> forms;
        size_t from = 0;
        while (from <= line.size()) {
            size_t to = line.find('=', from);
            if (to == std::string::npos) to = line.size();
            forms.push_back(contentWords(line.substr(from, to - from)));
            from = to + 1;
        }
        for (size_t i = 1; i < forms.size(); ++i)
            if (!forms[i].empty()) out.rewrites.push_back({forms[i], forms[0]});
    }
    // Longer forms first, so that « animaux à plumes » is read before « animaux ».
    std::stable_sort(out.rewrites.begin(), out.rewrites.end(),
                     [](auto& x, auto& y) { return x.first.size() > y.first.size(); });
    return out;
}

const Synonyms& synonyms() {
    static const Synonyms list = [] {
        bool ok = false;
        Synonyms s = readSynonyms(sourcePath("tests/data/catalogue-synonyms.txt"), ok);
        EXPECT_TRUE(ok) << "cannot read tests/data/catalogue-synonyms.txt";
        return s;
    }();
    return list;
}

struct PackTable {
    const char* name;
    const phrases::Table& table;
    const char* file;
};
std::vector<PackTable> tables() {
    return {{packs::ToutDoux, phrases::toutDouxTable(), "Scripts/phrases/ToutDoux.inc"},
            {packs::NoLimit, phrases::noLimitTable(), "Scripts/phrases/NoLimit.inc"},
            {packs::CultureG, phrases::cultureTable(), "Scripts/phrases/Culture.inc"}};
}

std::string percent(size_t n, size_t of) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f %%", 100.0 * double(n) / double(of));
    return buf;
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
        "pays (du nord",
        "Animaux rapides",
        "Énormes trucs",
        "3 animaux",
        "\xC3 cassé",
        "animaux qu'on caresse",
        "choses qui font \"boum\"",
        "choses qui font « boum »",
        "choses qui font «\u00A0boum",
        "choses qui font boum\u00A0»",
        "mots qu’on crie à\u00A0tue-tête",
        "choses qu’on dit à 3 heures du matin",
        "chansons des années 80",
        "écrivains du 19e siècle",
        "écrivains du XIXème siècle",
    };
    for (const std::string& bad : refused)
        EXPECT_NE(formProblem(bad), "") << "accepted: \"" << bad << "\"";
    for (const char* good :
         {"États américains", "choses qui font «\u00A0boum\u00A0»", "œufs à la coque (durs)",
          "tubes des années 1980", "écrivains du XIXe siècle", "animaux qu’on caresse"})
        EXPECT_EQ(formProblem(good), "") << "refused: \"" << good << "\"";

    std::string problems;
    for (const auto& e : catalogue()) {
        std::string p = formProblem(e->phrase);
        if (!p.empty()) problems += "\n  " + quoted(*e) + ": " + p;
    }
    EXPECT_TRUE(problems.empty()) << "phrases with a bad form:" << problems;
}

TEST(CatalogueTest, NoPhraseSpeaksToOrForOnePlayer) {
    for (const char* bad : {"choses que tu ranges dans ton armoire", "plats de ta grand-mère",
                            "signes que t’as trop bu", "choses plus grandes que toi", "Tes amis",
                            "choses à faire toi-même", "vos films préférés", "mes manies"})
        EXPECT_NE(personalWord(bad), "") << "not caught: " << bad;
    for (const char* good : {"tortues", "métiers de la télé", "tempêtes", "tonneaux", "pires rendez-vous"})
        EXPECT_EQ(personalWord(good), "") << "wrongly caught: " << good;

    std::string found;
    for (const auto& e : catalogue())
        if (std::string w = personalWord(e->phrase); !w.empty())
            found += "\n  " + quoted(*e) + ": « " + w + " »";
    EXPECT_TRUE(found.empty()) << "phrases that speak to or for one player:" << found;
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
        {"choses qui font «\u00A0boum\u00A0»", "choses qui font boum", true},
        {"animaux qui vivent dans la mer", "animaux de la mer", true},
        {"oiseaux", "animaux à plumes", true},
        {"dinosaures", "animaux préhistoriques", true},
        {"métiers de l’hôpital", "métiers de la santé", true},
        {"traductions du mot «\u00A0merci\u00A0»", "façons de dire merci", true},
        {"choses rouges", "trucs rouges", true},
        {"petites bêtes du jardin", "petits animaux du jardin", true},
        {"sortes de chaussures", "chaussures", true},
        {"types de bateaux", "bateaux", true},
        {"objets pointus", "trucs qui piquent", true},
        {"objets qui ont des roues", "trucs qui roulent", true},
        {"synonymes de «\u00A0ivre\u00A0»", "façons de dire «\u00A0ivre\u00A0»", true},
        {"genres de films", "films", false},
        {"noms pour un chien", "noms pour un chat", false},
        {"fruits rouges", "trucs rouges", false},
        {"oiseaux marins", "oiseaux", false},
        {"animaux de la forêt", "animaux de la ferme", false},
    };
    for (const Pair& p : pairs)
        EXPECT_EQ(fold(p.a, synonyms()) == fold(p.b, synonyms()), p.same)
            << "\"" << p.a << "\" / \"" << p.b << "\" fold to \"" << fold(p.a, synonyms()) << "\" / \""
            << fold(p.b, synonyms()) << "\"";

    std::map<std::string, std::vector<std::string>> byFolded;
    for (const auto& e : catalogue())
        byFolded[fold(e->phrase, synonyms())].push_back(quoted(*e));
    std::string repeats;
    for (const auto& [key, all] : byFolded) {
        if (all.size() < 2) continue;
        repeats += "\n  [" + key + "]";
        for (const std::string& s : all)
            repeats += "  " + s;
    }
    EXPECT_TRUE(repeats.empty() && byFolded.size() == catalogue().size())
        << "phrases that repeat one another:" << repeats;
}

TEST(CatalogueTest, EachPackCoversItsStatedThemesWithNoneAboveTwelvePercent) {
    // What « Tout doux » promises a family table, whatever else it covers.
    const std::vector<std::string> familyThemes = {"animaux", "cuisine", "maison",     "ecole",   "sport",
                                                   "nature",  "lieux",   "corps",      "metiers", "jeux",
                                                   "ecrans",  "musique", "transports", "fetes"};
    for (const PackTable& pack : tables()) {
        const phrases::Table& t = pack.table;
        ASSERT_EQ(t.tags.size(), t.phrases.size()) << pack.name;
        std::map<std::string, size_t> count;
        for (const phrases::Theme& theme : t.themes) {
            EXPECT_FALSE(count.count(theme.tag)) << pack.name << " states « " << theme.tag << " » twice";
            count[theme.tag] = 0;
        }
        EXPECT_GE(t.themes.size(), 9u) << pack.name << ": too few themes to keep each under 12 %";
        for (size_t i = 0; i < t.tags.size(); ++i) {
            auto it = count.find(t.tags[i]);
            if (it == count.end())
                ADD_FAILURE() << pack.name << ": \"" << t.phrases[i] << "\" has theme « " << t.tags[i]
                              << " », which the pack does not state";
            else
                ++it->second;
        }
        const size_t n = t.phrases.size();
        for (const auto& [tag, k] : count) {
            EXPECT_LE(k * 100, n * 12) << pack.name << ": « " << tag << " » is " << percent(k, n);
            // A stated theme is really covered: at least one entry in fifty.
            EXPECT_GE(k * 50, n) << pack.name << ": « " << tag << " » has only " << k << " entries";
        }
        // The list is stated at the top of the table, where an editor reads it before the entries.
        std::ifstream table(sourcePath(pack.file));
        ASSERT_TRUE(table) << "cannot read " << pack.file;
        bool entrySeen = false;
        for (std::string line; std::getline(table, line);) {
            entrySeen = entrySeen || line.rfind("P(", 0) == 0;
            EXPECT_FALSE(entrySeen && line.rfind("THEME(", 0) == 0)
                << pack.file << " states a theme after its first entry: " << line;
        }
        if (std::string(pack.name) == packs::ToutDoux) {
            for (const std::string& tag : familyThemes)
                EXPECT_TRUE(count.count(tag)) << "« Tout doux » does not state the theme « " << tag << " »";
        }
    }
}

TEST(CatalogueTest, NoTemplateAboveFivePercentOfItsPack) {
    EXPECT_EQ(templateOf("choses qu’on trouve"), "choses que");
    EXPECT_EQ(templateOf("personnages d’Astérix"), templateOf("Personnages de Tintin"));
    EXPECT_EQ(templateOf("Pokémon"), "pokémon");

    for (const PackTable& pack : tables()) {
        std::map<std::string, size_t> count;
        for (const char* phrase : pack.table.phrases)
            ++count[templateOf(phrase)];
        const size_t n = pack.table.phrases.size();
        for (const auto& [start, k] : count)
            EXPECT_LE(k * 100, n * 5)
                << pack.name << ": « " << start << " … » opens " << k << " phrases, " << percent(k, n);
    }
}

TEST(CatalogueTest, EmbeddedFontDrawsEveryCharacterOfTheDeck) {
    std::set<char32_t> used;
    std::u32string cps;
    for (const auto& e : catalogue()) {
        decode(e->phrase, cps);
        used.insert(cps.begin(), cps.end());
    }
    ASSERT_TRUE(used.count(kApostrophe) && used.count(kOpenQuote) && used.count(kCloseQuote));
    const gfx::FontFace& font = gfx::FontFace::text();
    for (char32_t c : used) {
        const int glyph = font.glyphFor(c);
        EXPECT_NE(glyph, 0) << "the embedded font has no glyph for U+" << std::hex << unsigned(c);
        if (c == U' ' || c == kNoBreakSpace) continue;
        const gfx::GlyphBitmap& g = font.bitmap(glyph, font.scaleForHeight(48), 0);
        EXPECT_TRUE(std::any_of(g.alpha.begin(), g.alpha.end(), [](uint8_t a) { return a > 0; }))
            << "the glyph for U+" << std::hex << unsigned(c) << " draws nothing";
    }
}

// A prompt holding ’ and « », as a player sees it: each mark drawn by the font differs from the box of
// a missing glyph, and from nothing at all; the screen is also shot to a PNG, as a player would share it.
TEST(CatalogueTest, PromptWithApostropheAndGuillemetsIsDrawn) {
    std::string phrase;
    for (const auto& e : catalogue())
        if (e->phrase.find("’") != std::string::npos && e->phrase.find("«") != std::string::npos) {
            phrase = e->phrase;
            break;
        }
    ASSERT_FALSE(phrase.empty()) << "no phrase of the deck holds both ’ and « »";

    testing_support::Game g("catalogue-prompt", 3);
    g.play({"Zoé", "Léa"}, {"Culture G"});
    g.script("tap CloseFirstPanel\ntap hiddenPanel\nhidden hiddenPanel");
    auto* text1 = dynamic_cast<ui::Label*>(g.run().element("text1"));
    ASSERT_NE(text1, nullptr);
    auto frame = [&](const std::string& text) {
        text1->setText(text);
        g.script("frames 1");
        return g.engine().framebuffer().pixels;
    };
    const std::string prompt = "Citez 4 " + phrase;
    const auto drawn = frame(prompt);
    g.script("shot " + g.saveDir() + "/prompt.png");
    EXPECT_TRUE(std::filesystem::exists(g.saveDir() + "/prompt.png"));
    for (const char* mark : {"’", "«", "»"}) {
        for (const char* instead : {"\xEE\x80\x80" /* U+E000, which no font of ours has */, " "}) {
            std::string other = prompt;
            other.replace(other.find(mark), std::string(mark).size(), instead);
            EXPECT_NE(frame(other), drawn) << mark << " is drawn like \"" << instead << "\" in: " << prompt;
        }
    }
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
    // A word nobody uses any more leaves the list, so that it never waves a typo through later.
    std::set<std::string> used;
    for (const auto& e : catalogue())
        for (const std::string& w : words(e->phrase))
            used.insert(withoutElision(w));
    for (const std::string& w : allowed)
        EXPECT_TRUE(used.count(w)) << "« " << w << " » is allowed but no phrase uses it; remove it from "
                                   << listPath;
    EXPECT_TRUE(report.empty()) << "words hunspell does not know (fix the phrase, or add a proper noun to "
                                << listPath << "):" << report;
}
