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

void buildModes(eng::Scene& s) {
    auto menu = s.add<MenuSelector>("MenuSelector");
    auto gate = s.add<AdultGate>("AdultGate");
    ui::Element& root = s.root();
    auto refs = std::make_shared<store::ReferenceTable>();

    auto title =
        label(s, root, "titletext", Placement::band(90, 200, 60), "Choisis tes packs", look(96, kAccent));
    label(s, root, "modesHint", Placement::band(300, 80, 60), "Touche un pack pour le choisir ou le retirer",
          look(46, kInk));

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
        auto stripe =
            panel(s, *tile, "packColor", Placement{0, 0, 0, 1, 24, 40, 48, -40}, toColor(info.color), 12);
        (void)stripe;
        label(s, *tile, "packName", Placement{0, 0, 1, 0, 80, 40, -220, 150}, info.name,
              look(80, toColor(info.color), gfx::HAlign::Left));
        label(s, *tile, "packBlurb", Placement{0, 0, 1, 1, 80, 160, -220, -30}, info.blurb,
              look(44, kInk, gfx::HAlign::Left, gfx::VAlign::Top, 22));
        auto tickBox = panel(s, *tile, "tickBox", Placement{1, 0.5f, 1, 0.5f, -190, -75, -40, 75}, kSoft, 75);
        tickBox->setOutline(toColor(info.color), 6);
        auto tick = s.widget<ui::Image>(*tickBox, "selected_icon", Placement::fill());
        tick->setIcon(gfx::Icon::Tick, toColor(info.color), 0.05f);
        auto& mode = menu->ModeList[i];
        mode->image = tile;
        mode->selected_icon = tick;
        refs->add<ui::Element>(100 + int64_t(i), tile);
        refs->add<ui::Image>(200 + int64_t(i), tick);
    }

    button(s, root, menu, &MenuSelector::GoToPlay, "GoToPlay", Placement{0, 1, 1, 1, 60, -470, -60, -280},
           kGood, "C'est parti", true, gfx::Icon::Play);
    button(s, root, menu, &MenuSelector::GoToTitle, "GoToTitle", Placement{0, 1, 1, 1, 60, -250, -60, -100},
           kSoft, "Retour", true, gfx::Icon::Back, kInk);

    // The adult pack's question, over everything.
    auto adult = panel(s, root, "adultPanel", Placement::fill(), kShade, 0, true);
    auto card =
        panel(s, *adult, "adultCard", Placement{0, 0.5f, 1, 0.5f, 60, -620, -60, 620}, kPaper, 60, true);
    const Color32 noLimit = authoredPacks()[2].color;
    label(s, *card, "adultTitle", Placement::band(60, 140, 50), "Réservé aux adultes",
          look(88, toColor(noLimit)));
    label(s, *card, "adultText", Placement{0, 0, 1, 1, 70, 240, -70, -520},
          "Le pack « No Limit » est fait pour les adultes : humour trash, sujets osés et sans filtre.\n\n"
          "Tout le monde autour de la table a 18 ans ou plus ?",
          look(56, kInk, gfx::HAlign::Left, gfx::VAlign::Top, 24));
    button(s, *card, gate, &AdultGate::ConfirmAdult, "ConfirmAdult",
           Placement{0, 1, 1, 1, 70, -470, -70, -300}, toColor(noLimit), "Oui, on est majeurs", true,
           gfx::Icon::Tick);
    button(s, *card, gate, &AdultGate::CancelAdult, "CancelAdult", Placement{0, 1, 1, 1, 70, -260, -70, -90},
           kSoft, "Non, pas ce pack", true, gfx::Icon::Close, kInk);
    closesOnEscape(*adult, gate, &AdultGate::CancelAdult);
    adult->setActive(false);
    gate->adultPanel = adult;
    gate->MenuSelector = menu;
    menu->adultGate = gate;

    menu->titletext = title;
    menu->references = refs;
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
