// Turn order, pair draws, judging and the final ranking.
#include "Scripts/TurnManager.h"

#include <algorithm>

#include "Scripts/GameManager.h"
#include "Scripts/MenuSelector.h"
#include "Scripts/ModeData.h"
#include "Scripts/PhraseManager.h"
#include "Scripts/TimerManager.h"
#include "platform/services/Services.h"
#include "save/GameSave.h"

namespace {
// Drives a game from the list of players to the ranking. Newturn presents the next solo player or
// pair, Judge adds the verdict's points and calls Newturn again, and EndGame sorts and shows the
// scores once the rounds are used up. The players' times counters, numberWhoPlayed and
// currentRound together decide whose turn it is. Newturn captures what it presents in history,
// from which UndoLastTurn restores, and KeepGame writes the game out after a verdict, an undo or a
// pause. A kept game comes in through the static resumeNext, and ResumeKeptGame rebuilds the state
// from it.
const char* boolText(bool b) {
    return b ? "True" : "False";
}
template <class W> void show(const ui::Handle<W>& h, bool on) {
    if (auto w = h.lock()) w->setActive(on);
}
} // namespace

std::shared_ptr<const KeptGame> TurnManager::resumeNext;

void TurnManager::Start() {
    // Moved out of the static and cleared, so the next play screen begins a new game unless
    // resumeNext is set again.
    resume_ = std::move(resumeNext);
    resumeNext.reset();
    LoadDidRate();
    GetScripts();
    InitializeGame();
    RestartJudgeClock(); // a resumed turn is on screen from now
}

void TurnManager::OnApplicationPause(bool paused) {
    // A hidden page or window may never come back: keep the game as it stands.
    if (paused && !playerList.empty()) KeepGame();
}

void TurnManager::GetScripts() {
    if (auto obj = eng::Engine::current().find("PhraseManager"))
        PhraseManager = std::dynamic_pointer_cast<::PhraseManager>(obj);
    if (GameManager::Instance)
        for (auto& p : GameManager::Instance->PlayerList) {
            playerList.push_back(std::make_shared<PlayerData>(p->name, 0, 0, false));
            // The names are kept apart in their first order, because SortList reorders playerList
            // at the end while Kept still writes the roster.
            roster_.push_back(p->name);
        }
}

void TurnManager::InitializeGame() {
    currentRound = 1;
    const int n = int(playerList.size());
    // The larger the group, the fewer the rounds: 2 players get 8, up to 5 get 6, 6 to 8 get 5,
    // and more than that get 3.
    maxRound = 3;
    if (n == 2)
        maxRound = 8;
    else if (n < 6)
        maxRound = 6;
    else if (n <= 8)
        maxRound = 5;
    if (MenuSelector::Instance)
        for (auto& mode : MenuSelector::Instance->ModeList) {
            // Each selected mode overwrites the tint, so with several selected the last one in the
            // list gives the colour.
            if (!mode->selected) continue;
            ui::Color c = toColor(mode->color);
            for (auto* h : {&QuestionImage, &topBanner, &hiddenPanel})
                if (auto img = h->lock()) img->setTint(c);
        }
    svc::log("##### PARAMETRES DE LA PARTIE ##### \nNombre de rounds : " + std::to_string(maxRound) +
             "\nNombre de joueurs : " + std::to_string(n) + "\n ############################# \n");
}

