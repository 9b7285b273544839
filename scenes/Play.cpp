// The play screen: banner with the player, the covered prompt, the countdown, judging,
// the first panel, the end panel with the ranking, and the rating prompt.
#include "Scripts/PhraseMaker.h"
#include "Scripts/PhraseManager.h"
#include "Scripts/SettingsManager.h"
#include "Scripts/ShareManager.h"
#include "Scripts/TimerManager.h"
#include "Scripts/TurnManager.h"
#include "scenes/SceneKit.h"
#include "scenes/Scenes.h"
#include "scenes/Settings.h"

using namespace kit;
using ui::Placement;

namespace scenes {

void buildPlay(eng::Scene& s) {
    s.setKeepAwake(true); // nobody touches the phone while a group answers
    // The catalogue's owner comes first so the catalogue is complete before the pool is built.
    auto maker = s.add<PhraseMaker>("PhraseMaker");
    auto turns = s.add<TurnManager>("TurnManager");
    auto phrases = s.add<PhraseManager>("PhraseManager");
    auto timer = s.add<TimerManager>("TimerManager");
    auto sharer = s.add<ShareManager>("ShareManager");
    (void)maker;
    ui::Element& root = s.root();

    // Top banner: whose turn it is, and the pair icon on pair turns.
    auto top = panel(s, root, "topBanner", Placement::band(0, 330), kPaper, 0, true);
    auto who =
        label(s, *top, "whoCaption", Placement::band(60, 60, 60), "C'est au tour de", look(44, kPaper));
    auto playerText = richLabel(s, *top, "playerText", Placement::fill(210, 120, 210, 30), "",
                                look(92, kPaper, gfx::HAlign::Center, gfx::VAlign::Middle, 30));
    auto handshake =
        panel(s, *top, "handshake", Placement{1, 0.5f, 1, 0.5f, -190, -20, -50, 120}, {1, 1, 1, 0.25f}, 70);
    handshake->setIcon(gfx::Icon::Pair, kPaper, 0.14f);
    handshake->setActive(false);
    (void)who;
    // Takes back the last verdict; shown from the second turn on.
    auto undo = s.widget<ui::Button>(*top, "UndoLastTurn", Placement{0, 0.5f, 0, 0.5f, 40, -20, 190, 130});
    undo->setOperation("UndoLastTurn");
    undo->setColor({1, 1, 1, 0.25f});
    undo->setRadius(44);
    kit::connect(*undo, turns, &TurnManager::UndoLastTurn);
    auto undoIcon = s.widget<ui::Image>(*undo, "UndoLastTurn_icon", Placement::band(8, 86, 30));
    undoIcon->setIcon(gfx::Icon::Undo, kPaper, 0);
    label(s, *undo, "UndoLastTurn_text", Placement{0, 1, 1, 1, 4, -56, -4, -8}, "Annuler",
          look(34, kPaper, gfx::HAlign::Center, gfx::VAlign::Middle, 20));
    undo->setActive(false);

    // The prompt, and the hidden panel over it until the player reveals it.
    auto question = panel(s, root, "QuestionImage", Placement{0, 0, 1, 1, 50, 390, -50, -820}, kPaper, 60);
    auto text1 = label(s, *question, "text1", Placement::fill(60, 60, 60, 60), "",
                       look(104, kPaper, gfx::HAlign::Center, gfx::VAlign::Middle, 34));
    auto hidden = s.widget<ui::Button>(root, "hiddenPanel", Placement{0, 0, 1, 1, 50, 390, -50, -820});
    hidden->setOperation("BeginTimer");
    hidden->setColor(kPaper);
    hidden->setRadius(60);
    kit::connect(*hidden, turns, &TurnManager::BeginTimer);
    auto hiddenText = richLabel(s, *hidden, "hiddenText", Placement{0, 0.5f, 1, 0.5f, 40, -260, -40, -40}, "",
                                look(110, kPaper));
    auto eye = panel(s, *hidden, "revealIcon", Placement{0.5f, 0.5f, 0.5f, 0.5f, -90, 10, 90, 190},
                     {1, 1, 1, 0.22f}, 90);
    eye->setIcon(gfx::Icon::Play, kPaper, 0.2f);
    label(s, *hidden, "revealHint", Placement{0, 0.5f, 1, 0.5f, 40, 220, -40, 330},
          "Touche ici pour voir ta catégorie", look(50, kPaper));

    // The countdown, big enough to read across a table.
    auto clock = panel(s, root, "timerBox", Placement{0.5f, 1, 0.5f, 1, -180, -800, 180, -440}, kPaper, 180);
    clock->setOutline(kInk, 10);
    auto timerText = richLabel(s, *clock, "timerText", Placement::fill(20, 30, 20, 90), "7", look(210, kInk));
    label(s, *clock, "timerCaption", Placement{0, 1, 1, 1, 40, -110, -40, -50}, "secondes", look(40, kInk));

    // Judging.
    button(s, root, turns, &TurnManager::Valide, "Valide", Placement{0, 1, 0.5f, 1, 50, -400, -20, -90},
           kGood, "Valide", true, gfx::Icon::Tick);
    button(s, root, turns, &TurnManager::Echec, "Echec", Placement{0.5f, 1, 1, 1, 20, -400, -50, -90}, kBad,
           "Echec", true, gfx::Icon::Close);

    // First panel: how to pass the phone.
    auto first = panel(s, root, "firstPanel", Placement::fill(), kShade, 0, true);
    auto card =
        panel(s, *first, "firstCard", Placement{0, 0.5f, 1, 0.5f, 60, -700, -60, 700}, kPaper, 60, true);
    label(s, *card, "firstTitle", Placement::band(60, 140, 50), "Comment jouer", look(96, kAccent));
    const std::string firstPattern =
        "Passe le téléphone au joueur dont le nom est en haut.\n\n"
        "Il touche la carte pour découvrir sa catégorie : il a {s} secondes pour citer ce qu'elle "
        "demande.\n\n"
        "Le groupe juge : Valide rapporte 2 points, Echec rien. Puis on passe au suivant !";
    auto firstText = label(s, *card, "firstText", Placement{0, 0, 1, 1, 70, 230, -70, -300},
                           SettingsManager::WithSeconds(firstPattern, GameSettings::kDefaultCountdown),
                           look(54, kInk, gfx::HAlign::Left, gfx::VAlign::Top, 24));
    button(s, *card, turns, &TurnManager::CloseFirstPanel, "CloseFirstPanel",
           Placement{0, 1, 1, 1, 90, -250, -90, -80}, kAccent, "C'est parti !", true, gfx::Icon::Play);

    // End panel: banner, ranking, and the ways on.
    auto end = panel(s, root, "endPanel", Placement::fill(), kSoft, 0, true);
    auto endBanner = panel(s, *end, "endBanner", Placement::band(0, 330), kPaper, 0);
    label(s, *endBanner, "endTitle", Placement::fill(60, 60, 60, 40), "Classement final", look(100, kPaper));
    auto board = panel(s, *end, "scoreBoard", Placement{0, 0, 1, 1, 60, 390, -60, -760}, kPaper, 60);
    // One line per player: a long name shrinks the ranking rather than pushing its score to a new line.
    ui::TextLook ranking = look(76, kInk, gfx::HAlign::Center, gfx::VAlign::Middle, 26);
    ranking.wrap = false;
    auto scoreText = label(s, *board, "scoreText", Placement::fill(70, 50, 70, 50), "", ranking);
    button(s, *end, turns, &TurnManager::PlayAgain, "PlayAgain",
           Placement{0, 1, 0.5f, 1, 60, -700, -15, -500}, kGood, "Rejouer", true, gfx::Icon::Replay);
    button(s, *end, turns, &TurnManager::GoToTitle, "GoToTitle",
           Placement{0.5f, 1, 1, 1, 15, -700, -60, -500}, kAccent, "Accueil", true, gfx::Icon::Home);
    // Rating leads to a store page set apart from the page; the phone build by default invites friends
    // to the page instead; with neither there is no such button, and sharing takes the whole row.
    const bool rates = settings::hasSeparateStore();
    const bool invites = !rates && !settings::pageUrl().empty();
    button(s, *end, sharer, &ShareManager::ClickShare, "ClickShare",
           rates || invites ? Placement{0, 1, 0.5f, 1, 60, -460, -15, -260}
                            : Placement{0, 1, 1, 1, 60, -460, -60, -260},
           kInk, "Partager", true, gfx::Icon::Share);
    if (rates || invites)
        button(s, *end, turns, &TurnManager::RateApp, "RateApp",
               Placement{0.5f, 1, 1, 1, 15, -460, -60, -260}, {0.98f, 0.69f, 0.13f, 1},
               rates ? "Noter" : "Inviter", true, rates ? gfx::Icon::Star : gfx::Icon::Person, kInk);
    end->setActive(false);

    // The rating prompt slides up from the bottom edge.
    auto rate = s.widget<ui::Animator>(root, "askToRate", Placement{0, 1, 1, 1, 40, -820, -40, -40});
    rate->setSlide(0, 900, 0.35f);
    auto rateCard = panel(s, *rate, "rateCard", Placement::fill(), kInk, 60, true);
    label(s, *rateCard, "rateTitle", Placement::band(50, 110, 50), "Tu aimes Brindel ?", look(80, kPaper));
    label(s, *rateCard, "rateText", Placement::band(180, 200, 60),
          rates ? "Une petite note sur le store nous aide énormément. Merci !"
                : "Fais découvrir Brindel à tes amis",
          look(52, kPaper));
    auto accept =
        button(s, *rateCard, turns, &TurnManager::AcceptToRate, "AcceptToRate",
               Placement{0, 1, 0.5f, 1, 50, -330, -15, -120}, {0.98f, 0.69f, 0.13f, 1},
               rates ? "Noter" : "Partager", true, rates ? gfx::Icon::Star : gfx::Icon::Share, kInk);
    kit::connect(*accept, turns, &TurnManager::RateApp);
    kit::connect(*accept, turns, &TurnManager::ToggleAskToRate);
    button(s, *rateCard, turns, &TurnManager::ToggleAskToRate, "ToggleAskToRate",
           Placement{0.5f, 1, 1, 1, 15, -330, -50, -120}, {1, 1, 1, 0.18f}, "Plus tard");

    // References the objects need.
    turns->TimerManager = timer;
    turns->playerText = playerText;
    turns->hiddenText = hiddenText;
    turns->scoreText = scoreText;
    turns->topBanner = top;
    turns->QuestionImage = question;
    turns->hiddenPanel = hidden;
    turns->endBanner = endBanner;
    turns->handshake = handshake;
    turns->endPanel = end;
    turns->firstPanel = first;
    turns->askToRate = rate;
    turns->undoButton = undo;
    turns->storeUrl = rates ? settings::storeUrl() : std::string();
    turns->pageUrl = settings::pageUrl();
    phrases->TurnManager = turns;
    phrases->text1 = text1;
    timer->timerText = timerText;
    timer->card = question;
    timer->lengthText = firstText;
    timer->lengthPattern = firstPattern;
    static const auto buzzer = TimerManager::MakeBuzzer();
    timer->buzzer = buzzer;
    sharer->storeUrl = settings::storeUrl();
}

} // namespace scenes
