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
const char* kRules =
    "Brindel se joue à 2 à 8 joueurs, sur un seul téléphone qui passe de main en main.\n\n"
    "À chaque tour, le jeu désigne un joueur. Il touche la carte cachée pour découvrir sa catégorie, "
    "par exemple Cite 3 animaux de la ferme, et il a {s} secondes pour citer autant de réponses.\n\n"
    "Parfois, deux joueurs jouent ensemble : Citez 4 ... Le tour est alors à deux.\n\n"
    "Le groupe juge : Valide donne 2 points à chaque joueur du tour, Echec ne donne rien.\n\n"
    "Chaque joueur joue une fois par manche. La partie dure 8 manches à 2 joueurs, 6 manches de 3 à 5 "
    "joueurs et 5 manches de 6 à 8 joueurs. Le plus de points gagne !\n\n"
    "Sur iPhone, dans Safari : Partager puis « Sur l'écran d'accueil » pour installer le jeu.\n\n"
    "Touche l'écran pour fermer.";

// A row of the settings card: its caption on the left, a switch showing « Oui » or « Non » on the right.
std::shared_ptr<ui::Label> settingSwitch(eng::Scene& s, ui::Element& card,
                                         const std::shared_ptr<SettingsManager>& sm,
                                         void (SettingsManager::*op)(), const std::string& opName,
                                         const std::string& valueName, const std::string& caption, float y,
                                         float h) {
    label(s, card, valueName + "Caption", Placement{0, 0, 1, 0, 70, y, -380, y + h}, caption,
          look(54, kInk, gfx::HAlign::Left, gfx::VAlign::Middle, 24));
    float top = y + (h - 150) / 2;
    auto b = button(s, card, sm, op, opName, Placement{1, 0, 1, 0, -340, top, -70, top + 150}, kAccent);
    return label(s, *b, valueName, Placement::fill(10, 10, 10, 10), "", look(60, kPaper));
}
} // namespace

