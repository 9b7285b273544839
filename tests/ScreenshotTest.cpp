// Every screen state rendered headless: its picture against tests/data/screens/<state>.png, every shown
// text fitting its box at two phone sizes, the prompt covered until the reveal, the tick on selected packs.
// BRINDEL_UPDATE_SCREENS=1 rewrites the expected pictures; a mismatch leaves <state>.actual.png beside them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Scripts/CustomCategories.h"
#include "Scripts/MenuSelector.h"
#include "Scripts/ModeData.h"
#include "save/GameSave.h"
#include "scenes/Settings.h"
#include "tests/support/Harness.h"

#include "tests/support/PngDecode.h"

namespace {

using testing_support::Game;

const std::string kScreensDir = std::string(BRINDEL_SOURCE_DIR) + "/tests/data/screens";

// The same sources render byte for byte alike in Debug with sanitizers and in Release, so the slack only
// absorbs anti-aliasing rounding from another compiler. Small real changes stay well above it: one pack's
// tick is 0.34% of the pixels off by more than 40 (mean 0.36), one countdown digit 0.17% (mean 0.33).
constexpr double kMaxMeanDiff = 0.1;    // mean absolute difference per channel, 0..255
constexpr double kMaxFarShare = 0.0002; // share of pixels with a channel off by more than kFar
constexpr int kFar = 40;

struct Size {
    int w, h;
};
void PrintTo(const Size& s, std::ostream* os) {
    *os << s.w << "x" << s.h;
}
constexpr Size kReference{1080, 2400};
constexpr Size kSmall{720, 1280};
// Pictures are kept for a tall phone, a short portrait (a phone's browser tab) and a landscape phone.
constexpr Size kShort{360, 560};
constexpr Size kLandscape{844, 390};
// Every state must lay out cleanly at each of these, phones to desktop windows, both orientations.
const std::vector<Size> kLayoutSizes = {{320, 480},   {360, 560},  {375, 548},  {390, 844},  {412, 915},
                                        {844, 390},   {768, 1024}, {1024, 768}, {1280, 800}, {1366, 768},
                                        {2560, 1440}, kReference,  kSmall};
bool same(Size a, Size b) {
    return a.w == b.w && a.h == b.h;
}

void walk(ui::Element& e, const std::function<void(ui::Element&)>& f) {
    f(e);
    for (auto& c : e.children())
        walk(*c, f);
}

ui::Element& root(Game& g) {
    return g.engine().scene()->root();
}

template <class T> T* widget(Game& g, const std::string& name) {
    auto* e = dynamic_cast<T*>(g.run().element(name));
    EXPECT_NE(e, nullptr) << "no " << name << " on " << g.engine().screenName();
    return e;
}

gfx::IRect pixels(Game& g, const ui::Rect& r) {
    float s = g.engine().scene()->canvas().scale();
    int x0 = int(std::floor(r.x * s)), y0 = int(std::floor(r.y * s));
    int x1 = int(std::ceil((r.x + r.w) * s)), y1 = int(std::ceil((r.y + r.h) * s));
    return gfx::intersect({x0, y0, x1 - x0, y1 - y0}, g.engine().framebuffer().bounds());
}

// The RGB bytes of a pixel rectangle of the frame.
std::vector<uint8_t> region(Game& g, const gfx::IRect& r) {
    const gfx::Framebuffer& fb = g.engine().framebuffer();
    std::vector<uint8_t> out;
    out.reserve(size_t(r.w) * r.h * 3);
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) {
            const uint8_t* p = &fb.pixels[(size_t(y) * fb.width + x) * 4];
            out.insert(out.end(), p, p + 3);
        }
    return out;
}

std::vector<uint8_t> frameRgb(Game& g) {
    return region(g, g.engine().framebuffer().bounds());
}

void tapUntilEnd(Game& g) {
    for (int turn = 0; turn < 100 && !g.shown("endPanel"); ++turn)
        g.script("frames 24\ntap hiddenPanel\ntap Valide");
    ASSERT_TRUE(g.shown("endPanel"));
}

// ---- the states ----

struct State {
    const char* name;
    std::function<void(Game&)> reach;
};

const std::vector<std::string> kEight = {
    "Maximilien-Alexandre", "Jo", "Léa", "Anne-Sophie", "Bartholomé", "Zoé", "Jean-Christophe", "Ulysse"};

void addPlayers(Game& g, const std::vector<std::string>& names) {
    for (auto& n : names)
        g.script("tap playerInput\ntype " + n + "\nkey return");
}

