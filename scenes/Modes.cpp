// The pack-selection screen: one tile per pack with its colour, name, a line on its content and a tick.
#include <memory>

#include "Scripts/AdultGate.h"
#include "Scripts/CustomCategories.h"
#include "Scripts/MenuSelector.h"
#include "Scripts/PackNames.h"
#include "platform/store/ReferenceTable.h"
#include "scenes/SceneKit.h"
#include "scenes/Scenes.h"
#include "scenes/Settings.h"

using namespace kit;
using ui::Placement;

namespace scenes {

// Builds the pack-selection screen from one fixed table of packs and registers the game's screens.
// buildModes creates the widgets, binds them to a MenuSelector and an AdultGate, and gives the
// scene a layout function. The placements given at creation are provisional for the widgets that
// layoutModes sizes from the current frame. Tiles, toggle handlers, ModeData entries and saved
// reference identifiers are matched by their index in the table, so its order matters throughout.
const std::vector<PackInfo>& authoredPacks() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid. Other code here takes entry 2 for the adult pack and entry 3 for the custom one.
    static const std::vector<PackInfo> packs = {
        {packs::ToutDoux, {46, 170, 110, 255}, true, "Pour tout le monde, même les enfants"},
        {packs::CultureG, {52, 120, 230, 255}, false, "Cinéma, histoire, sciences : la tête bien pleine"},
        {packs::NoLimit, {222, 52, 92, 255}, false, "Pour adultes : trash, osé et sans filtre"},
        {packs::Custom, {236, 128, 20, 255}, false, ""}, // its line is the count of its entries
    };
    return packs;
}

// Each call makes new ModeData objects, in table order, so changing a selection never touches the
// authored defaults. Their image and selected_icon are left for buildModes to set once the widgets
// exist.
std::vector<std::shared_ptr<ModeData>> authoredModeList() {
    std::vector<std::shared_ptr<ModeData>> list;
    for (auto& p : authoredPacks()) {
        auto m = std::make_shared<ModeData>();
        m->name = p.name;
        m->color = p.color;
        m->selected = p.selected;
        list.push_back(m);
    }
    return list;
}