void TurnManager::Newturn() {
    const int n = int(playerList.size());
    // One pass is enough while somebody still has to play in this round. When nobody has, the pass
    // presents no turn, moves to the next round and goes again, until a turn is presented or the
    // rounds are over.
    while (true) {
        if (currentRound > maxRound) {
            EndGame();
            return;
        }
        svc::log("Turn n°" + std::to_string(currentRound));
        coop = true;
        currentlyInCoop = false;
        // Equal counts mean that the round has not begun or is complete. A pair is drawn only
        // then; in the middle of a round the draw could pick someone who has already played.
        for (auto& p : playerList)
            if (p->times != playerList[0]->times) coop = false;
        if (coop) {
            // A roll under 42 keeps the pair. The group's size then overrides the roll: two
            // players get no draw, since the pair would be the whole group, and seven or more get
            // one whatever the roll.
            int roll = svc::randomRange(1, 101);
            coop = roll < 42;
            if (n == 2) coop = false;
            if (n >= 7) coop = true;
        }
        svc::log(std::string("Coop = ") + boolText(coop));
        // With a single player the loop below would never find two different indexes.
        if (coop && n >= 2) {
            do {
                firstPlayer = svc::randomRange(0, n);
                secondPlayer = svc::randomRange(0, n);
            } while (firstPlayer == secondPlayer);
            for (auto& p : playerList)
                p->coop = false;
            // The pair is only marked here. It plays when the search below reaches the first of
            // its two members.
            playerList[firstPlayer]->coop = true;
            playerList[secondPlayer]->coop = true;
            svc::log("\nFirst Player : " + playerList[firstPlayer]->name +
                     " \nSecond Player : " + playerList[secondPlayer]->name);
        }
        for (int i = 0; i < n; ++i) {
            auto& p = playerList[i];
            // Picks the first player in list order who has not played this round. With players 0
            // to 3 and a pair of 2 and 3, the turns are 0, then 1, then 2 and 3 together.
            if (p->times >= currentRound) continue;
            auto pm = PhraseManager.lock();
            if (p->coop) {
                currentlyInCoop = true;
                show(handshake, true);
                currentPlayer = playerList[firstPlayer]->name + " et " + playerList[secondPlayer]->name;
                if (auto t = playerText.lock()) t->setText(currentPlayer);
                // Both counts go up at once, so the search passes over the partner for the rest of
                // the round.
                playerList[firstPlayer]->times += 1;
                playerList[secondPlayer]->times += 1;
                svc::log("current players : " + currentPlayer);
                if (pm) pm->GeneratePhrases();
                if (auto t = hiddenText.lock()) t->setText("A vous de jouer !");
                if (auto t = revealHint.lock()) t->setText("Touche ici pour voir votre catégorie");
            } else {
                currentlyInCoop = false;
                show(handshake, false);
                currentIndex = i;
                currentPlayer = p->name;
                if (auto t = playerText.lock()) t->setText(currentPlayer);
                p->times += 1;
                svc::log("current player : " + currentPlayer);
                if (pm) pm->GeneratePhrases();
                if (auto t = hiddenText.lock()) t->setText("A toi de jouer !");
                if (auto t = revealHint.lock()) t->setText("Touche ici pour voir ta catégorie");
            }
            RestartJudgeClock();
            // Captured once the names, counts and texts are those of the new turn, but before its
            // verdict, so restoring it takes the verdict's points away again.
            history.push_back(Capture());
            break;
        }
        // A player's times goes up when the turn is presented, numberWhoPlayed only at the
        // verdict, so the two agree when the last player has been judged. With three solo players,
        // the call after the third verdict finds nobody, sees 3 == 3 and starts the next round.
        if (numberWhoPlayed != n) return;
        numberWhoPlayed = 0;
        currentRound += 1;
    }
}

void TurnManager::RestartJudgeClock() {
    turnShownFor = 0;
    // A back end that sleeps on a still screen would stop this clock: the turn keeps frames coming.
    eng::Engine::current().requestFrames(kJudgeAfter);
}

void TurnManager::Update() {
    turnShownFor += eng::Engine::current().deltaTime();
}