void modes(Game& g) {
    g.engine().loadScreen("Modes");
    g.backend().frame(0);
}

// The pack a play state is played with: its own, unless a test asks for another.
std::string g_pack;
std::vector<std::string> pack(const std::string& own) {
    return {g_pack.empty() ? own : g_pack};
}

const std::vector<State>& states() {
    static const std::vector<State> all = {
        {"title_empty", [](Game& g) { g.title(); }},
        {"title_roster",
         [](Game& g) {
             g.title();
             addPlayers(g, kEight);
             EXPECT_EQ(g.text("nombrePlayersText"), "8 / 8 joueurs");
         }},
        {"title_typing",
         [](Game& g) {
             // The longest name the field takes, still being typed.
             g.title();
             g.script("tap playerInput\ntype Maximilien-Alexandre");
             EXPECT_EQ(g.text("playerInput"), "Maximilien-Alexandre");
         }},
        {"title_rules",
         [](Game& g) {
             g.title();
             g.script("tap DisplayRules");
             EXPECT_TRUE(g.shown("rulesPanel"));
         }},
        {"title_settings",
         [](Game& g) {
             g.title();
             g.script(
                 "tap OpenSettings\ntap CountdownLonger\ntap ToggleVibration\nexpect countdownValue 10 s");
         }},
        {"title_resume",
         [](Game& g) {
             // A game stopped after its first verdict, offered on the next start.
             g.play({"Maximilien-Alexandre", "Zoé", "Léa"}, pack("Tout doux"));
             g.script("tap CloseFirstPanel\nframes 24\ntap Valide");
             g.title();
             g.script("shown ResumeGame");
         }},
        {"packs", [](Game& g) { modes(g); }},
        {"packs_adult",
         [](Game& g) {
             modes(g);
             g.script("tap NoLimitSelected\nshown adultPanel");
         }},
        {"packs_warning",
         [](Game& g) {
             modes(g);
             g.script("tap ToutDouxSelected\ntap GoToPlay\nscreen Modes");
             EXPECT_EQ(g.text("titletext"), "Selectionnez au moins un pack pour cette partie :");
         }},
        {"packs_custom",
         [](Game& g) {
             // The editor of the group's own pack in the phone build, a page of entries and a refusal.
             settings::setPageUrl("https://brindel.example.org/");
             ASSERT_TRUE(save::saveTextList(std::string(save::kCustomListKey),
                                            {"surnoms de Julien", "plats ratés de mamie",
                                             "excuses pour ne pas venir à une soirée d'anniversaire"})
                             .ok());
             modes(g);
             g.script("tap EditCustom\ntap customInput\ntype Surnoms de julien\ntap AddCustom\nframes 1");
             EXPECT_EQ(g.text("customRefusal"), "Déjà dans ta liste.");
         }},
        {"title_import",
         [](Game& g) {
             custom::setOpeningLink(custom::linkFor("https://brindel.example.org/",
                                                    {"surnoms de Julien", "plats ratés de mamie"}));
             g.title();
             EXPECT_TRUE(g.shown("importPanel"));
         }},
        {"play_first",
         [](Game& g) {
             g.play({"Maximilien-Alexandre", "Zoé", "Léa"}, pack("Tout doux"));
         }},
        {"play_covered",
         [](Game& g) {
             g.play({"Maximilien-Alexandre", "Zoé", "Léa"}, pack("Tout doux"));
             g.script("tap CloseFirstPanel");
         }},
        {"play_revealed",
         [](Game& g) {
             g.play({"Maximilien-Alexandre", "Zoé", "Léa"}, pack("Culture G"));
             g.script("tap CloseFirstPanel\ntap hiddenPanel\nhidden hiddenPanel");
         }},
        {"play_pair",
         [](Game& g) {
             // First roll 1: a pair turn of players 0 and 1.
             g.backend().random().script({1, 0, 1, 0, 1});
             g.play({"Maximilien-Alexandre", "Jean-Christophe", "Zoé"}, pack("No Limit"));
             g.script("tap CloseFirstPanel\nshown handshake");
             EXPECT_EQ(g.text("playerText"), "Maximilien-Alexandre et Jean-Christophe");
         }},
        {"play_undo",
         [](Game& g) {
             g.play({"Maximilien-Alexandre", "Zoé", "Léa"}, pack("Tout doux"));
             g.script("tap CloseFirstPanel\nframes 24\ntap Valide\nshown UndoLastTurn");
         }},
        {"play_countdown",
         [](Game& g) {
             g.play({"Maximilien-Alexandre", "Zoé", "Léa"}, pack("Tout doux"));
             g.script("tap CloseFirstPanel\ntap hiddenPanel\nframes 80 0.05");
             EXPECT_EQ(g.text("timerText"), "3");
         }},
        {"end",
         [](Game& g) {
             g.play(kEight, pack("Tout doux"));
             g.script("tap CloseFirstPanel");
             tapUntilEnd(g);
             g.script("frames 30\nhidden askToRate");
         }},
        {"end_rate",
         [](Game& g) {
             // The prompt comes at the end of every second finished game.
             g.play(kEight, pack("Culture G"));
             g.script("tap CloseFirstPanel");
             tapUntilEnd(g);
             g.script("tap PlayAgain\ntap CloseFirstPanel");
             tapUntilEnd(g);
             g.script("frames 30");
             auto* rate = widget<ui::Animator>(g, "askToRate");
             ASSERT_NE(rate, nullptr);
             EXPECT_TRUE(rate->getBool("on"));
             EXPECT_TRUE(rate->settled());
         }},
        {"end_invite",
         [](Game& g) {
             // The phone build with no store page of its own: the prompt invites friends.
             settings::setUrl(settings::Link::Store, "");
             settings::setPageUrl("https://brindel.example.org/");
             g.play(kEight, pack("Culture G"));
             g.script("tap CloseFirstPanel");
             tapUntilEnd(g);
             g.script("tap PlayAgain\ntap CloseFirstPanel");
             tapUntilEnd(g);
             g.script("frames 30\nexpect rateText Fais découvrir Brindel à tes amis");
         }},
    };
    return all;
}

