// The title screen: the game's name, the name field, the roster rows, the rules and the links.
#include "Scripts/GameManager.h"
#include "Scripts/SettingsManager.h"
#include "platform/services/Services.h"
#include "scenes/SceneKit.h"
#include "scenes/Scenes.h"
#include "scenes/Settings.h"

using namespace kit;
using ui::Placement;

namespace scenes {

namespace {
// The rules, with "{s}" for the countdown's length.
std::string rulesPattern() {
    // The "{s}" stays in the returned text, to be filled by SettingsManager::WithSeconds().
    // phoneBuild() is read on each call, and buildTitle() calls this once, so setPhoneBuild() has
    // to come before the screen is built.
    std::string t =
        "Brindel se joue de 2 à 8 joueurs, sur un seul téléphone qui passe de main en main.\n"
        "À chaque tour, le jeu désigne un joueur. Il touche la carte cachée pour voir sa catégorie, "
        "par exemple « Cite 3 animaux de la ferme », et il a {s} secondes pour répondre.\n"
        "Parfois, le tour se joue à deux.\n"
        "Le groupe juge : Valide donne 2 points à chaque joueur du tour, Échec ne donne rien.\n"
        "La partie dure 8 manches à 2 joueurs, 6 de 3 à 5 et 5 de 6 à 8. "
        "Le plus de points gagne !\n";
    // Only the phone build is installed from a browser.
    if (settings::phoneBuild())
        t += "Pour installer le jeu sur iPhone, dans Safari : Partager puis « Sur l'écran d'accueil ».\n";
    return t + "Touche l'écran pour fermer.";
}

// A row of the settings card: its caption on the left, a switch showing « Oui » or « Non » on the right.
std::shared_ptr<ui::Label> settingSwitch(eng::Scene& s, ui::Element& card,
                                         const std::shared_ptr<SettingsManager>& sm,
                                         void (SettingsManager::*op)(), const std::string& opName,
                                         const std::string& valueName, const std::string& caption, float y,
                                         float h) {
    // The caption's name is a contract with layoutSettings(), which finds the rows by the ending
    // "ValueCaption". valueName must therefore end in "Value", as in "soundValue", or the row is
    // never moved.
    label(s, card, valueName + "Caption", Placement{0, 0, 1, 0, 70, y, -380, y + h}, caption,
          look(54, kInk, gfx::HAlign::Left, gfx::VAlign::Middle, 24));
    // Centres the 150-high switch in its row: y = 920 and h = 240 give a top of 965.
    float top = y + (h - 150) / 2;
    auto b = button(s, card, sm, op, opName, Placement{1, 0, 1, 0, -340, top, -70, top + 150}, kAccent);
    // The value is a child of the switch button, and layoutSettings() climbs from this label to
    // its parent to reach the button. Its name differs from the button's own "_text" caption, so
    // placeDecor() leaves it alone.
    return label(s, *b, valueName, Placement::fill(10, 10, 10, 10), "", look(60, kPaper));
}

// Everything the layout moves when the size changes.
struct TitleWidgets {
    // Held as plain elements, since the layout just moves, shows and hides them. The layout
    // callback set at the end of buildTitle() shares ownership of this struct.
    std::shared_ptr<ui::Element> title, tagline, quit, settingsButton, field, add, counter, rows, tmpl, play,
        rules, card, rulesTitle, rulesBody, settingsCard, resume;
    // Only the links whose address was set when the screen was built, in display order; may be
    // empty.
    std::vector<std::shared_ptr<ui::Element>> links;
};

// A roster row and its delete button, for a row height; as wide as the roster, inside its spacing (a grid
// of two columns places the rows across itself).
void placeRow(ui::Element& row, float h, float gap) {
    // Children are matched by the names buildTitle() gives them in the template; a renamed child
    // would keep its old box.
    for (auto& c : row.children()) {
        if (c->name() == "delete_button") {
            // A circle 2 units in from the row's right edge. At h = 146 the diameter is 144, which
            // gives the same box the template was authored with.
            float d = h - 2;
            c->setPlacement(ui::Placement{1, 0.5f, 1, 0.5f, -d - 2, -d / 2, -2, d / 2});
            c->setRadius(d / 2);
        } else if (c->name() == "player_name") {
            // The right inset is the button's width plus its margin and a little air: 150 for a
            // row of 146. Rows under 146 also get a smaller left margin, to leave more width for
            // the name.
            c->setPlacement(Placement::fill(h >= 146 ? 30 : 16, 6, h + 4, 6));
        }
    }
    // Starts from the current placement so that the row's top is kept; the height and the
    // horizontal extent are replaced.
    Placement p = row.placement();
    p.minX = 0;
    p.maxX = 1;
    p.left = gap;
    p.right = -gap;
    p.bottom = p.top + h;
    row.setPlacement(p);
    // Full 40 rounding from a height of 120 up, a third of the height below that.
    row.setRadius(std::min(40.f, h / 3));
}

// The settings card: title, the countdown's length with its two buttons, one row per switch (in the
// order they were made), the close button.
void layoutSettings(const Frame& f, ui::Element& card) {
    // The result is dereferenced directly below, so every name asked for here must exist in the
    // card under exactly that spelling.
    auto get = [&](const std::string& name) { return card.find(name); };
    std::vector<std::string> switches; // value label names
    for (auto& c : card.children()) {
        const std::string& n = c->name();
        // "ValueCaption" has 12 letters and "Caption" 7, so "soundValueCaption" is kept as
        // "soundValue". "countdownCaption" does not match and is placed on its own.
        if (n.size() > 12 && n.compare(n.size() - 12, 12, "ValueCaption") == 0)
            switches.push_back(n.substr(0, n.size() - 7));
    }
    // Tighter in a landscape window, where the height is short.
    const float step = f.atLeast(f.wide ? 130 : 150), row = f.atLeast(f.wide ? 145 : 170),
                close = f.atLeast(f.wide ? 150 : 170);
    const float titleH = f.tall ? 130 : 100, captionH = f.wide ? 70 : 80;
    const float rows = float(switches.size());
    // The height of everything in the card without the gaps; a new element must be added here as
    // well as placed below.
    const float content = titleH + captionH + step + rows * row + close;
    // The gaps the free height is shared between. With three switches there are 8 slots, of which
    // the steps below use 7.5; the spare half ends up above the close button, which hangs from the
    // card's bottom.
    const float slots = 5 + rows;
    const float cw = std::min(f.w - (f.tall ? 100 : 48), 1400.f);
    // On a 1080 by 2400 screen with a tap size of 146 and three switches, content is 130 + 80 +
    // 150 + 510 + 170 = 1040. The wish is max(1520, 1040 + 320) = 1520, which is also the limit of
    // 2400 - 880, and the gap becomes 480 / 8 = 60.
    const float ch = f.tall ? std::min(f.h - 880, std::max(1520.f, content + slots * 40))
                            : std::min(f.h - (f.wide ? 60 : 48), content + slots * 40);
    const float gap = std::max(8.f, (ch - content) / slots);
    card.setPlacement(at((f.w - cw) / 2, (f.h - ch) / 2, cw, ch));
    float y = gap;
    get("settingsTitle")->setPlacement(Placement::band(y, titleH, 50));
    y += titleH + gap;
    get("countdownCaption")->setPlacement(Placement::band(y, captionH, 70));
    y += captionH + gap / 2;
    // The two buttons may be wider than high. Their inner edges at 210 stay 20 clear of the value
    // box, which ends at 190 on either side of the centre.
    const float sw = std::max(step, 170.f);
    placeButton(*get("CountdownShorter"), Placement{0.5f, 0, 0.5f, 0, -sw - 210, y, -210, y + step});
    get("countdownValue")->setPlacement(Placement{0.5f, 0, 0.5f, 0, -190, y, 190, y + step});
    placeButton(*get("CountdownLonger"), Placement{0.5f, 0, 0.5f, 0, 210, y, 210 + sw, y + step});
    y += step + gap;
    for (const std::string& name : switches) {
        get(name + "Caption")->setPlacement(Placement{0, 0, 1, 0, 70, y, -380, y + row});
        // The name is that of the value label; the switch to move is its parent.
        ui::Element* b = get(name)->parent();
        // The switch is one step high and centred in the row: a row of 170 with a step of 150
        // leaves 10 above and below.
        placeButton(*b, Placement{1, 0, 1, 0, -340, y + (row - step) / 2, -70, y + (row + step) / 2});
        y += row + gap;
    }
    // Anchored to the card's bottom edge rather than to y, so it keeps its place whatever the rows
    // above add up to.
    placeButton(*get("CloseSettings"), Placement{0, 1, 1, 1, 90, -close - gap, -90, -gap});
}

// Places the whole screen from the current frame, so it can be run again after a size change. The
// wide and portrait branches each place the header, the name field and the action buttons, then
// hand over the roster's box in rowsX0 to rowsY1 and the column count. The shared end places the
// roster, its rows, the resume button and the two cards from those.
void layoutTitle(eng::Scene& s, const TitleWidgets& t) {
    const Frame f = frameOf(s);
    const float m = 60;
    const float gap = frameOf(s).tall ? 12 : 8;
    const float btn = f.atLeast(160), icon = f.atLeast(150);
    // Roster rows: as tall as today's, tighter where the height runs out, never under a finger's size.
    auto rowsFor = [&](float avail, int perColumn) {
        // A column of n rows has n + 1 gaps. For a height of 500, four rows and a gap of 8, that
        // is 492 / 4 - 8 = 115. The floor is tap + 2 because placeRow() makes the delete button 2
        // smaller than the row. The floor is applied last and beats the 146 limit: a tap size of
        // 146 gives rows of 148, and the roster scrolls if they do not fit.
        return std::max(f.tap + 2, std::min((avail - gap) / perColumn - gap, 146.f));
    };

    // The links shown (only those with an address), centred as a row between x0 and x1.
    auto placeLinks = [&](float x0, float x1, float y) {
        const float n = float(t.links.size());
        // Without links there is nothing to place, and the width below would divide by zero.
        if (n == 0) return;
        const float w = x1 - x0;
        // Shrinks the icons until all fit with 16 between them, but not below a finger's size.
        const float linkW = std::max(f.tap, std::min(icon, (w - (n - 1) * 16) / n));
        // Five links of 150 across 900 get (900 - 750) / 4 = 37.5 and fill the width. Three would
        // get 225, are held to 40, and the start below centres the 530 they take. A single link
        // has no gap to divide by.
        const float linkGap = n > 1 ? std::min(40.f, (w - n * linkW) / (n - 1)) : 0.f;
        const float start = x0 + (w - (n * linkW + (n - 1) * linkGap)) / 2;
        for (size_t i = 0; i < t.links.size(); ++i)
            placeButton(*t.links[i], at(start + float(i) * (linkW + linkGap), y, linkW, linkW));
    };

    // Both branches must set all four; the roster, the resume button and the row height depend on
    // them.
    float rowsX0, rowsX1, rowsY0, rowsY1;
    int columns = 2;
    if (f.wide) {
        // Two columns: the name field, the counter and the ways on at the left, the roster at the right.
        const float mid = f.w / 2;
        // The quit button's corner stays reserved even where buildTitle() has made it inactive, so
        // the settings button does not shift.
        placeButton(*t.quit, at(f.w - m - icon, 30, icon, icon));
        placeButton(*t.settingsButton, at(f.w - m - 2 * icon - 20, 30, icon, icon));
        t.title->setPlacement(at(m, 20, mid - 2 * m, 150));
        t.tagline->setActive(false);
        float y = 190;
        // The field stops 20 short of the add button, whose right edge lies 30 before the middle.
        t.field->setPlacement(at(m, y, mid - m - 30 - btn - 20, btn));
        placeButton(*t.add, at(mid - 30 - btn, y, btn, btn));
        y += btn + 10;
        t.counter->setPlacement(at(m, y, mid - m - 30, 70));
        y += 90;
        // Whatever lies between the counter and the link row, which sits 30 above the bottom edge,
        // less 30 of air.
        float rest = f.h - 30 - icon - 30 - y; // room for the play and rules buttons
        // Two buttons with 20 between them. With a height of 1080, the usual 160 and 150 sizes and
        // y = 450, rest is 420; half of 400 is 200, limited to 170.
        float bh = std::clamp((rest - 20) / 2, f.tap, 170.f);
        placeButton(*t.play, at(m, y, mid - m - 30, bh));
        placeButton(*t.rules, at(m, y + bh + 20, mid - m - 30, bh));
        placeLinks(m, mid - 30, f.h - 30 - icon);
        rowsX0 = mid + 10;
        rowsX1 = f.w - m + 20;
        // Starts below the two corner icons, which sit above the roster in this arrangement.
        rowsY0 = 30 + icon + 20;
        rowsY1 = f.h - 30;
        // The roster's width is half the screen less 50, so two columns need a screen at least
        // 1900 wide.
        columns = rowsX1 - rowsX0 >= 900 ? 2 : 1;
    } else {
        const float W = f.w, H = f.h;
        const bool roomy = f.tall;
        // In portrait the corner icons take opposite sides, which leaves the middle free for the
        // title in the compact case.
        placeButton(*t.quit, at(W - 50 - icon, 40, icon, icon));
        placeButton(*t.settingsButton, at(50, 40, icon, icon));
        float y;
        if (roomy) {
            // These bands and the 400 below go together: the tagline ends at 350, so a taller
            // title or tagline has to push y down too.
            t.title->setPlacement(Placement::band(70, 200, 60));
            t.tagline->setActive(true);
            t.tagline->setPlacement(Placement::band(270, 80, 60));
            y = 400;
        } else {
            // Between the two corner icons, with the same margin on both sides so the name stays
            // centred: with icons of 150 it runs from 220 to 860 on a width of 1080.
            t.title->setPlacement(at(50 + icon + 20, 40, W - 2 * (50 + icon + 20), icon));
            // Each branch sets this flag itself, since a size change can switch from one
            // arrangement to another.
            t.tagline->setActive(false);
            y = 40 + icon + 20;
        }
        t.field->setPlacement(at(m, y, W - 2 * m - btn - 30, btn));
        placeButton(*t.add, at(W - m - btn, y, btn, btn));
        y += btn + 20;
        t.counter->setPlacement(at(m, y, W - 2 * m, 80));
        y += 80 + 10;
        // The ways on: stacked where there is room, side by side on a short screen.
        const float linksY = H - 50 - icon;
        // The lowest edge the roster may reach. It is worked out upwards from the link row, while
        // y came down from the top, and the roster gets what is left between them.
        float bottom;
        if (roomy) {
            const float jh = f.atLeast(170), rh = f.atLeast(150);
            placeButton(*t.rules, at(m, linksY - 30 - rh, W - 2 * m, rh));
            placeButton(*t.play, at(m, linksY - 30 - rh - 20 - jh, W - 2 * m, jh));
            // With a height of 2400 and a tap size of 146, the links are at 2200, the rules at
            // 2020 and play at 1830, so the roster ends at 1820. This sum has to repeat the
            // offsets used for the play button above.
            bottom = linksY - 30 - rh - 20 - jh - 10;
        } else {
            const float bh = f.atLeast(160);
            // Play gets 55 % of the width left after margins and the 20 between the buttons: 517
            // of 940 on a width of 1080, and the rules button takes the other 423.
            const float playW = (W - 2 * m - 20) * 0.55f;
            placeButton(*t.play, at(m, linksY - 24 - bh, playW, bh));
            placeButton(*t.rules, at(m + playW + 20, linksY - 24 - bh, W - 2 * m - 20 - playW, bh));
            bottom = linksY - 24 - bh - 10;
        }
        placeLinks(90, W - 90, linksY);
        // A narrow phone gives the names the margins too; under 350 CSS px two columns would break
        // names inside words, so one column scrolls instead.
        rowsX0 = f.tall ? 40 : 16;
        rowsX1 = W - rowsX0;
        // f.u converts the limit into design units. A phone 320 CSS px wide has 1080 / 320 = 3.375
        // units per pixel, so the limit is about 1181 and its 1080 falls below it.
        if (W < 350 * f.u) columns = 1;
        rowsY0 = y;
        rowsY1 = bottom;
    }
    t.rows->setPlacement(at(rowsX0, rowsY0, rowsX1 - rowsX0, rowsY1 - rowsY0));
    // The kept game's button shows only over an empty roster: it takes the roster's top.
    placeButton(*t.resume, at(rowsX0 + gap, rowsY0 + gap, rowsX1 - rowsX0 - 2 * gap,
                              std::min(f.atLeast(180), rowsY1 - rowsY0 - 2 * gap)));
    // The grid has to use the same gap and column count as the row height below, or the rows
    // computed to fit would not.
    t.rows->setLayout(ui::Layout::Grid, gap, columns);
    // Sized for a full roster of 8, so 4 rows in two columns or 8 in one; the rows keep their
    // height as players come and go.
    const float rowH = rowsFor(rowsY1 - rowsY0, 8 / columns);
    // The template lives outside the container, so the loop below does not reach it and it needs
    // its own call.
    placeRow(*t.tmpl, rowH, gap);
    for (auto& r : t.rows->children())
        placeRow(*r, rowH, gap);

    // The rules card over everything, as large as the screen allows.
    const float cm = f.wide ? 40 : f.tall ? 50 : 24;
    // Capped at 1800 so the lines do not run the full width of a large window; the card is then
    // centred.
    const float cw = std::min(f.w - 2 * cm, 1800.f);
    const float ch = f.tall ? f.h - 240 : f.h - 2 * cm;
    t.card->setPlacement(at((f.w - cw) / 2, (f.h - ch) / 2, cw, ch));
    const float th = f.tall ? 130 : 100;
    t.rulesTitle->setPlacement(Placement::band(f.tall ? 50 : 24, th, 50));
    // The text starts 20 below the title: 50 + 130 + 20 = 200 on a tall phone. The top inset and
    // th must be the same values the title band uses.
    t.rulesBody->setPlacement(
        Placement::fill(f.tall ? 60 : 40, (f.tall ? 50 : 24) + th + 20, f.tall ? 60 : 40, f.tall ? 50 : 24));
    layoutSettings(f, *t.settingsCard);
}
} // namespace

// Builds the widgets with starting placements that suit a tall phone, then hands them to the two
// managers and installs the layout that moves them. The managers come first because the buttons
// bind to their operations. Panels that open later are built here too and left inactive.
void buildTitle(eng::Scene& s) {
    auto gm = s.add<GameManager>("GameManager");
    auto sm = s.add<SettingsManager>("SettingsManager");
    ui::Element& root = s.root();
    auto t = std::make_shared<TitleWidgets>();

    t->title = label(s, root, "gameTitle", Placement::band(70, 200, 60), "Brindel", look(190, kAccent));
    t->tagline =
        label(s, root, "tagline", Placement::band(270, 80, 60), "Cite vite, ris fort !", look(56, kInk));
    t->quit = button(s, root, gm, &GameManager::Quitter, "Quitter", Placement{1, 0, 1, 0, -200, 40, -50, 190},
                     kSoft, {}, true, gfx::Icon::Quit, kInk);
    t->settingsButton =
        button(s, root, sm, &SettingsManager::OpenSettings, "OpenSettings",
               Placement{0, 0, 0, 0, 50, 40, 200, 190}, kSoft, {}, true, gfx::Icon::Settings, kInk);
    t->quit->setActive(svc::canQuit()); // a page cannot close itself

    // Name field and its add button.
    auto field = s.widget<ui::TextField>(root, "playerInput", Placement{0, 0, 1, 0, 60, 400, -250, 560});
    field->setColor(kPaper);
    field->setRadius(50);
    field->setOutline(kAccent, 6);
    field->setCharacterLimit(20);
    field->setPlaceholder("Prénom du joueur");
    ui::TextLook fieldLook = look(64, kInk, gfx::HAlign::Left, gfx::VAlign::Middle, 24);
    fieldLook.padding = 40;
    field->setLook(fieldLook);
    // The manager is given this field further down, so the handler holds it weakly rather than tie
    // the two together. As in kit::connect(), destroyed() is tested as well, because a destroyed
    // object can still be lockable while something shares it.
    std::weak_ptr<GameManager> weak = gm;
    field->onEndEdit([weak](const std::string&) {
        if (auto g = weak.lock(); g && !g->destroyed()) g->SubmitInputField();
    });
    t->field = field;
    t->add = button(s, root, gm, &GameManager::AddPlayer, "AddPlayer",
                    Placement{1, 0, 1, 0, -220, 400, -60, 560}, kAccent, {}, true, gfx::Icon::Add);

    auto counter =
        label(s, root, "nombrePlayersText", Placement::band(590, 80, 60), "0 / 8 joueurs", look(54, kInk));
    t->counter = counter;

    // Rows, two columns, in the order the players were added.
    auto rows = s.widget<ui::Element>(root, "bigPanel", Placement{0, 0, 1, 1, 40, 680, -40, -580});
    // A starting value; layoutTitle() sets the gap and column count again for the actual size.
    rows->setLayout(ui::Layout::Grid, 12, 2);
    rows->setScrolls(true); // where even the tightest rows run out of room
    t->rows = rows;

    // The row template, kept hidden outside the container.
    auto tmpl = s.widget<playerpanel>(root, "playerMiniPanel", Placement::box(0, 0, 480, 146));
    tmpl->setColor(kPaper);
    tmpl->setRadius(40);
    // placeRow() looks up "player_name" and "delete_button" by these names.
    auto name = s.widget<ui::Label>(*tmpl, "player_name", Placement::fill(30, 10, 160, 10));
    name->setLook(look(56, kInk, gfx::HAlign::Left, gfx::VAlign::Middle, 22));
    auto del = s.widget<ui::Button>(*tmpl, "delete_button", Placement{1, 0.5f, 1, 0.5f, -146, -72, -2, 72});
    del->setColor(kSoft);
    del->setRadius(72);
    del->setIcon(gfx::Icon::Delete, kBad, 0.22f);
    // Sets just the operation's name: unlike kit::button(), this connects no handler to the
    // button.
    del->setOperation("DeletePlayer");
    tmpl->setActive(false);
    t->tmpl = tmpl;

    // A game kept from an earlier run, over the empty roster: adding a player gives it up.
    auto resume = t->resume =
        button(s, root, gm, &GameManager::ResumeGame, "ResumeGame", Placement{0, 0, 1, 0, 60, 700, -60, 880},
               kAccent, "Reprendre la partie", true, gfx::Icon::Replay);
    // Starts hidden; layoutTitle() still places it, so it is in position whenever it is shown.
    resume->setActive(false);

    // Play and rules.
    t->play = button(s, root, gm, &GameManager::GoToMode, "GoToMode",
                     Placement{0, 1, 1, 1, 60, -570, -60, -400}, kGood, "Jouer", true, gfx::Icon::Play);
    t->rules = button(s, root, gm, &GameManager::DisplayRules, "DisplayRules",
                      Placement{0, 1, 1, 1, 60, -380, -60, -230}, kSoft, "Règles du jeu", true,
                      gfx::Icon::Rules, kInk);

    // The links, as icon buttons along the bottom: only those whose address is set, centred as a row.
    struct Link {
        void (GameManager::*op)();
        const char* name;
        gfx::Icon icon;
        bool set;
    };
    // Read once while the screen is built, so an address changed afterwards does not add or remove
    // a button. RateApp tests hasSeparateStore() rather than storeUrl(), which may fall back to
    // the page's own address.
    const Link links[] = {
        {&GameManager::Twitter, "Twitter", gfx::Icon::Link, !settings::twitterUrl().empty()},
        {&GameManager::Discord, "Discord", gfx::Icon::Chat, !settings::discordUrl().empty()},
        {&GameManager::RateApp, "RateApp", gfx::Icon::Star, settings::hasSeparateStore()},
        {&GameManager::Vexilo, "Vexilo", gfx::Icon::Games, !settings::vexiloUrl().empty()},
        {&GameManager::Zapparo, "Zapparo", gfx::Icon::Phone, !settings::zapparoUrl().empty()}};
    for (const Link& l : links) {
        if (!l.set) continue;
        // The box is provisional: placeLinks() sets size and position once it knows how many links
        // there are.
        t->links.push_back(button(s, root, gm, l.op, l.name, Placement::box(0, 0, 150, 150), kSoft, {}, true,
                                  l.icon, kAccent));
    }

    // The rules, over everything; any press closes them.
    auto rules = panel(s, root, "rulesPanel", Placement::fill(), kShade, 0, true);
    auto card = panel(s, *rules, "rulesCard", Placement::fill(50, 120, 50, 120), kPaper, 60, true);
    t->card = card;
    t->rulesTitle =
        label(s, *card, "rulesTitle", Placement::band(50, 130, 50), "Les règles", look(96, kAccent));
    // Kept apart from the displayed text because the manager gets it too: once "{s}" has been
    // replaced, another countdown length could not be filled in.
    const std::string pattern = rulesPattern();
    auto rulesText = label(s, *card, "rulesText", Placement::fill(60, 200, 60, 50),
                           SettingsManager::WithSeconds(pattern, GameSettings::kDefaultCountdown),
                           look(50, kInk, gfx::HAlign::Left, gfx::VAlign::Top, 22));
    // The rules button and Escape are bound to the same operation, so DisplayRules has to serve
    // for opening and for closing.
    closesOnEscape(*rules, gm, &GameManager::DisplayRules);
    t->rulesBody = rulesText;
    rules->setActive(false);

    // A list of « Mes catégories » from a friend's link, offered over everything.
    const ui::Color own = darker(ui::Color{236 / 255.f, 128 / 255.f, 20 / 255.f, 1});
    auto import = panel(s, root, "importPanel", Placement::fill(), kShade, 0, true);
    // Centred by its anchors with a fixed height of 840. layoutTitle() does not touch this card,
    // so the anchors alone must suit every size.
    auto importCard =
        panel(s, *import, "importCard", Placement{0, 0.5f, 1, 0.5f, 60, -420, -60, 420}, kPaper, 60, true);
    label(s, *importCard, "importTitle", Placement::band(50, 120, 50), "Mes catégories", look(84, own));
    auto importText = label(s, *importCard, "importText", Placement{0, 0, 1, 1, 70, 200, -70, -260}, "",
                            look(56, kInk, gfx::HAlign::Center, gfx::VAlign::Middle, 24));
    // Each button takes half the card's width and stops 15 short of the middle, leaving 30 between
    // them. This one is kept in a variable because the manager needs it as importAccept.
    auto accept = button(s, *importCard, gm, &GameManager::AcceptSharedCustom, "AcceptSharedCustom",
                         Placement{0, 1, 0.5f, 1, 60, -220, -15, -60}, own, "Ajouter", true, gfx::Icon::Add);
    button(s, *importCard, gm, &GameManager::RefuseSharedCustom, "RefuseSharedCustom",
           Placement{0.5f, 1, 1, 1, 15, -220, -60, -60}, kSoft, "Fermer", true, gfx::Icon::Close, kInk);
    // Escape counts as refusing, the same as the close button.
    closesOnEscape(*import, gm, &GameManager::RefuseSharedCustom);
    import->setActive(false);

    // Settings: the house rules of this device.
    auto settingsPanel = panel(s, root, "settingsPanel", Placement::fill(), kShade, 0, true);
    // The 1520 height and the boxes below are starting values. layoutSettings() finds these
    // widgets by name and places them again, so a renamed one must be renamed there too.
    auto sCard = panel(s, *settingsPanel, "settingsCard", Placement{0, 0.5f, 1, 0.5f, 50, -760, -50, 760},
                       kPaper, 60, true);
    t->settingsCard = sCard;
    label(s, *sCard, "settingsTitle", Placement::band(50, 130, 50), "Réglages", look(96, kAccent));
    label(s, *sCard, "countdownCaption", Placement::band(220, 80, 70), "Temps pour répondre",
          look(54, kInk, gfx::HAlign::Center, gfx::VAlign::Middle, 24));
    button(s, *sCard, sm, &SettingsManager::CountdownShorter, "CountdownShorter",
           Placement{0.5f, 0, 0.5f, 0, -380, 320, -210, 470}, kSoft, "-", false, gfx::Icon::Tick, kInk);
    auto countdown = label(s, *sCard, "countdownValue", Placement{0.5f, 0, 0.5f, 0, -190, 320, 190, 470}, "",
                           look(90, kInk));
    button(s, *sCard, sm, &SettingsManager::CountdownLonger, "CountdownLonger",
           Placement{0.5f, 0, 0.5f, 0, 210, 320, 380, 470}, kSoft, "+", false, gfx::Icon::Tick, kInk);
    // The order of these calls is the order of the rows on the card, because layoutSettings()
    // walks the card's children. A further switch made the same way gets its row without a change
    // to the layout.
    auto sound = settingSwitch(s, *sCard, sm, &SettingsManager::ToggleSound, "ToggleSound", "soundValue",
                               "Son", 540, 170);
    auto vibration = settingSwitch(s, *sCard, sm, &SettingsManager::ToggleVibration, "ToggleVibration",
                                   "vibrationValue", "Vibration", 730, 170);
    auto noRepeat = settingSwitch(s, *sCard, sm, &SettingsManager::ToggleNoRepeat, "ToggleNoRepeat",
                                  "noRepeatValue", "Éviter les catégories déjà vues", 920, 240);
    button(s, *sCard, sm, &SettingsManager::CloseSettings, "CloseSettings",
           Placement{0, 1, 1, 1, 90, -250, -90, -80}, kGood, "C'est bon", true, gfx::Icon::Tick);
    closesOnEscape(*settingsPanel, sm, &SettingsManager::CloseSettings);
    settingsPanel->setActive(false);

    // From here the managers are given the widgets they work with; one added to this screen for
    // them has to be assigned here as well.
    gm->playerInput = field;
    gm->playerMiniPanel = tmpl;
    gm->rulesPanel = rules;
    gm->bigPanel = rows;
    gm->nombrePlayersText = counter;
    sm->settingsPanel = settingsPanel;
    sm->countdownValue = countdown;
    sm->soundValue = sound;
    sm->vibrationValue = vibration;
    sm->noRepeatValue = noRepeat;
    sm->rulesText = rulesText;
    // Goes with rulesText: the label to write to and the pattern to fill.
    sm->rulesPattern = pattern;
    gm->resumeButton = resume;
    gm->importPanel = import;
    gm->importText = importText;
    gm->importAccept = accept;
    // The same order as the table of link buttons, with the store in third place. The store entry
    // may hold the page's own address even when no RateApp button was made.
    gm->links = {settings::twitterUrl(), settings::discordUrl(), settings::storeUrl(), settings::vexiloUrl(),
                 settings::zapparoUrl()};
    // Capturing t by value keeps the widgets alive for as long as the scene holds this callback.
    // The scene arrives as an argument instead of being captured.
    s.layout = [t](eng::Scene& scene) { layoutTitle(scene, *t); };
}

} // namespace scenes