namespace {
struct Tile {
    std::shared_ptr<ui::Element> tile, stripe, name, blurb, tickBox;
    std::shared_ptr<ui::Element> edit; // the pencil beside the group's own pack; none for the others
};
// Shared with the scene's layout function, which keeps these widgets reachable for as long as it
// is held. The menu is held weakly, so this struct does not prolong its life.
struct ModesWidgets {
    std::shared_ptr<ui::Element> title, hint, play, back;
    std::weak_ptr<MenuSelector> menu;
    std::vector<Tile> tiles;
};

// « Mes catégories »: the editor over the pack screen.
void buildCustomEditor(eng::Scene& s, const std::shared_ptr<MenuSelector>& menu) {
    // The pack's colour, darkened to read well on white.
    const ui::Color own = darker(toColor(authoredPacks()[3].color));
    auto editor = panel(s, s.root(), "customPanel", Placement::fill(), kShade, 0, true);
    auto card = panel(s, *editor, "customCard", Placement::fill(50, 60, 50, 60), kPaper, 60, true);
    label(s, *card, "customTitle", Placement::band(40, 110, 50), packs::Custom, look(84, own));
    label(s, *card, "customNote", Placement::band(150, 70, 50), "à lire après \"Cite 3\" : un nom au pluriel",
          look(44, kInk));

    auto field = s.widget<ui::TextField>(*card, "customInput", Placement{0, 0, 1, 0, 40, 240, -210, 380});
    field->setColor(kPaper);
    field->setRadius(45);
    field->setOutline(own, 6);
    field->setCharacterLimit(int(custom::kMaxLength));
    field->setPlaceholder("surnoms de Julien");
    ui::TextLook fieldLook = look(52, kInk, gfx::HAlign::Left, gfx::VAlign::Middle, 22);
    fieldLook.padding = 36;
    field->setLook(fieldLook);
    // The field stores this callback, so it holds the menu weakly rather than owning it. The
    // destroyed() test covers a menu that is still in memory through another owner but already
    // ended.
    std::weak_ptr<MenuSelector> weak = menu;
    field->onEndEdit([weak](const std::string&) {
        if (auto m = weak.lock(); m && !m->destroyed()) m->SubmitCustom();
    });
    button(s, *card, menu, &MenuSelector::AddCustom, "AddCustom", Placement{1, 0, 1, 0, -190, 240, -40, 380},
           own, {}, true, gfx::Icon::Add);
    auto refusal = label(s, *card, "customRefusal", Placement::band(390, 60, 50), "", look(40, kBad));

    // One page of entries, each with its delete button.
    auto rows = s.widget<ui::Element>(*card, "customEntries", Placement{0, 0, 1, 0, 40, 460, -40, 1020});
    rows->setLayout(ui::Layout::VerticalStack, 10, 1);
    auto row = s.widget<ui::Image>(*card, "customRow", Placement{0, 0, 1, 0, 0, 0, 0, 130});
    row->setColor(kSoft);
    row->setRadius(40);
    label(s, *row, "custom_text", Placement::fill(36, 8, 170, 8), "",
          look(44, kInk, gfx::HAlign::Left, gfx::VAlign::Middle, 22));
    auto del = s.widget<ui::Button>(*row, "DeleteCustom", Placement{1, 0.5f, 1, 0.5f, -140, -63, -14, 63});
    del->setColor(kPaper);
    del->setRadius(63);
    del->setIcon(gfx::Icon::Delete, kBad, 0.22f);
    del->setOperation("DeleteCustom");
    // This single row stays inactive and is handed to the menu as customRow. layoutModes still
    // sizes it, along with its text and delete button.
    row->setActive(false);

    const float pager = 1040;
    button(s, *card, menu, &MenuSelector::CustomPreviousPage, "CustomPreviousPage",
           Placement{0, 0, 0, 0, 40, pager, 200, pager + 130}, kSoft, {}, true, gfx::Icon::Back, kInk);
    auto page = label(s, *card, "customPage", Placement{0, 0, 1, 0, 220, pager, -220, pager + 130}, "1 / 1",
                      look(48, kInk));
    auto next = button(s, *card, menu, &MenuSelector::CustomNextPage, "CustomNextPage",
                       Placement{1, 0, 1, 0, -200, pager, -40, pager + 130}, kSoft, {}, true,
                       gfx::Icon::Forward, kInk);
    (void)next;

    // A list is passed on by a link to the phone build: without its address there is nothing to share.
    const bool sharing = !settings::gameUrl().empty();
    // Without a game address the button is not created at all, and layoutModes takes its absence
    // as the sign to give the whole bottom row to CloseCustom.
    if (sharing)
        button(s, *card, menu, &MenuSelector::ShareCustom, "ShareCustom",
               Placement{0, 1, 0.5f, 1, 40, -200, -15, -40}, kInk, "Partager", true, gfx::Icon::Share);
    button(s, *card, menu, &MenuSelector::CloseCustom, "CloseCustom",
           Placement{sharing ? 0.5f : 0, 1, 1, 1, sharing ? 15.f : 40.f, -200, -40, -40}, own, "Fermer", true,
           gfx::Icon::Tick);
    closesOnEscape(*editor, menu, &MenuSelector::CloseCustom);
    editor->setActive(false);

    // The menu gets its widgets only here, after they have all been built, and layoutModes finds
    // the same ones by name. Renaming a widget therefore means changing both places.
    menu->customPanel = editor;
    menu->customInput = field;
    menu->customRefusal = refusal;
    menu->customEntries = rows;
    menu->customRow = row;
    menu->customPage = page;
    menu->gameUrl = settings::gameUrl();
}

// Works from the edges inward: title at the top, the two buttons at the bottom, then the tiles in
// the height left between. It sets visibility as well as position, so a later run with another
// frame undoes what an earlier one hid.
void layoutModes(eng::Scene& s, const ModesWidgets& m) {
    const Frame f = frameOf(s);
    const float mx = 60;
    const float tick = f.atLeast(150);
    float y;
    if (f.tall) {
        m.title->setPlacement(Placement::band(90, 200, 60));
        m.hint->setActive(true);
        m.hint->setPlacement(Placement::band(290, 110, 60));
        y = 420;
    } else {
        m.title->setPlacement(Placement::band(24, 150, mx));
        // In the short, narrow layout the hint is hidden, and the tiles move up from 250 to 190 to
        // use its room.
        m.hint->setActive(f.wide);
        m.hint->setPlacement(Placement::band(170, 70, mx));
        y = f.wide ? 250 : 190;
    }

    // The two ways on: stacked on a tall phone, side by side elsewhere.
    float tilesBottom;
    // Everything is measured up from the bottom edge. With a ph of 190 and a bh of 150,
    // tilesBottom is f.h - 500, which leaves 30 between the last tile and the play button.
    if (f.tall) {
        const float ph = f.atLeast(190), bh = f.atLeast(150);
        placeButton(*m.back, at(mx, f.h - 100 - bh, f.w - 2 * mx, bh));
        placeButton(*m.play, at(mx, f.h - 100 - bh - 30 - ph, f.w - 2 * mx, ph));
        tilesBottom = f.h - 100 - bh - 30 - ph - 30;
    } else {
        const float bh = f.atLeast(f.wide ? 150 : 170);
        // Back takes 40% of the shared width, up to 560, and play gets the rest. For an f.w of
        // 1080 that is 372 and 558, which with the gap of 30 fill the 960 between the margins.
        const float backW = std::min(560.f, (f.w - 2 * mx - 30) * 0.4f);
        placeButton(*m.back, at(mx, f.h - 40 - bh, backW, bh));
        placeButton(*m.play, at(mx + backW + 30, f.h - 40 - bh, f.w - 2 * mx - 30 - backW, bh));
        tilesBottom = f.h - 40 - bh - 30;
    }

    const size_t n = m.tiles.size();
    const float gap = f.wide ? 30 : 20;
    for (size_t i = 0; i < n; ++i) {
        const Tile& t = m.tiles[i];
        if (f.wide) {
            // Tiles in a row: the name on top, the line under it, the tick at the bottom right.
            // The pencil of the group's own pack closes the row, as tall as the tiles.
            const float ew = f.atLeast(150);
            // One gap follows each tile, the last one separating it from the pencil. With f.w
            // 2400, four tiles and ew 150, w is 502.5; the pencil then starts at 2190 and ends at
            // 2340, exactly on the right margin.
            const float w = (f.w - 2 * mx - gap * float(n) - ew) / float(n);
            const float h = tilesBottom - y;
            if (t.edit) placeButton(*t.edit, at(mx + float(n) * (w + gap), y, ew, h));
            t.tile->setPlacement(at(mx + float(i) * (w + gap), y, w, h));
            t.name->setPlacement(Placement{0, 0, 1, 0, 80, 30, -30, 140});
            t.blurb->setPlacement(Placement{0, 0, 1, 1, 80, 150, -30, -tick - 50});
            t.tickBox->setPlacement(Placement{1, 1, 1, 1, -tick - 30, -tick - 30, -30, -30});
        } else {
            // Today's tiles on a tall phone; taller where large type needs a third line.
            const float h =
                std::min(f.tall ? 290.f : 360.f, (tilesBottom - y - gap * float(n - 1)) / float(n));
            // The height h is an equal share of the free space, but capped. On a tall frame with y
            // 420 and tilesBottom 1900, four tiles could have 355 each and stop at 290; with
            // tilesBottom 1420 they get 235.
            float w = f.w - 2 * mx;
            // Only the tile with a pencil gives up width. For an f.w of 1080 and an ew of 170, it
            // shrinks from 960 to 770 and the pencil spans 850 to 1020.
            if (t.edit) { // on its right
                const float ew = f.atLeast(170);
                w -= ew + gap;
                placeButton(*t.edit, at(mx + w + gap, y + float(i) * (h + gap), ew, h));
            }
            t.tile->setPlacement(at(mx, y + float(i) * (h + gap), w, h));
            // The name takes 38% of the tile, at most 110, and the blurb starts 6 below it. Both
            // stop 30 short of the tick box on the right.
            const float nameH = std::min(110.f, h * 0.38f);
            t.name->setPlacement(Placement{0, 0, 1, 0, 80, 24, -tick - 70, 24 + nameH});
            t.blurb->setPlacement(Placement{0, 0, 1, 1, 80, 30 + nameH, -tick - 70, -20});
            t.tickBox->setPlacement(Placement{1, 0.5f, 1, 0.5f, -tick - 40, -tick / 2, -40, tick / 2});
        }
        t.tickBox->setRadius(tick / 2);
    }
    // Where four tiles leave too little room for a line on every pack (the smallest phones), the lines
    // of the built-in packs go, all together; the group's own pack keeps its short one.
    bool linesFit = true;
    for (const Tile& t : m.tiles) {
        // Every line is shown again before measuring, since an earlier layout may have hidden it.
        // The measuring needs the placements set in the loop above, so this pass has to come after
        // it.
        t.blurb->setActive(true);
        if (!t.edit) linesFit = linesFit && static_cast<ui::Label&>(*t.blurb).fit().fits;
    }
    // One line that does not fit hides them on all tiles without a pencil, which is why the
    // decision needs a second loop.
    for (const Tile& t : m.tiles)
        if (!t.edit) t.blurb->setActive(linesFit);

    // The adult pack's question: a card in the middle, its two answers at the bottom.
    ui::Element& root = s.root();
    if (ui::Element* card = root.find("adultCard")) {
        const float cw = std::min(f.w - (f.tall ? 120 : 48), 1400.f);
        const float ch = f.tall ? 1240 : f.h - (f.wide ? 60 : 48);
        const float bh = f.atLeast(170), gap = f.tall ? 40 : 24;
        card->setPlacement(at((f.w - cw) / 2, (f.h - ch) / 2, cw, ch));
        root.find("adultTitle")->setPlacement(Placement::band(f.tall ? 60 : 30, f.tall ? 140 : 110, 50));
        const float textTop = f.tall ? 240 : 160;
        // The bottom inset holds two buttons and three gaps. With bh 170 and gap 40 the text ends
        // 460 above the card's bottom, confirm spans 420 to 250 and cancel 210 to 40.
        root.find("adultText")->setPlacement(Placement::fill(70, textTop, 70, 2 * bh + 3 * gap));
        placeButton(*root.find("ConfirmAdult"),
                    Placement{0, 1, 1, 1, 70, -2 * bh - 2 * gap, -70, -bh - 2 * gap});
        placeButton(*root.find("CancelAdult"), Placement{0, 1, 1, 1, 70, -bh - gap, -70, -gap});
    }
    // The editor of « Mes catégories »: its card over the screen, no wider than it reads well, and as
    // many entries a page as its height holds.
    if (ui::Element* card = root.find("customCard")) {
        const float cw = std::min(f.w - (f.tall ? 100 : 48), 1400.f);
        const float ch = f.h - (f.tall ? 120 : 48);
        card->setPlacement(at((f.w - cw) / 2, (f.h - ch) / 2, cw, ch));
        const float pad = 40, gap = f.tall ? 20 : 12;
        const float titleH = std::max(f.tall ? 110.f : 90.f, f.text * 1.6f),
                    oneLine = std::max(70.f, f.text * 1.4f);
        card->find("customTitle")->setPlacement(Placement::band(30, titleH, 50));
        // The note on one line where it holds on one, else on two.
        auto& note = static_cast<ui::Label&>(*card->find("customNote"));
        // fit() judges the label in its current box, so the note is first placed at one line's
        // height, then placed again with the height chosen.
        note.setPlacement(Placement::band(30 + titleH, oneLine, 50));
        const float noteH = note.fit().fits ? oneLine : 2 * oneLine;
        note.setPlacement(Placement::band(30 + titleH, noteH, 50));
        const float fieldY = 30 + titleH + noteH + gap, fieldH = f.atLeast(f.tall ? 140 : 120);
        const float addW = f.atLeast(150);
        card->find("customInput")->setPlacement(at(pad, fieldY, cw - 2 * pad - addW - 20, fieldH));
        placeButton(*card->find("AddCustom"), at(cw - pad - addW, fieldY, addW, fieldH));
        const float refusalY = fieldY + fieldH + 6, refusalH = 60;
        card->find("customRefusal")->setPlacement(Placement::band(refusalY, refusalH, 50));

        // From here the card is filled upward from its bottom: closing row, then pager. The
        // entries get what remains under the refusal line.
        const float bh = f.atLeast(f.tall ? 160 : 130), by = ch - pad - bh;
        ui::Element* share = card->find("ShareCustom");
        if (share) placeButton(*share, at(pad, by, (cw - 2 * pad - 30) / 2, bh));
        // With cw 960 and pad 40, share spans 40 to 465 and close 495 to 920, each 425 wide.
        // Without share, close begins at pad and takes the full 880.
        const float closeX = share ? pad + (cw - 2 * pad + 30) / 2 : pad;
        placeButton(*card->find("CloseCustom"), at(closeX, by, cw - pad - closeX, bh));
        const float ph = f.atLeast(f.tall ? 130 : 110), py = by - gap - ph, pw = f.atLeast(160);
        placeButton(*card->find("CustomPreviousPage"), at(pad, py, pw, ph));
        card->find("customPage")->setPlacement(at(pad + pw + 20, py, cw - 2 * (pad + pw + 20), ph));
        placeButton(*card->find("CustomNextPage"), at(cw - pad - pw, py, pw, ph));

        // Room for an entry of the longest kind on three lines of the least text size.
        const float rowH = std::max(f.atLeast(f.tall ? 130 : 110), f.text * 3.6f + 16), rowGap = 10;
        const float top = refusalY + refusalH + gap, room = py - gap - top;
        // N rows need only N - 1 gaps, so one gap is added to the room before dividing. A room of
        // 690 with rows of 130 gives 700 / 140 = 5; without the addition it would give 4. At least
        // one row is kept even when the room is too small or negative.
        const int rows = std::max(1, int((room + rowGap) / (rowH + rowGap)));
        card->find("customEntries")->setPlacement(at(pad, top, cw - 2 * pad, rows * (rowH + rowGap)));
        if (ui::Element* row = card->find("customRow")) {
            // The delete button is a square 4 less than the row, leaving 2 above and below. The
            // text's right inset of d + 44 keeps it 30 clear of the button, whose left edge lies d
            // + 14 from the row's end.
            const float d = rowH - 4;
            row->setPlacement(Placement{0, 0, 1, 0, 0, 0, 0, rowH});
            row->find("custom_text")->setPlacement(Placement::fill(36, 8, d + 44, 8));
            ui::Element* del = row->find("DeleteCustom");
            del->setPlacement(Placement{1, 0.5f, 1, 0.5f, -d - 14, -d / 2, -14, d / 2});
        }
        // The page size depends on the frame, so the menu is told after each layout. If the menu
        // is already gone, nothing is sent.
        if (auto menu = m.menu.lock()) menu->SetCustomRows(rows);
    }
}
} // namespace