// ---- checks ----

void expectTextsFit(Game& g) {
    walk(root(g), [&](ui::Element& e) {
        auto* l = dynamic_cast<ui::Label*>(&e);
        if (!l || !l->isShown() || l->text().empty()) return;
        gfx::TextFit f = l->fit();
        ui::Rect r = l->rect();
        EXPECT_TRUE(f.fits) << "'" << l->name() << "' does not fit: \"" << l->text() << "\" in " << r.w
                            << " x " << r.h << " design units (" << f.lines << " lines at " << f.size
                            << " px)";
    });
}

// ---- layout: what a player would see as broken even when every text "fits" ----

bool isAncestor(const ui::Element* a, const ui::Element* e) {
    for (const ui::Element* p = e ? e->parent() : nullptr; p; p = p->parent())
        if (p == a) return true;
    return false;
}
bool related(const ui::Element* a, const ui::Element* b) {
    return a == b || isAncestor(a, b) || isAncestor(b, a);
}

bool overlap(const ui::Rect& a, const ui::Rect& b, float margin = 0.5f) {
    return a.x + margin < b.x + b.w && b.x + margin < a.x + a.w && a.y + margin < b.y + b.h &&
           b.y + margin < a.y + a.h;
}
bool inside(const ui::Rect& outer, const ui::Rect& r, float margin = 0.5f) {
    return r.x + margin >= outer.x && r.y + margin >= outer.y && r.x + r.w <= outer.x + outer.w + margin &&
           r.y + r.h <= outer.y + outer.h + margin;
}

// Where a label's text is drawn, in design units, from its fit and alignment.
ui::Rect inkBox(ui::Label& l, float scale) {
    gfx::TextFit f = l.fit();
    ui::Rect r = l.rect();
    float p = l.look().padding;
    float bw = r.w - 2 * p, bh = r.h - 2 * p, w = f.width / scale, h = f.height / scale;
    float x = r.x + p, y = r.y + p;
    if (l.look().halign == gfx::HAlign::Center) x += (bw - w) / 2;
    if (l.look().halign == gfx::HAlign::Right) x += bw - w;
    if (l.look().valign == gfx::VAlign::Middle) y += (bh - h) / 2;
    if (l.look().valign == gfx::VAlign::Bottom) y += bh - h;
    return {x, y, w, h};
}

std::string describe(ui::Element& e) {
    std::string d = e.name();
    if (auto* l = dynamic_cast<ui::Label*>(&e)) return d + " \"" + l->text() + "\"";
    // Roster rows and their buttons are told apart by the name the row shows.
    for (ui::Element* row = &e; row && row->parent(); row = row->parent())
        if (row->parent()->layout() != ui::Layout::None)
            for (auto& c : row->children())
                if (auto* l = dynamic_cast<ui::Label*>(c.get())) return d + " of \"" + l->text() + "\"";
    return d;
}