void TurnManager::Judge(int32_t points) {
    // After the last round the end panel is up: a stray judgement must not rank the game twice.
    if (gameOver) return;
    if (turnShownFor < kJudgeAfter) {
        svc::log("Verdict ignored: the turn of " + currentPlayer + " has been on screen for " +
                 std::to_string(int(turnShownFor * 1000 + 0.5f)) + " ms only");
        return;
    }
    const int n = int(playerList.size());
    if (currentlyInCoop) {
        // Each partner gets the full points and counts as one player towards the end of the round.
        // The mark is cleared so that the same pair does not come back in the next round without
        // being drawn.
        for (int idx : {firstPlayer, secondPlayer}) {
            if (idx < 0 || idx >= n) continue;
            playerList[idx]->score += points;
            numberWhoPlayed += 1;
            playerList[idx]->coop = false;
        }
        currentlyInCoop = false;
    } else if (currentIndex >= 0 && currentIndex < n) {
        playerList[currentIndex]->score += points;
        numberWhoPlayed += 1;
    }
    // A running countdown stops, whatever time it shows.
    if (auto timer = TimerManager.lock(); timer && timer->timer_on) timer->SwitchTimer();
    // The order matters: Newturn may end the game, which RefreshUndo must know to hide its button,
    // and KeepGame comes last so that the file holds the new turn or the final ranking, not the
    // turn just judged.
    Newturn();
    HiddenPanelOn();
    RefreshUndo();
    KeepGame();
}

void TurnManager::Valide() {
    Judge(2);
}
void TurnManager::Echec() {
    Judge(0);
}

void TurnManager::BeginTimer() {
    if (gameOver) return;
    HiddenPanelOff();
    // SwitchTimer is a toggle, so this counts on a stopped countdown. Judge and UndoLastTurn stop
    // a running one before they cover the panel again.
    if (auto timer = TimerManager.lock()) timer->SwitchTimer();
}

void TurnManager::HiddenPanelOn() {
    show(hiddenPanel, true);
}
void TurnManager::HiddenPanelOff() {
    show(hiddenPanel, false);
}
void TurnManager::CloseFirstPanel() {
    show(firstPanel, false);
    RestartJudgeClock(); // the first player's name appears only now
}

void TurnManager::EndGame() {
    // Set before the sort: once playerList is reordered, the stored indexes and the snapshots no
    // longer match it, and Judge and UndoLastTurn refuse to work when this is true.
    gameOver = true;
    if (MenuSelector::Instance)
        for (auto& mode : MenuSelector::Instance->ModeList)
            if (mode->selected)
                if (auto b = endBanner.lock()) b->setTint(toColor(mode->color));
    SortList();
    ShowRanking();
    IncreaseAskToRate();
}

void TurnManager::ShowRanking() {
    if (auto label = scoreText.lock()) {
        // The lines are added to the text already in the label, so this must run once per play
        // screen.
        std::string text = label->text();
        for (auto& p : playerList)
            text += p->name + " : " + std::to_string(p->score) + "\n";
        label->setText(text);
    }
    show(endPanel, true);
}

void TurnManager::SortList() {
    svc::log("Liste triée par score");
    std::vector<std::shared_ptr<PlayerData>> sorted = playerList;
    // Sorted upwards and then reversed, which puts the best score first and also turns ties
    // around: A 4, B 6, C 4 becomes A, C, B and ends as B, C, A.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a->score < b->score; });
    std::reverse(sorted.begin(), sorted.end());
    playerList = std::move(sorted);
}

// ---- rating prompt and end-screen actions ----

void TurnManager::LoadDidRate() {
    // An unreadable save keeps the starting values; each failure is one log line.
    auto load = [](std::string_view key, auto loader, auto& field) {
        const std::string k(key);
        auto has = save::hasKeyChecked(k);
        auto failed = [&](const store::Error& e) {
            svc::log(k + " not loaded (" + store::codeName(e.code) + "): " + e.message);
        };
        if (!has.ok()) return failed(has.error());
        // A missing key is no failure: the field keeps its starting value and nothing is logged.
        if (!has.value()) return;
        auto v = loader(k);
        if (v.ok())
            field = v.value();
        else
            failed(v.error());
    };
    load(save::kDidRateKey, save::loadBool, didRate);
    load(save::kCounterRateKey, save::loadCounter, counterAskToRate);
}