// The menu and gate come first because the buttons bind to them. The layout function is set last,
// once every widget it dereferences or looks up exists.
void buildModes(eng::Scene& s) {
    auto menu = s.add<MenuSelector>("MenuSelector");
    auto gate = s.add<AdultGate>("AdultGate");
    ui::Element& root = s.root();
    auto refs = std::make_shared<store::ReferenceTable>();
    auto m = std::make_shared<ModesWidgets>();
    m->menu = menu;

    auto title =
        label(s, root, "titletext", Placement::band(90, 200, 60), "Choisis tes packs", look(96, kAccent));
    m->title = title;
    m->hint = label(s, root, "modesHint", Placement::band(300, 80, 60),
                    "Touche un pack pour le choisir ou le retirer", look(46, kInk));

    using Toggle = void (MenuSelector::*)();
    // Both arrays run parallel to authoredPacks and are indexed by the loop below. A pack added,
    // removed or moved there needs the same change in both.
    const Toggle toggles[] = {&MenuSelector::ToutDouxSelected, &MenuSelector::CultureSelected,
                              &MenuSelector::NoLimitSelected, &MenuSelector::CustomSelected};
    const char* opNames[] = {"ToutDouxSelected", "CultureSelected", "NoLimitSelected", "CustomSelected"};
    // Must be filled before the loop, which attaches each tile and tick to the entry with the same
    // index.
    menu->ModeList = authoredModeList();
    for (size_t i = 0; i < authoredPacks().size(); ++i) {
        const PackInfo& info = authoredPacks()[i];
        const bool own = info.name == std::string(packs::Custom);
        float y = 400 + i * 320.f;
        auto tile =
            button(s, root, menu, toggles[i], opNames[i], Placement{0, 0, 1, 0, 60, y, -60, y + 290}, kPaper);
        tile->setRadius(60);
        tile->setOutline(toColor(info.color), 8);
        Tile t;
        t.tile = tile;
        t.stripe =
            panel(s, *tile, "packColor", Placement{0, 0, 0, 1, 24, 40, 48, -40}, toColor(info.color), 12);
        // The name in a darker shade of the pack's colour, readable on the white tile.
        t.name = label(s, *tile, "packName", Placement{0, 0, 1, 0, 80, 40, -220, 150}, info.name,
                       look(80, darker(toColor(info.color), 0.7f), gfx::HAlign::Left));
        t.blurb =
            label(s, *tile, own ? "customCount" : "packBlurb", Placement{0, 0, 1, 1, 80, 160, -220, -30},
                  info.blurb, look(44, kInk, gfx::HAlign::Left, gfx::VAlign::Top, 22));
        if (own) {
            // The custom pack's blurb starts empty and doubles as the menu's counter label. The
            // cast relies on label() having created it as a ui::Label.
            menu->customCount = std::static_pointer_cast<ui::Label>(t.blurb);
            t.edit = button(s, root, menu, &MenuSelector::EditCustom, "EditCustom",
                            Placement{1, 0, 1, 0, -230, y, -60, y + 290}, kSoft, {}, true, gfx::Icon::Edit,
                            darker(toColor(info.color), 0.7f));
        }
        auto tickBox = panel(s, *tile, "tickBox", Placement{1, 0.5f, 1, 0.5f, -190, -75, -40, 75}, kSoft, 75);
        tickBox->setOutline(toColor(info.color), 6);
        t.tickBox = tickBox;
        auto tick = s.widget<ui::Image>(*tickBox, "selected_icon", Placement::fill());
        tick->setIcon(gfx::Icon::Tick, toColor(info.color), 0.05f);
        m->tiles.push_back(t);
        auto& mode = menu->ModeList[i];
        mode->image = tile;
        mode->selected_icon = tick;
        // Identifiers follow the pack's index: the third pack has 102 for its tile and 202 for its
        // tick. They are what the save file holds for these references, so reordering the packs
        // would make an older save point at other tiles. The two ranges stay apart up to 100
        // packs.
        refs->add<ui::Element>(100 + int64_t(i), tile);
        refs->add<ui::Image>(200 + int64_t(i), tick);
    }

    m->play = button(s, root, menu, &MenuSelector::GoToPlay, "GoToPlay",
                     Placement{0, 1, 1, 1, 60, -470, -60, -280}, kGood, "C'est parti", true, gfx::Icon::Play);
    m->back =
        button(s, root, menu, &MenuSelector::GoToTitle, "GoToTitle",
               Placement{0, 1, 1, 1, 60, -250, -60, -100}, kSoft, "Retour", true, gfx::Icon::Back, kInk);

    // The adult pack's question, over everything.
    auto adult = panel(s, root, "adultPanel", Placement::fill(), kShade, 0, true);
    auto card =
        panel(s, *adult, "adultCard", Placement{0, 0.5f, 1, 0.5f, 60, -620, -60, 620}, kPaper, 60, true);
    // Taken by position, so the adult pack has to stay third in authoredPacks.
    const Color32 noLimit = authoredPacks()[2].color;
    label(s, *card, "adultTitle", Placement::band(60, 140, 50), "Réservé aux adultes",
          look(88, darker(toColor(noLimit), 0.8f)));
    label(s, *card, "adultText", Placement{0, 0, 1, 1, 70, 240, -70, -520},
          "Le pack « No Limit » est fait pour les adultes : humour trash, sujets osés et sans filtre.\n\n"
          "Tout le monde autour de la table a 18 ans ou plus ?",
          look(56, kInk, gfx::HAlign::Left, gfx::VAlign::Top, 24));
    button(s, *card, gate, &AdultGate::ConfirmAdult, "ConfirmAdult",
           Placement{0, 1, 1, 1, 70, -470, -70, -300}, darker(toColor(noLimit), 0.85f), "Oui, on est majeurs",
           true, gfx::Icon::Tick);
    button(s, *card, gate, &AdultGate::CancelAdult, "CancelAdult", Placement{0, 1, 1, 1, 70, -260, -70, -90},
           kSoft, "Non, pas ce pack", true, gfx::Icon::Close, kInk);
    // Escape runs the same handler as the refusing button, so leaving the question this way never
    // counts as a confirmation.
    closesOnEscape(*adult, gate, &AdultGate::CancelAdult);
    adult->setActive(false);
    gate->adultPanel = adult;
    // The two objects refer to each other: the menu reaches the gate for the adult question, and
    // the gate reaches the menu with the answer.
    gate->MenuSelector = menu;
    menu->adultGate = gate;

    buildCustomEditor(s, menu);

    menu->titletext = title;
    menu->references = refs;
    // Capturing the shared pointer by value keeps the widget set alive after buildModes returns.
    s.layout = [m](eng::Scene& scene) { layoutModes(scene, *m); };
}

// Screens are registered before one is loaded, because loadScreen picks it by name. The first
// argument must therefore be one of the names given in registerAll.
void start(eng::Engine& engine, const std::string& first) {
    registerAll(engine);
    engine.setHomeScreen("Title");
    engine.loadScreen(first);
}

// These names are the keys for loading a screen, and "Title" must also match the home screen set
// in start. Registering only hands over the build functions without calling them here.
void registerAll(eng::Engine& engine) {
    engine.registerScreen("Title", buildTitle);
    engine.registerScreen("Modes", buildModes);
    engine.registerScreen("Play", buildPlay);
}

} // namespace scenes