// Words cut inside, although the label could have shrunk (down to its smallest size) to keep them whole.
// Breaking after a hyphen is fine: "Jean-" then "Christophe".
std::vector<std::string> cutWords(ui::Label& l, float scale) {
    std::vector<std::string> pieces;
    std::string cur;
    for (char c : l.text()) {
        if (c == ' ' || c == '\n') {
            if (!cur.empty()) pieces.push_back(cur);
            cur.clear();
        } else {
            cur += c;
            if (c == '-') pieces.push_back(cur), cur.clear();
        }
    }
    if (!cur.empty()) pieces.push_back(cur);
    ui::Rect r = l.rect();
    float boxW = (r.w - 2 * l.look().padding) * scale;
    auto oneLine = [&](const std::string& piece, float size) {
        gfx::TextStyle st;
        st.size = st.minSize = size;
        st.wrap = true;
        return gfx::measureText(piece, boxW, 1e9f, st).lines <= 1;
    };
    const ui::Canvas* c = l.canvas();
    const float used = l.fit().size,
                smallest = std::max(l.look().minSize, c ? c->minTextSize() : 0.f) * scale;
    std::vector<std::string> cut;
    for (auto& piece : pieces)
        if (!oneLine(piece, used) && oneLine(piece, smallest)) cut.push_back(piece);
    return cut;
}

// Shown elements in drawing order.
std::vector<ui::Element*> drawingOrder(Game& g) {
    std::vector<ui::Element*> order;
    walk(root(g), [&](ui::Element& e) {
        if (e.isShown()) order.push_back(&e);
    });
    return order;
}

// Whether what is drawn later hides order[i] entirely: an opaque widget over all of it, or a blocking
// panel (the shade of a modal panel), even when see-through.
bool hiddenBehind(const std::vector<ui::Element*>& order, size_t i) {
    ui::Rect r = order[i]->rect();
    for (size_t j = i + 1; j < order.size(); ++j) {
        ui::Element* d = order[j];
        if (related(d, order[i])) continue;
        bool modal = d->raycastTarget() && !dynamic_cast<ui::Button*>(d) && !dynamic_cast<ui::TextField*>(d);
        if (modal && inside(d->rect(), r)) return true;
        if (d->color().a < 0.999f) continue;
        if (auto* img = dynamic_cast<ui::Image*>(d); img && img->tint().a < 0.999f) continue;
        if (inside(d->rect(), r)) return true;
    }
    return false;
}

// Overlaps between controls and roster rows, texts running into icons or other texts, things off screen,
// and cut words; of what a scrolling container holds, only the part in view. What an opaque widget drawn
// later hides entirely (a covered prompt, the screen under a panel) is left out.
std::vector<std::string> layoutProblems(Game& g) {
    const float scale = g.engine().scene()->canvas().scale();
    const ui::Rect screen = g.engine().scene()->canvas().designRect();
    const std::vector<ui::Element*> order = drawingOrder(g);
    auto covered = [&](size_t i) { return hiddenBehind(order, i); };
    struct Item {
        ui::Element* e;
        ui::Rect box;
    };
    std::vector<Item> solids, inks, icons;
    std::vector<std::string> problems;
    // What a scrolling container shows of an element: the part inside it (none: scrolled away).
    auto shownPart = [](ui::Element* e, ui::Rect r) -> std::optional<ui::Rect> {
        for (ui::Element* a = e->parent(); a; a = a->parent()) {
            if (!a->scrolls()) continue;
            const ui::Rect c = a->rect();
            const float x0 = std::max(r.x, c.x), y0 = std::max(r.y, c.y);
            const float x1 = std::min(r.x + r.w, c.x + c.w), y1 = std::min(r.y + r.h, c.y + c.h);
            if (x1 <= x0 + 0.5f || y1 <= y0 + 0.5f) return std::nullopt;
            r = {x0, y0, x1 - x0, y1 - y0};
        }
        return r;
    };
    for (size_t i = 0; i < order.size(); ++i) {
        ui::Element* e = order[i];
        if (covered(i)) continue;
        auto box = shownPart(e, e->rect());
        if (!box) continue;
        bool control = dynamic_cast<ui::Button*>(e) || dynamic_cast<ui::TextField*>(e);
        bool row = e->parent() && e->parent()->layout() != ui::Layout::None;
        if (control || row) solids.push_back({e, *box});
        if (auto* img = dynamic_cast<ui::Image*>(e); img && img->hasIcon()) icons.push_back({e, *box});
        if (auto* l = dynamic_cast<ui::Label*>(e); l && !l->text().empty()) {
            auto ink = shownPart(e, inkBox(*l, scale));
            if (!ink) continue;
            inks.push_back({e, *ink});
            for (auto& w : cutWords(*l, scale))
                problems.push_back("cut " + describe(*e) + ": " + w);
        }
    }
    for (auto* list : {&solids, &inks})
        for (auto& it : *list)
            if (!inside(screen, it.box)) problems.push_back("off screen " + describe(*it.e));
    for (size_t a = 0; a < solids.size(); ++a)
        for (size_t b = a + 1; b < solids.size(); ++b)
            if (!related(solids[a].e, solids[b].e) && overlap(solids[a].box, solids[b].box))
                problems.push_back("overlap " + describe(*solids[a].e) + " / " + describe(*solids[b].e));
    for (size_t a = 0; a < inks.size(); ++a) {
        for (size_t b = a + 1; b < inks.size(); ++b)
            if (overlap(inks[a].box, inks[b].box))
                problems.push_back("text on text " + describe(*inks[a].e) + " / " + describe(*inks[b].e));
        for (auto& icon : icons)
            if (!related(icon.e, inks[a].e) && overlap(inks[a].box, icon.box))
                problems.push_back("text on icon " + describe(*inks[a].e) + " / " + icon.e->name());
    }
    return problems;
}