void TurnManager::IncreaseAskToRate() {
    if (!didRate) {
        if (counterAskToRate < save::kMaxCounter) counterAskToRate += 1; // a loaded count is in range
        // Counting from 0, the prompt is due after the second finished game, then the fourth, and
        // so on until AcceptToRate sets didRate.
        if (counterAskToRate >= 2) {
            counterAskToRate = 0;
            if (auto a = askToRate.lock(); a && (!storeUrl.empty() || !pageUrl.empty()))
                a->setBool("on", true);
        }
    }
    SaveAskToRate();
}

void TurnManager::SaveAskToRate() {
    // A failed save has logged its line; the game goes on.
    (void)save::saveBool(std::string(save::kDidRateKey), didRate);
    (void)save::saveInt(std::string(save::kCounterRateKey), counterAskToRate);
}

void TurnManager::ToggleAskToRate() {
    if (auto a = askToRate.lock()) a->setBool("on", !a->getBool("on"));
}

void TurnManager::AcceptToRate() {
    didRate = true;
    SaveAskToRate();
}

void TurnManager::RateApp() {
    if (!storeUrl.empty())
        (void)svc::openUrl(storeUrl);
    else if (!pageUrl.empty())
        InviteFriends();
}

void TurnManager::InviteFriends() {
    if (pageUrl.empty()) return;
    svc::ShareRequest request;
    request.subject = "Brindel";
    request.text = "Viens jouer à Brindel avec nous : " + pageUrl;
    (void)svc::share(request);
}
void TurnManager::PlayAgain() {
    save::removeKeptGame();
    eng::Engine::current().loadScreen("Play");
}
void TurnManager::GoToTitle() {
    save::removeKeptGame();
    eng::Engine::current().loadScreen("Title");
}

// ---- second chances ----

TurnSnapshot TurnManager::Capture() const {
    TurnSnapshot snap;
    for (auto& p : playerList)
        snap.players.push_back({p->name, p->score, p->times, p->coop});
    snap.currentPlayer = currentPlayer;
    snap.firstPlayer = firstPlayer;
    snap.secondPlayer = secondPlayer;
    snap.currentRound = currentRound;
    snap.numberWhoPlayed = numberWhoPlayed;
    snap.currentIndex = currentIndex;
    snap.coop = coop;
    snap.currentlyInCoop = currentlyInCoop;
    if (auto pm = PhraseManager.lock())
        if (auto t = pm->text1.lock()) snap.prompt = t->text();
    if (auto t = hiddenText.lock()) snap.hiddenText = t->text();
    return snap;
}

void TurnManager::Restore(const TurnSnapshot& snap) {
    // The players stay the same records; only what a verdict or a presentation changed goes back.
    for (size_t i = 0; i < playerList.size() && i < snap.players.size(); ++i) {
        // Records are matched by position, which holds because playerList keeps its order until
        // the game is over.
        playerList[i]->score = snap.players[i].score;
        playerList[i]->times = snap.players[i].times;
        playerList[i]->coop = snap.players[i].coop;
    }
    currentPlayer = snap.currentPlayer;
    firstPlayer = snap.firstPlayer;
    secondPlayer = snap.secondPlayer;
    currentRound = snap.currentRound;
    numberWhoPlayed = snap.numberWhoPlayed;
    currentIndex = snap.currentIndex;
    coop = snap.coop;
    currentlyInCoop = snap.currentlyInCoop;
    if (auto t = playerText.lock()) t->setText(currentPlayer);
    RestartJudgeClock(); // presented anew
    show(handshake, currentlyInCoop);
    if (auto pm = PhraseManager.lock())
        if (auto t = pm->text1.lock()) t->setText(snap.prompt);
    if (auto t = hiddenText.lock()) t->setText(snap.hiddenText);
}

