// The pack-selection screen: one tile per pack with its colour, name, a line on its content and a tick.
#include <memory>

#include "Scripts/AdultGate.h"
#include "Scripts/MenuSelector.h"
#include "Scripts/PackNames.h"
#include "platform/store/ReferenceTable.h"
#include "scenes/SceneKit.h"
#include "scenes/Scenes.h"

using namespace kit;
using ui::Placement;

namespace scenes {

const std::vector<PackInfo>& authoredPacks() {
    static const std::vector<PackInfo> packs = {
        {packs::ToutDoux, {46, 170, 110, 255}, true, "Pour tout le monde, même les enfants"},
        {packs::CultureG, {52, 120, 230, 255}, false, "Cinéma, histoire, sciences : la tête bien pleine"},
        {packs::NoLimit, {222, 52, 92, 255}, false, "Pour adultes : trash, osé et sans filtre"},
    };
    return packs;
}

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
};
struct ModesWidgets {
    std::shared_ptr<ui::Element> title, hint, play, back;
    std::vector<Tile> tiles;
};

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
        m.hint->setActive(f.wide);
        m.hint->setPlacement(Placement::band(170, 70, mx));
        y = f.wide ? 250 : 190;
    }

    // The two ways on: stacked on a tall phone, side by side elsewhere.
    float tilesBottom;
    if (f.tall) {
        const float ph = f.atLeast(190), bh = f.atLeast(150);
        placeButton(*m.back, at(mx, f.h - 100 - bh, f.w - 2 * mx, bh));
        placeButton(*m.play, at(mx, f.h - 100 - bh - 30 - ph, f.w - 2 * mx, ph));
        tilesBottom = f.h - 100 - bh - 30 - ph - 30;
    } else {
        const float bh = f.atLeast(f.wide ? 150 : 170);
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
            const float w = (f.w - 2 * mx - gap * float(n - 1)) / float(n);
            const float h = tilesBottom - y;
            t.tile->setPlacement(at(mx + float(i) * (w + gap), y, w, h));
            t.name->setPlacement(Placement{0, 0, 1, 0, 80, 30, -30, 140});
            t.blurb->setPlacement(Placement{0, 0, 1, 1, 80, 150, -30, -tick - 50});
            t.tickBox->setPlacement(Placement{1, 1, 1, 1, -tick - 30, -tick - 30, -30, -30});
        } else {
            // Today's tiles on a tall phone; taller where large type needs a third line.
            const float h =
                std::min(f.tall ? 290.f : 360.f, (tilesBottom - y - gap * float(n - 1)) / float(n));
            t.tile->setPlacement(at(mx, y + float(i) * (h + gap), f.w - 2 * mx, h));
            const float nameH = std::min(110.f, h * 0.38f);
            t.name->setPlacement(Placement{0, 0, 1, 0, 80, 24, -tick - 70, 24 + nameH});
            t.blurb->setPlacement(Placement{0, 0, 1, 1, 80, 30 + nameH, -tick - 70, -20});
            t.tickBox->setPlacement(Placement{1, 0.5f, 1, 0.5f, -tick - 40, -tick / 2, -40, tick / 2});
        }
        t.tickBox->setRadius(tick / 2);
    }

    // The adult pack's question: a card in the middle, its two answers at the bottom.
    ui::Element& root = s.root();
    if (ui::Element* card = root.find("adultCard")) {
        const float cw = std::min(f.w - (f.tall ? 120 : 48), 1400.f);
        const float ch = f.tall ? 1240 : f.h - (f.wide ? 60 : 48);
        const float bh = f.atLeast(170), gap = f.tall ? 40 : 24;
        card->setPlacement(at((f.w - cw) / 2, (f.h - ch) / 2, cw, ch));
        root.find("adultTitle")->setPlacement(Placement::band(f.tall ? 60 : 30, f.tall ? 140 : 110, 50));
        const float textTop = f.tall ? 240 : 160;
        root.find("adultText")->setPlacement(Placement::fill(70, textTop, 70, 2 * bh + 3 * gap));
        placeButton(*root.find("ConfirmAdult"),
                    Placement{0, 1, 1, 1, 70, -2 * bh - 2 * gap, -70, -bh - 2 * gap});
        placeButton(*root.find("CancelAdult"), Placement{0, 1, 1, 1, 70, -bh - gap, -70, -gap});
    }
}
} // namespace

void buildModes(eng::Scene& s) {
    auto menu = s.add<MenuSelector>("MenuSelector");
    auto gate = s.add<AdultGate>("AdultGate");
    ui::Element& root = s.root();
    auto refs = std::make_shared<store::ReferenceTable>();
    auto m = std::make_shared<ModesWidgets>();

    auto title =
        label(s, root, "titletext", Placement::band(90, 200, 60), "Choisis tes packs", look(96, kAccent));
    m->title = title;
    m->hint = label(s, root, "modesHint", Placement::band(300, 80, 60),
                    "Touche un pack pour le choisir ou le retirer", look(46, kInk));

    using Toggle = void (MenuSelector::*)();
    const Toggle toggles[] = {&MenuSelector::ToutDouxSelected, &MenuSelector::CultureSelected,
                              &MenuSelector::NoLimitSelected};
    const char* opNames[] = {"ToutDouxSelected", "CultureSelected", "NoLimitSelected"};
    menu->ModeList = authoredModeList();
    for (size_t i = 0; i < authoredPacks().size(); ++i) {
        const PackInfo& info = authoredPacks()[i];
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
        t.blurb = label(s, *tile, "packBlurb", Placement{0, 0, 1, 1, 80, 160, -220, -30}, info.blurb,
                        look(44, kInk, gfx::HAlign::Left, gfx::VAlign::Top, 22));
        auto tickBox = panel(s, *tile, "tickBox", Placement{1, 0.5f, 1, 0.5f, -190, -75, -40, 75}, kSoft, 75);
        tickBox->setOutline(toColor(info.color), 6);
        t.tickBox = tickBox;
        auto tick = s.widget<ui::Image>(*tickBox, "selected_icon", Placement::fill());
        tick->setIcon(gfx::Icon::Tick, toColor(info.color), 0.05f);
        m->tiles.push_back(t);
        auto& mode = menu->ModeList[i];
        mode->image = tile;
        mode->selected_icon = tick;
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
    closesOnEscape(*adult, gate, &AdultGate::CancelAdult);
    adult->setActive(false);
    gate->adultPanel = adult;
    gate->MenuSelector = menu;
    menu->adultGate = gate;

    menu->titletext = title;
    menu->references = refs;
    s.layout = [m](eng::Scene& scene) { layoutModes(scene, *m); };
}

void start(eng::Engine& engine, const std::string& first) {
    registerAll(engine);
    engine.setHomeScreen("Title");
    engine.loadScreen(first);
}

void registerAll(eng::Engine& engine) {
    engine.registerScreen("Title", buildTitle);
    engine.registerScreen("Modes", buildModes);
    engine.registerScreen("Play", buildPlay);
}

} // namespace scenes