// Faults seen on screen and reported, not yet fixed. A new problem fails; so does a listed one that is gone,
// so this list only ever shrinks.
struct KnownFault {
    const char* state;
    Size size;
    const char* problem;
};
const std::vector<KnownFault> kKnownFaults = {};

void expectLayoutClear(Game& g, const std::string& state, Size size) {
    std::vector<std::string> found = layoutProblems(g);
    std::vector<std::string> known;
    for (auto& k : kKnownFaults)
        if (state == k.state && size.w == k.size.w && size.h == k.size.h) known.push_back(k.problem);
    for (auto& p : found)
        EXPECT_NE(std::find(known.begin(), known.end(), p), known.end()) << "on screen: " << p;
    for (auto& k : known)
        EXPECT_NE(std::find(found.begin(), found.end(), k), found.end())
            << "listed as a known fault but gone, remove it from kKnownFaults: " << k;
}

struct Comparison {
    double mean = 0, farShare = 0;
};

Comparison compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    Comparison c;
    uint64_t sum = 0, far = 0;
    for (size_t i = 0; i < a.size(); i += 3) {
        int worst = 0;
        for (int k = 0; k < 3; ++k) {
            int d = std::abs(int(a[i + k]) - int(b[i + k]));
            sum += d;
            worst = std::max(worst, d);
        }
        far += worst > kFar;
    }
    c.mean = double(sum) / double(a.size());
    c.farShare = double(far) / double(a.size() / 3);
    return c;
}

void expectPicture(Game& g, const std::string& state, Size size) {
    // The reference size keeps the plain state name.
    const std::string base =
        kScreensDir + "/" + state +
        (same(size, kReference) ? "" : "_" + std::to_string(size.w) + "x" + std::to_string(size.h));
    const std::string expected = base + ".png";
    const std::string actual = base + ".actual.png";
    const gfx::Framebuffer& fb = g.engine().framebuffer();
    const char* update = std::getenv("BRINDEL_UPDATE_SCREENS");
    if (update && std::string(update) == "1") {
        std::filesystem::create_directories(kScreensDir);
        ASSERT_TRUE(runner::writeShot(fb, expected)) << "cannot write " << expected;
        std::filesystem::remove(actual);
        return;
    }
    std::string problem;
    auto picture = testing_support::decodePngFile(expected);
    const int w = picture.width, h = picture.height;
    if (!picture.ok()) {
        problem = "no readable expected picture (" + picture.error + ")";
    } else if (w != fb.width || h != fb.height) {
        problem = "expected picture is " + std::to_string(w) + "x" + std::to_string(h) + ", frame is " +
                  std::to_string(fb.width) + "x" + std::to_string(fb.height);
    } else {
        Comparison c = compare(picture.rgb, frameRgb(g));
        if (c.mean >= kMaxMeanDiff || c.farShare >= kMaxFarShare) {
            std::ostringstream m;
            m << "differs: mean channel difference " << c.mean << " (limit " << kMaxMeanDiff << "), "
              << c.farShare * 100 << "% of pixels off by more than " << kFar << " (limit "
              << kMaxFarShare * 100 << "%)";
            problem = m.str();
        }
    }
    if (problem.empty()) {
        std::filesystem::remove(actual);
        return;
    }
    std::filesystem::create_directories(kScreensDir);
    bool wrote = runner::writeShot(fb, actual);
    ADD_FAILURE() << state << ": " << problem << "; actual picture "
                  << (wrote ? "written to " : "NOT written to ") << actual
                  << " (BRINDEL_UPDATE_SCREENS=1 accepts it)";
}

