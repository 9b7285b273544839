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

namespace {
struct PlayWidgets {
    std::shared_ptr<ui::Element> top, who, playerText, handshake, undo, undoIcon, undoText, question, text1,
        hidden, hiddenText, eye, hint, clock, timerText, timerCaption, valide, echec, first, firstCard,
        firstTitle, firstText, firstButton, end, endBanner, endTitle, board, scoreText, again, home, share,
        rateEnd, rate, rateCard, rateTitle, rateText, accept, later;
};

// The covered card's caption, eye and hint, stacked in the middle of the card whatever its height.
void placeCover(const PlayWidgets& p, float h) {
    const float textH = std::min(220.f, h * 0.34f), eye = std::min(180.f, h * 0.22f),
                hintH = std::min(150.f, h * 0.26f);
    const float total = textH + 20 + eye + 20 + hintH;
    const float y0 = -total / 2;
    p.hiddenText->setPlacement(Placement{0, 0.5f, 1, 0.5f, 40, y0, -40, y0 + textH});
    p.eye->setPlacement(
        Placement{0.5f, 0.5f, 0.5f, 0.5f, -eye / 2, y0 + textH + 20, eye / 2, y0 + textH + 20 + eye});
    p.eye->setRadius(eye / 2);
    p.hint->setPlacement(Placement{0, 0.5f, 1, 0.5f, 40, y0 + textH + 40 + eye, -40, y0 + total});
}

void layoutPlay(eng::Scene& s, const PlayWidgets& p) {
    const Frame f = frameOf(s);
    const float W = f.w, H = f.h;
    const float pair = f.atLeast(140);
    // The undo button: its icon over « Annuler », wide enough for the word at the least text size.
    const float undoH = f.atLeast(150), undoW = std::max(undoH, 3.6f * std::max(34.f, f.text) + 16);
    const float undoTextH = std::max(48.f, f.text + 6);
    const float side = std::max(pair, undoW);
    ui::Rect card, clock;
    if (f.wide) {
        // The card at the left; the countdown and the judging buttons in a column at its right.
        const float bannerH = 230;
        p.top->setPlacement(Placement::band(0, bannerH));
        p.who->setPlacement(Placement::band(24, 60, 60));
        p.playerText->setPlacement(Placement::fill(side + 70, 84, side + 70, 14));
        const float colW = std::clamp(W * 0.3f, 420.f, 700.f);
        const float colX = W - 50 - colW;
        card = {50, bannerH + 30, colX - 40 - 50, H - bannerH - 30 - 40};
        const float jh = f.atLeast(std::min(200.f, (H - bannerH - 30 - 40 - 300 - 60) / 2));
        const float dial = std::min(300.f, H - bannerH - 30 - 40 - 2 * jh - 60);
        clock = {colX + (colW - dial) / 2, bannerH + 30, dial, dial};
        placeButton(*p.valide, at(colX, H - 40 - 2 * jh - 30, colW, jh));
        placeButton(*p.echec, at(colX, H - 40 - jh, colW, jh));
    } else if (f.tall) {
        p.top->setPlacement(Placement::band(0, 330));
        p.who->setPlacement(Placement::band(60, 60, 60));
        p.playerText->setPlacement(
            Placement::fill(std::max(210.f, side + 60), 120, std::max(210.f, side + 60), 30));
        card = {50, 390, W - 100, H - 820 - 390};
        clock = {W / 2 - 180, H - 800, 360, 360};
        const float jh = f.atLeast(310);
        placeButton(*p.valide, at(50, H - 90 - jh, W / 2 - 70, jh));
        placeButton(*p.echec, at(W / 2 + 20, H - 90 - jh, W / 2 - 70, jh));
    } else {
        // Short portrait: the card, the countdown under it, the judging buttons along the bottom.
        const float bannerH = 300;
        p.top->setPlacement(Placement::band(0, bannerH));
        p.who->setPlacement(Placement::band(24, 60, 60));
        p.playerText->setPlacement(Placement::fill(side + 50, 90, side + 50, 10));
        const float dial = 320, jh = f.atLeast(200);
        const float rowY = H - 40 - jh, clockY = rowY - 20 - dial;
        card = {40, bannerH + 30, W - 80, clockY - 20 - bannerH - 30};
        clock = {W / 2 - dial / 2, clockY, dial, dial};
        const float bw = (W - 80 - 30) / 2;
        placeButton(*p.valide, at(40, rowY, bw, jh));
        placeButton(*p.echec, at(W - 40 - bw, rowY, bw, jh));
    }
    p.handshake->setPlacement(Placement{1, 0.5f, 1, 0.5f, -pair - 40, -pair / 2 + (f.tall ? 50 : 30), -40,
                                        pair / 2 + (f.tall ? 50 : 30)});
    p.handshake->setRadius(pair / 2);
    const float undoY = f.tall ? 50 : 30;
    p.undo->setPlacement(Placement{0, 0.5f, 0, 0.5f, 40, undoY - undoH / 2, 40 + undoW, undoY + undoH / 2});
    p.undoIcon->setPlacement(Placement::fill(30, 8, 30, undoTextH + 4));
    p.undoText->setPlacement(Placement{0, 1, 1, 1, 4, -undoTextH - 4, -4, -4});
    p.question->setPlacement(at(card.x, card.y, card.w, card.h));
    p.hidden->setPlacement(at(card.x, card.y, card.w, card.h));
    placeCover(p, card.h);
    p.clock->setPlacement(at(clock.x, clock.y, clock.w, clock.h));
    p.clock->setRadius(clock.w / 2);
    // The caption sits where the circle is still wide enough for it, clear of the ring.
    p.timerText->setPlacement(Placement::fill(20, clock.h * 0.05f, 20, clock.h * 0.40f));
    p.timerCaption->setPlacement(Placement{0, 1, 1, 1, 10, -clock.h * 0.40f, -10, -clock.h * 0.20f});

    // The first panel: a card in the middle with its text and button.
    {
        const float cw = std::min(W - 120, 1400.f), ch = std::min(H - 80, 1400.f);
        p.firstCard->setPlacement(at((W - cw) / 2, (H - ch) / 2, cw, ch));
        const float bh = f.atLeast(170), th = f.tall ? 140 : 110;
        p.firstTitle->setPlacement(Placement::band(f.tall ? 60 : 30, th, 50));
        p.firstText->setPlacement(Placement::fill(60, (f.tall ? 60 : 30) + th + 30, 60, bh + 60));
        placeButton(*p.firstButton, Placement{0, 1, 1, 1, 90, -bh - 40, -90, -40});
    }

    // The end panel: the ranking and the four ways on.
    {
        const float bh = f.atLeast(f.tall ? 200 : 170);
        const float bannerH = f.tall ? 330 : 210;
        p.endBanner->setPlacement(Placement::band(0, bannerH));
        p.endTitle->setPlacement(Placement::fill(60, f.tall ? 60 : 30, 60, f.tall ? 40 : 20));
        std::vector<std::shared_ptr<ui::Element>> btns = {p.again, p.home, p.share};
        if (p.rateEnd) btns.push_back(p.rateEnd);
        if (f.wide) {
            const float colW = std::clamp(W * 0.3f, 420.f, 700.f);
            const float colX = W - 60 - colW;
            p.board->setPlacement(at(60, bannerH + 30, colX - 40 - 60, H - bannerH - 30 - 40));
            const float avail = H - bannerH - 30 - 40;
            const float n = float(btns.size());
            const float h = std::min(bh, (avail - (n - 1) * 20) / n);
            for (size_t i = 0; i < btns.size(); ++i)
                placeButton(*btns[i], at(colX, bannerH + 30 + float(i) * (h + 20), colW, h));
        } else {
            const float bottom = f.tall ? 260 : 40, gap = f.tall ? 40 : 20;
            const float bw = (W - 120 - 30) / 2;
            const float y2 = H - bottom - bh, y1 = y2 - gap - bh;
            placeButton(*p.again, at(60, y1, bw, bh));
            placeButton(*p.home, at(60 + bw + 30, y1, bw, bh));
            placeButton(*p.share, at(60, y2, p.rateEnd ? bw : W - 120, bh));
            if (p.rateEnd) placeButton(*p.rateEnd, at(60 + bw + 30, y2, bw, bh));
            p.board->setPlacement(at(60, bannerH + 60, W - 120, y1 - 60 - bannerH - 60));
        }
    }

    // The rating prompt: slides up from the bottom edge, over the end panel.
    {
        const float cw = std::min(W - 80, 1400.f), ch = std::min(H - 80, 780.f);
        const float bh = f.atLeast(200);
        p.rateCard->setPlacement(at((W - cw) / 2, H - 40 - ch, cw, ch));
        ui::Animator* a = dynamic_cast<ui::Animator*>(p.rate.get());
        if (a) a->setSlide(0, H, 0.35f);
        p.rateTitle->setPlacement(Placement::band(f.wide ? 30 : 50, 110, 50));
        p.rateText->setPlacement(Placement::fill(60, (f.wide ? 30 : 50) + 120, 60, bh + 80));
        placeButton(*p.accept, Placement{0, 1, 0.5f, 1, 50, -bh - 50, -15, -50});
        placeButton(*p.later, Placement{0.5f, 1, 1, 1, 15, -bh - 50, -50, -50});
    }
}
} // namespace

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
    auto w = std::make_shared<PlayWidgets>();

    // Top banner: whose turn it is, and the pair icon on pair turns. Surfaces tinted with the pack's
    // colour start from a grey, so white text on them keeps its contrast.
    auto top = panel(s, root, "topBanner", Placement::band(0, 330), kPackSurface, 0, true);
    w->top = top;
    w->who = label(s, *top, "whoCaption", Placement::band(60, 60, 60), "C'est au tour de", look(44, kPaper));
    auto playerText = richLabel(s, *top, "playerText", Placement::fill(210, 120, 210, 30), "",
                                look(92, kPaper, gfx::HAlign::Center, gfx::VAlign::Middle, 30));
    w->playerText = playerText;
    auto handshake =
        panel(s, *top, "handshake", Placement{1, 0.5f, 1, 0.5f, -190, -20, -50, 120}, {1, 1, 1, 0.25f}, 70);
    handshake->setIcon(gfx::Icon::Pair, kPaper, 0.14f);
    handshake->setActive(false);
    w->handshake = handshake;
    // Takes back the last verdict; shown from the second turn on.
    auto undo = s.widget<ui::Button>(*top, "UndoLastTurn", Placement{0, 0.5f, 0, 0.5f, 40, -20, 190, 130});
    undo->setOperation("UndoLastTurn");
    undo->setColor({0, 0, 0, 0.2f}); // darker than the banner, so its white caption reads
    undo->setRadius(44);
    kit::connect(*undo, turns, &TurnManager::UndoLastTurn);
    auto undoIcon = s.widget<ui::Image>(*undo, "UndoLastTurn_icon", Placement::band(8, 86, 30));
    undoIcon->setIcon(gfx::Icon::Undo, kPaper, 0);
    w->undoText = label(s, *undo, "UndoLastTurn_text", Placement{0, 1, 1, 1, 4, -56, -4, -8}, "Annuler",
                        look(34, kPaper, gfx::HAlign::Center, gfx::VAlign::Middle, 20));
    undo->setActive(false);
    w->undo = undo;
    w->undoIcon = undoIcon;

    // The prompt, and the hidden panel over it until the player reveals it.
    auto question =
        panel(s, root, "QuestionImage", Placement{0, 0, 1, 1, 50, 390, -50, -820}, kPackSurface, 60);
    w->question = question;
    auto text1 = label(s, *question, "text1", Placement::fill(60, 60, 60, 60), "",
                       look(104, kPaper, gfx::HAlign::Center, gfx::VAlign::Middle, 34));
    w->text1 = text1;
    auto hidden = s.widget<ui::Button>(root, "hiddenPanel", Placement{0, 0, 1, 1, 50, 390, -50, -820});
    hidden->setOperation("BeginTimer");
    hidden->setColor(kPackSurface);
    hidden->setRadius(60);
    kit::connect(*hidden, turns, &TurnManager::BeginTimer);
    w->hidden = hidden;
    auto hiddenText = richLabel(s, *hidden, "hiddenText", Placement{0, 0.5f, 1, 0.5f, 40, -260, -40, -40}, "",
                                look(110, kPaper));
    w->hiddenText = hiddenText;
    auto eye = panel(s, *hidden, "revealIcon", Placement{0.5f, 0.5f, 0.5f, 0.5f, -90, 10, 90, 190},
                     {1, 1, 1, 0.22f}, 90);
    eye->setIcon(gfx::Icon::Play, kPaper, 0.2f);
    w->eye = eye;
    auto hint = label(s, *hidden, "revealHint", Placement{0, 0.5f, 1, 0.5f, 40, 220, -40, 330},
                      "Touche ici pour voir ta catégorie", look(50, kPaper));
    w->hint = hint;

    // The countdown, big enough to read across a table.
    auto clock = panel(s, root, "timerBox", Placement{0.5f, 1, 0.5f, 1, -180, -800, 180, -440}, kPaper, 180);
    clock->setOutline(kInk, 10);
    w->clock = clock;
    auto timerText = richLabel(s, *clock, "timerText", Placement::fill(20, 30, 20, 90), "7", look(210, kInk));
    w->timerText = timerText;
    w->timerCaption = label(s, *clock, "timerCaption", Placement{0, 1, 1, 1, 40, -110, -40, -50}, "secondes",
                            look(40, kInk));

    // Judging. The failure button reads « Échec »; its operation keeps the name Echec.
    w->valide = button(s, root, turns, &TurnManager::Valide, "Valide",
                       Placement{0, 1, 0.5f, 1, 50, -400, -20, -90}, kGood, "Valide", true, gfx::Icon::Tick);
    w->echec = button(s, root, turns, &TurnManager::Echec, "Echec",
                      Placement{0.5f, 1, 1, 1, 20, -400, -50, -90}, kBad, "Échec", true, gfx::Icon::Close);

    // First panel: how to pass the phone.
    auto first = panel(s, root, "firstPanel", Placement::fill(), kShade, 0, true);
    w->first = first;
    auto card =
        panel(s, *first, "firstCard", Placement{0, 0.5f, 1, 0.5f, 60, -700, -60, 700}, kPaper, 60, true);
    w->firstCard = card;
    w->firstTitle =
        label(s, *card, "firstTitle", Placement::band(60, 140, 50), "Comment jouer", look(96, kAccent));
    const std::string firstPattern =
        "Passe le téléphone au joueur dont le nom est en haut.\n\n"
        "Il touche la carte pour découvrir sa catégorie : il a {s} secondes pour citer ce qu'elle "
        "demande.\n\n"
        "Le groupe juge : Valide rapporte 2 points, Échec rien. Puis on passe au suivant !";
    auto firstText = label(s, *card, "firstText", Placement{0, 0, 1, 1, 70, 230, -70, -300},
                           SettingsManager::WithSeconds(firstPattern, GameSettings::kDefaultCountdown),
                           look(54, kInk, gfx::HAlign::Left, gfx::VAlign::Top, 24));
    w->firstText = firstText;
    w->firstButton =
        button(s, *card, turns, &TurnManager::CloseFirstPanel, "CloseFirstPanel",
               Placement{0, 1, 1, 1, 90, -250, -90, -80}, kAccent, "C'est parti !", true, gfx::Icon::Play);

    // End panel: banner, ranking, and the ways on.
    auto end = panel(s, root, "endPanel", Placement::fill(), kSoft, 0, true);
    w->end = end;
    auto endBanner = panel(s, *end, "endBanner", Placement::band(0, 330), kPackSurface, 0);
    w->endBanner = endBanner;
    w->endTitle = label(s, *endBanner, "endTitle", Placement::fill(60, 60, 60, 40), "Classement final",
                        look(100, kPaper));
    auto board = panel(s, *end, "scoreBoard", Placement{0, 0, 1, 1, 60, 390, -60, -760}, kPaper, 60);
    w->board = board;
    // One line per player: a long name shrinks the ranking rather than pushing its score to a new line.
    ui::TextLook ranking = look(76, kInk, gfx::HAlign::Center, gfx::VAlign::Middle, 26);
    ranking.wrap = false;
    auto scoreText = label(s, *board, "scoreText", Placement::fill(70, 50, 70, 50), "", ranking);
    w->scoreText = scoreText;
    w->again =
        button(s, *end, turns, &TurnManager::PlayAgain, "PlayAgain",
               Placement{0, 1, 0.5f, 1, 60, -700, -15, -500}, kGood, "Rejouer", true, gfx::Icon::Replay);
    w->home =
        button(s, *end, turns, &TurnManager::GoToTitle, "GoToTitle",
               Placement{0.5f, 1, 1, 1, 15, -700, -60, -500}, kAccent, "Accueil", true, gfx::Icon::Home);
    // Rating leads to a store page set apart from the page; the phone build by default invites friends
    // to the page instead; with neither there is no such button, and sharing takes the whole row.
    const bool rates = settings::hasSeparateStore();
    const bool invites = !rates && !settings::pageUrl().empty();
    w->share =
        button(s, *end, sharer, &ShareManager::ClickShare, "ClickShare",
               Placement{0, 1, 0.5f, 1, 60, -460, -15, -260}, kInk, "Partager", true, gfx::Icon::Share);
    if (rates || invites)
        w->rateEnd = button(s, *end, turns, &TurnManager::RateApp, "RateApp",
                            Placement{0.5f, 1, 1, 1, 15, -460, -60, -260}, kGold, rates ? "Noter" : "Inviter",
                            true, rates ? gfx::Icon::Star : gfx::Icon::Person, kInk);
    end->setActive(false);

    // The rating prompt slides up from the bottom edge.
    // It is a question: the end panel waits behind a shade until it is answered.
    auto rate = s.widget<ui::Animator>(root, "askToRate", Placement::fill());
    rate->setSlide(0, 2400, 0.35f);
    w->rate = rate;
    panel(s, *rate, "rateShade", Placement::fill(), {0.08f, 0.06f, 0.14f, 0.45f}, 0, true);
    auto rateCard = panel(s, *rate, "rateCard", Placement{0, 1, 1, 1, 40, -820, -40, -40}, kInk, 60, true);
    w->rateCard = rateCard;
    w->rateTitle = label(s, *rateCard, "rateTitle", Placement::band(50, 110, 50), "Tu aimes Brindel ?",
                         look(80, kPaper));
    w->rateText = label(s, *rateCard, "rateText", Placement::band(180, 200, 60),
                        rates ? "Une petite note sur le store nous aide énormément. Merci !"
                              : "Fais découvrir Brindel à tes amis",
                        look(52, kPaper));
    auto accept = button(s, *rateCard, turns, &TurnManager::AcceptToRate, "AcceptToRate",
                         Placement{0, 1, 0.5f, 1, 50, -330, -15, -120}, kGold, rates ? "Noter" : "Partager",
                         true, rates ? gfx::Icon::Star : gfx::Icon::Share, kInk);
    kit::connect(*accept, turns, &TurnManager::RateApp);
    kit::connect(*accept, turns, &TurnManager::ToggleAskToRate);
    w->accept = accept;
    w->later = button(s, *rateCard, turns, &TurnManager::ToggleAskToRate, "ToggleAskToRate",
                      Placement{0.5f, 1, 1, 1, 15, -330, -50, -120}, {1, 1, 1, 0.18f}, "Plus tard");

    // References the objects need.
    turns->TimerManager = timer;
    turns->playerText = playerText;
    turns->hiddenText = hiddenText;
    turns->revealHint = std::static_pointer_cast<ui::Label>(hint);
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
    s.layout = [w](eng::Scene& scene) { layoutPlay(scene, *w); };
}

} // namespace scenes