void buildTitle(eng::Scene& s) {
    auto gm = s.add<GameManager>("GameManager");
    auto sm = s.add<SettingsManager>("SettingsManager");
    ui::Element& root = s.root();

    label(s, root, "gameTitle", Placement::band(70, 200, 60), "Brindel", look(190, kAccent));
    label(s, root, "tagline", Placement::band(270, 80, 60), "Cite vite, ris fort !", look(56, kInk));
    auto quit = button(s, root, gm, &GameManager::Quitter, "Quitter",
                       Placement{1, 0, 1, 0, -200, 40, -50, 190}, kSoft, {}, true, gfx::Icon::Quit, kInk);
    quit->setActive(svc::canQuit()); // a page cannot close itself
    button(s, root, sm, &SettingsManager::OpenSettings, "OpenSettings",
           Placement{0, 0, 0, 0, 50, 40, 200, 190}, kSoft, {}, true, gfx::Icon::Settings, kInk);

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
    std::weak_ptr<GameManager> weak = gm;
    field->onEndEdit([weak](const std::string&) {
        if (auto g = weak.lock(); g && !g->destroyed()) g->SubmitInputField();
    });
    button(s, root, gm, &GameManager::AddPlayer, "AddPlayer", Placement{1, 0, 1, 0, -220, 400, -60, 560},
           kAccent, {}, true, gfx::Icon::Add);

    auto counter =
        label(s, root, "nombrePlayersText", Placement::band(590, 80, 60), "0 / 8 joueurs", look(54, kInk));

    // Rows, two columns, in the order the players were added.
    auto rows = s.widget<ui::Element>(root, "bigPanel", Placement{0, 0, 1, 1, 40, 680, -40, -580});
    rows->setLayout(ui::Layout::Grid, 12, 2);

    // The row template, kept hidden outside the container.
    auto tmpl = s.widget<playerpanel>(root, "playerMiniPanel", Placement::box(0, 0, 480, 146));
    tmpl->setColor(kPaper);
    tmpl->setRadius(40);
    auto name = s.widget<ui::Label>(*tmpl, "player_name", Placement::fill(30, 10, 160, 10));
    name->setLook(look(56, kInk, gfx::HAlign::Left, gfx::VAlign::Middle, 22));
    auto del = s.widget<ui::Button>(*tmpl, "delete_button", Placement{1, 0.5f, 1, 0.5f, -146, -72, -2, 72});
    del->setColor(kSoft);
    del->setRadius(72);
    del->setIcon(gfx::Icon::Delete, kBad, 0.22f);
    del->setOperation("DeletePlayer");
    tmpl->setActive(false);

    // A game kept from an earlier run, over the empty roster: adding a player gives it up.
    auto resume =
        button(s, root, gm, &GameManager::ResumeGame, "ResumeGame", Placement{0, 0, 1, 0, 60, 700, -60, 880},
               kAccent, "Reprendre la partie", true, gfx::Icon::Replay);
    resume->setActive(false);

    // Play and rules.
    button(s, root, gm, &GameManager::GoToMode, "GoToMode", Placement{0, 1, 1, 1, 60, -570, -60, -400}, kGood,
           "Jouer", true, gfx::Icon::Play);
    button(s, root, gm, &GameManager::DisplayRules, "DisplayRules",
           Placement{0, 1, 1, 1, 60, -380, -60, -230}, kSoft, "Règles du jeu", true, gfx::Icon::Rules, kInk);

    // The links, as icon buttons along the bottom: only those whose address is set, centred as a row.
    struct Link {
        void (GameManager::*op)();
        const char* name;
        gfx::Icon icon;
        bool set;
    };
    const Link links[] = {
        {&GameManager::Twitter, "Twitter", gfx::Icon::Link, !settings::twitterUrl().empty()},
        {&GameManager::Discord, "Discord", gfx::Icon::Chat, !settings::discordUrl().empty()},
        {&GameManager::RateApp, "RateApp", gfx::Icon::Star, settings::hasSeparateStore()},
        {&GameManager::Vexilo, "Vexilo", gfx::Icon::Games, !settings::vexiloUrl().empty()},
        {&GameManager::Zapparo, "Zapparo", gfx::Icon::Phone, !settings::zapparoUrl().empty()}};
    int shownLinks = 0;
    for (const Link& l : links)
        shownLinks += l.set;
    const float pitch = 190, side = 150;
    float x = -(shownLinks * pitch - (pitch - side)) / 2;
    for (const Link& l : links) {
        if (!l.set) continue;
        button(s, root, gm, l.op, l.name, Placement{0.5f, 1, 0.5f, 1, x, -200, x + side, -50}, kSoft, {},
               true, l.icon, kAccent);
        x += pitch;
    }

    // The rules, over everything; any press closes them.
    auto rules = panel(s, root, "rulesPanel", Placement::fill(), kShade, 0, true);
    auto card = panel(s, *rules, "rulesCard", Placement::fill(50, 120, 50, 120), kPaper, 60, true);
    label(s, *card, "rulesTitle", Placement::band(50, 130, 50), "Les règles", look(96, kAccent));
    auto rulesText = label(s, *card, "rulesText", Placement::fill(60, 200, 60, 50),
                           SettingsManager::WithSeconds(kRules, GameSettings::kDefaultCountdown),
                           look(50, kInk, gfx::HAlign::Left, gfx::VAlign::Top, 22));
    closesOnEscape(*rules, gm, &GameManager::DisplayRules);
    rules->setActive(false);

    // Settings: the house rules of this device.
    auto settingsPanel = panel(s, root, "settingsPanel", Placement::fill(), kShade, 0, true);
    auto sCard = panel(s, *settingsPanel, "settingsCard", Placement{0, 0.5f, 1, 0.5f, 50, -760, -50, 760},
                       kPaper, 60, true);
    label(s, *sCard, "settingsTitle", Placement::band(50, 130, 50), "Réglages", look(96, kAccent));
    label(s, *sCard, "countdownCaption", Placement::band(220, 80, 70), "Temps pour répondre",
          look(54, kInk, gfx::HAlign::Center, gfx::VAlign::Middle, 24));
    button(s, *sCard, sm, &SettingsManager::CountdownShorter, "CountdownShorter",
           Placement{0.5f, 0, 0.5f, 0, -380, 320, -210, 470}, kSoft, "-", false, gfx::Icon::Tick, kInk);
    auto countdown = label(s, *sCard, "countdownValue", Placement{0.5f, 0, 0.5f, 0, -190, 320, 190, 470}, "",
                           look(90, kInk));
    button(s, *sCard, sm, &SettingsManager::CountdownLonger, "CountdownLonger",
           Placement{0.5f, 0, 0.5f, 0, 210, 320, 380, 470}, kSoft, "+", false, gfx::Icon::Tick, kInk);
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
    sm->rulesPattern = kRules;
    gm->resumeButton = resume;
    gm->links = {settings::twitterUrl(), settings::discordUrl(), settings::storeUrl(), settings::vexiloUrl(),
                 settings::zapparoUrl()};
}

} // namespace scenes