// ---- every state: texts fitting and a clear layout at every size; pictures at three ----

struct StateCase {
    size_t state;
    Size size;
};

void PrintTo(const StateCase& c, std::ostream* os) {
    *os << states()[c.state].name << " at " << c.size.w << "x" << c.size.h;
}

std::string caseName(const testing::TestParamInfo<StateCase>& info) {
    return std::string(states()[info.param.state].name) + "_" + std::to_string(info.param.size.w) + "x" +
           std::to_string(info.param.size.h);
}

std::vector<StateCase> allCases() {
    std::vector<StateCase> cases;
    for (Size size : kLayoutSizes)
        for (size_t i = 0; i < states().size(); ++i)
            cases.push_back({i, size});
    return cases;
}

class ScreenshotStates : public testing::TestWithParam<StateCase> {};

TEST_P(ScreenshotStates, TextsFitAndPictureMatches) {
    testing_support::LinkAddresses links; // the rating prompt and the links need addresses
    const State& state = states()[GetParam().state];
    Size size = GetParam().size;
    Game g(std::string("shot-") + state.name, 5, size.w, size.h);
    ASSERT_NO_FATAL_FAILURE(state.reach(g));
    ASSERT_EQ(g.engine().framebuffer().width, size.w);
    ASSERT_EQ(g.engine().framebuffer().height, size.h);
    expectTextsFit(g);
    expectLayoutClear(g, state.name, size);
    if (same(size, kReference) || same(size, kShort) || same(size, kLandscape))
        expectPicture(g, state.name, size);
}

INSTANTIATE_TEST_SUITE_P(Screenshot, ScreenshotStates, testing::ValuesIn(allCases()), caseName);

// ---- the prompt stays covered until the reveal ----

struct CoverCase {
    const char* name;
    Size size;
    bool pair;
};

void PrintTo(const CoverCase& c, std::ostream* os) {
    *os << c.name;
}

class ScreenshotCover : public testing::TestWithParam<CoverCase> {};

// The cover's own texts share the prompt's colour, so "no prompt pixel under the cover" is checked by
// changing the prompt: while covered the region must not move at all; once revealed it must.
TEST_P(ScreenshotCover, PromptCoveredUntilReveal) {
    const CoverCase& c = GetParam();
    Game g(std::string("cover-") + c.name, 9, c.size.w, c.size.h);
    if (c.pair) g.backend().random().script({1, 0, 1, 0, 1});
    g.play({"Maximilien-Alexandre", "Zoé", "Léa"}, pack("Tout doux"));
    g.script("tap CloseFirstPanel");
    EXPECT_EQ(g.shown("handshake"), c.pair);

    auto* text1 = widget<ui::Label>(g, "text1");
    auto* cover = widget<ui::Element>(g, "hiddenPanel");
    ASSERT_TRUE(text1 && cover);
    const std::string prompt = text1->text();
    ASSERT_FALSE(prompt.empty());
    ASSERT_TRUE(text1->isShown());
    ASSERT_TRUE(cover->isShown());
    ui::Rect t = text1->rect(), h = cover->rect();
    EXPECT_TRUE(h.x <= t.x && h.y <= t.y && h.x + h.w >= t.x + t.w && h.y + h.h >= t.y + t.h)
        << "cover " << h.x << "," << h.y << " " << h.w << "x" << h.h << " leaves part of text1 " << t.x << ","
        << t.y << " " << t.w << "x" << t.h;

    const gfx::IRect area = pixels(g, t);
    const std::vector<uint8_t> covered = region(g, area);
    text1->setText("Cite 4 mots qui ne tiendraient jamais ici sans se voir");
    g.script("frames 1");
    EXPECT_EQ(region(g, area), covered) << "the prompt shows through the cover";
    text1->setText(prompt);
    g.script("frames 1");

    g.script("tap hiddenPanel\nhidden hiddenPanel");
    EXPECT_EQ(text1->text(), prompt);
    const std::vector<uint8_t> revealed = region(g, area);
    EXPECT_NE(revealed, covered);
    // The revealed region holds the prompt's own colour, which the check above would have caught.
    gfx::RGBA ink = gfx::toBytes(text1->look().color);
    bool inkFound = false;
    for (size_t i = 0; i < revealed.size() && !inkFound; i += 3)
        inkFound = revealed[i] == ink.r && revealed[i + 1] == ink.g && revealed[i + 2] == ink.b;
    EXPECT_TRUE(inkFound) << "no pixel of the prompt's colour once revealed";
    text1->setText("Cite 4 mots qui ne tiendraient jamais ici sans se voir");
    g.script("frames 1");
    EXPECT_NE(region(g, area), revealed);
}