void TurnManager::UndoLastTurn() {
    // The last entry is the turn on screen, so going back takes two. From turns 1, 2, 3 the third
    // is dropped and the second restored; it stays in the list as the turn now on screen.
    if (gameOver || history.size() < 2) return;
    history.pop_back();
    // The restored times already count this turn as presented, so Newturn must not be called here:
    // it would move on to another player.
    Restore(history.back());
    if (auto timer = TimerManager.lock(); timer && timer->timer_on) timer->SwitchTimer();
    HiddenPanelOn();
    svc::log("Tour annulé : retour au tour de " + currentPlayer + " (manche " + std::to_string(currentRound) +
             ")");
    RefreshUndo();
    KeepGame();
}

void TurnManager::RefreshUndo() {
    show(undoButton, !gameOver && history.size() >= 2);
}

// ---- the kept game ----

KeptGame TurnManager::Kept() const {
    KeptGame g;
    g.roster = roster_;
    if (MenuSelector::Instance)
        for (auto& m : MenuSelector::Instance->ModeList)
            g.packs.push_back({m->name, m->selected, m->color});
    // Written in the list's present order. After SortList that is the ranking, which is why
    // ResumeKeptGame can show it without sorting again.
    for (auto& p : playerList)
        g.players.push_back({p->name, p->score, p->times, p->coop});
    if (auto pm = PhraseManager.lock()) {
        pm->KeepPool(g);
        if (auto t = pm->text1.lock()) g.prompt = t->text();
    }
    g.currentRound = currentRound;
    g.maxRound = maxRound;
    g.numberWhoPlayed = numberWhoPlayed;
    g.firstPlayer = firstPlayer;
    g.secondPlayer = secondPlayer;
    g.currentIndex = currentIndex;
    g.coop = coop;
    g.currentlyInCoop = currentlyInCoop;
    g.currentPlayer = currentPlayer;
    g.over = gameOver;
    return g;
}

void TurnManager::KeepGame() {
    // A failed save has logged its line; the game goes on.
    (void)save::saveKeptGame(Kept());
}

void TurnManager::ResumeKeptGame() {
    if (!resume_) return;
    const KeptGame& g = *resume_;
    // Replaces the fresh records made by GetScripts. The kept indexes refer to positions in this
    // list, so its order must not change.
    playerList.clear();
    for (auto& p : g.players)
        playerList.push_back(std::make_shared<PlayerData>(p.name, p.score, p.times, p.coop));
    currentRound = g.currentRound;
    maxRound = g.maxRound;
    numberWhoPlayed = g.numberWhoPlayed;
    firstPlayer = g.firstPlayer;
    secondPlayer = g.secondPlayer;
    currentIndex = g.currentIndex;
    coop = g.coop;
    currentlyInCoop = g.currentlyInCoop;
    currentPlayer = g.currentPlayer;
    // The group has seen how to play; the turn comes back covered, its countdown not running.
    CloseFirstPanel();
    svc::log("Partie reprise : manche " + std::to_string(currentRound) + ", " + currentPlayer);
    // A finished game goes straight to ShowRanking instead of EndGame, which would reverse the
    // tied players and count the game again.
    if (g.over) {
        // The ranking as it was shown; the rating prompt has already counted this game.
        gameOver = true;
        if (MenuSelector::Instance)
            for (auto& mode : MenuSelector::Instance->ModeList)
                if (mode->selected)
                    if (auto b = endBanner.lock()) b->setTint(toColor(mode->color));
        ShowRanking();
        RefreshUndo();
        return;
    }
    show(handshake, currentlyInCoop);
    if (auto t = playerText.lock()) t->setText(currentPlayer);
    if (auto pm = PhraseManager.lock())
        if (auto t = pm->text1.lock()) t->setText(g.prompt);
    // Kept does not write the hidden panel's message, so it is rebuilt from whether a pair is
    // playing.
    if (auto t = hiddenText.lock()) t->setText(currentlyInCoop ? "A vous de jouer !" : "A toi de jouer !");
    HiddenPanelOn();
    // Second chances start again from the turn brought back.
    history.assign(1, Capture());
    // With one entry in history the button stays hidden until the next verdict presents a second
    // turn.
    RefreshUndo();
}