INSTANTIATE_TEST_SUITE_P(Screenshot, ScreenshotCover,
                         testing::Values(CoverCase{"solo_1080x2400", kReference, false},
                                         CoverCase{"pair_1080x2400", kReference, true},
                                         CoverCase{"solo_720x1280", kSmall, false},
                                         CoverCase{"pair_720x1280", kSmall, true}),
                         [](const testing::TestParamInfo<CoverCase>& i) {
                             return std::string(i.param.name);
                         });

// ---- the tick shows exactly on selected packs ----

class ScreenshotTicks : public testing::TestWithParam<Size> {};

TEST_P(ScreenshotTicks, TickShowsExactlyOnSelectedPacks) {
    Size size = GetParam();
    Game g("ticks", 1, size.w, size.h);
    ASSERT_TRUE(save::saveBool("adultok", true).ok()); // the adult pack's question was answered before
    // The group's own pack has entries, so it can be ticked like the others.
    ASSERT_TRUE(save::saveTextList(std::string(save::kCustomListKey), {"surnoms de Julien"}).ok());
    modes(g);
    auto menu = g.object<MenuSelector>("MenuSelector");
    ASSERT_TRUE(menu);
    const char* toggles[] = {"ToutDouxSelected", "CultureSelected", "NoLimitSelected", "CustomSelected"};
    const size_t n = std::size(toggles);
    ASSERT_EQ(menu->ModeList.size(), n);

    auto tickArea = [&](size_t i) {
        auto tick = menu->ModeList[i]->selected_icon.lock();
        return pixels(g, tick->parent()->rect()); // the whole tick box, drawn or not
    };
    auto expectTicksMatch = [&](const std::string& when) {
        for (auto& m : menu->ModeList) {
            auto tick = m->selected_icon.lock();
            ASSERT_TRUE(tick) << m->name;
            EXPECT_EQ(tick->isShown(), m->selected) << m->name << " " << when;
        }
    };
    expectTicksMatch("as authored");

    // Each pack on and off in turn, from the authored selection; its tick box must look different.
    for (size_t i = 0; i < n; ++i) {
        std::vector<std::vector<uint8_t>> before;
        for (size_t j = 0; j < n; ++j)
            before.push_back(region(g, tickArea(j)));
        bool wasSelected = menu->ModeList[i]->selected;
        g.script(std::string("tap ") + toggles[i]);
        EXPECT_NE(menu->ModeList[i]->selected, wasSelected);
        expectTicksMatch(std::string("after ") + toggles[i]);
        for (size_t j = 0; j < n; ++j) {
            if (j == i)
                EXPECT_NE(region(g, tickArea(j)), before[j])
                    << menu->ModeList[j]->name << ": tick box looks the same";
            else
                EXPECT_EQ(region(g, tickArea(j)), before[j])
                    << menu->ModeList[j]->name << ": tick box changed";
        }
    }
    // All selected, then none (what GoToPlay refuses).
    for (bool on : {true, false}) {
        for (size_t i = 0; i < n; ++i)
            if (menu->ModeList[i]->selected != on) g.script(std::string("tap ") + toggles[i]);
        expectTicksMatch(on ? "all selected" : "none selected");
    }
    g.script("tap GoToPlay\nscreen Modes");
    expectTicksMatch("after the warning");
}

INSTANTIATE_TEST_SUITE_P(Screenshot, ScreenshotTicks, testing::Values(kReference, kSmall),
                         [](const testing::TestParamInfo<Size>& i) {
                             return std::to_string(i.param.w) + "x" + std::to_string(i.param.h);
                         });

// ---- contrast: every text against what is drawn behind it ----

double channel(uint8_t v) {
    double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double luminance(const uint8_t* p) {
    return 0.2126 * channel(p[0]) + 0.7152 * channel(p[1]) + 0.0722 * channel(p[2]);
}
double contrast(const uint8_t* a, const uint8_t* b) {
    double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The text of every shown label and field not hidden behind something else, drawn and not drawn: the
// pixels that change are its glyphs. The ink is the glyph pixel furthest from what lies under it; the
// contrast is the worst between that ink and the pixels under the glyphs. The font is bold, so text of
// 24 CSS px or more needs 3 : 1, smaller text 4.5 : 1. Headless, one pixel is one CSS px.
void expectTextsContrast(Game& g, const std::string& where) {
    ui::Canvas& canvas = g.engine().scene()->canvas();
    gfx::Framebuffer& fb = g.engine().framebuffer();
    const std::vector<ui::Element*> order = drawingOrder(g);
    auto redraw = [&](ui::Element& e) {
        canvas.markDirty(e.rect());
        canvas.draw(fb);
        return region(g, pixels(g, e.rect()));
    };
    for (size_t i = 0; i < order.size(); ++i) {
        ui::Element& e = *order[i];
        auto* label = dynamic_cast<ui::Label*>(&e);
        auto* field = dynamic_cast<ui::TextField*>(&e);
        if (!field && (!label || label->text().empty())) continue; // a field shows its placeholder
        if (hiddenBehind(order, i)) continue;
        const ui::TextLook look = label ? label->look() : field->look();
        auto setLook = [&](const ui::TextLook& l) { label ? label->setLook(l) : field->setLook(l); };
        const std::vector<uint8_t> inked = redraw(e);
        ui::TextLook bare = look;
        bare.color.a = 0;
        setLook(bare);
        const std::vector<uint8_t> under = redraw(e);
        setLook(look);
        redraw(e);
        size_t ink = inked.size();
        int most = 0;
        for (size_t p = 0; p < inked.size(); p += 3) {
            int d = std::abs(inked[p] - under[p]) + std::abs(inked[p + 1] - under[p + 1]) +
                    std::abs(inked[p + 2] - under[p + 2]);
            if (d > most) most = d, ink = p;
        }
        if (ink == inked.size()) continue; // nothing drawn (a fallback font's colour glyphs only)
        double worst = 1e9;
        for (size_t p = 0; p < inked.size(); p += 3)
            if (inked[p] != under[p] || inked[p + 1] != under[p + 1] || inked[p + 2] != under[p + 2])
                worst = std::min(worst, contrast(&inked[ink], &under[p]));
        const float cssType =
            (label ? label->fit().size : look.size * canvas.scale()) / (ui::Canvas::kMinTextCss / 14);
        const double least = cssType >= 24 ? 3.0 : 4.5;
        EXPECT_GE(worst, least) << where << ": " << describe(e) << " (" << cssType << " CSS px)";
    }
}

struct ContrastCase {
    size_t state;
    Size size;
    const char* pack; // empty: the state's own
};

void PrintTo(const ContrastCase& c, std::ostream* os) {
    *os << states()[c.state].name << " at " << c.size.w << "x" << c.size.h << (*c.pack ? " with " : "")
        << c.pack;
}

std::vector<ContrastCase> contrastCases() {
    std::vector<ContrastCase> cases;
    for (Size size : {kShort, Size{412, 915}, kLandscape, Size{1366, 768}})
        for (size_t i = 0; i < states().size(); ++i) {
            const std::string name = states()[i].name;
            if (name.rfind("play_", 0) == 0 || name.rfind("end", 0) == 0)
                for (const char* p : {"Tout doux", "Culture G", "No Limit"})
                    cases.push_back({i, size, p});
            else
                cases.push_back({i, size, ""});
        }
    return cases;
}

class ScreenshotContrast : public testing::TestWithParam<ContrastCase> {};

TEST_P(ScreenshotContrast, EveryTextStandsOutFromWhatIsBehindIt) {
    testing_support::LinkAddresses links;
    const ContrastCase& c = GetParam();
    const State& state = states()[c.state];
    g_pack = c.pack;
    Game g(std::string("contrast-") + state.name, 5, c.size.w, c.size.h);
    state.reach(g);
    g_pack.clear();
    expectTextsContrast(g, state.name);
}

INSTANTIATE_TEST_SUITE_P(Screenshot, ScreenshotContrast, testing::ValuesIn(contrastCases()),
                         [](const testing::TestParamInfo<ContrastCase>& i) {
                             std::string pack = i.param.pack;
                             for (char& ch : pack)
                                 if (ch == ' ') ch = '_';
                             return std::string(states()[i.param.state].name) + "_" +
                                    std::to_string(i.param.size.w) + "x" + std::to_string(i.param.size.h) +
                                    (pack.empty() ? "" : "_" + pack);
                         });

} // namespace
