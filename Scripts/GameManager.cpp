// Entering players: rows copied from the template, each with its own delete button.
#include "Scripts/GameManager.h"

#include <algorithm>

#include "Scripts/CustomCategories.h"
#include "Scripts/MenuSelector.h"
#include "Scripts/PhraseMaker.h"
#include "Scripts/PhraseManager.h"
#include "Scripts/TurnManager.h"
#include "platform/services/Services.h"
#include "save/GameSave.h"

// Runs the title screen: it builds the roster and, at start-up, offers a kept game and a list of
// categories received by link. PlayerList and the rows in bigPanel grow and shrink together, since
// a row's position picks the player to delete. Adding a player or moving on to the modes gives up
// the kept game, while resuming fills the roster and pack list from it and goes straight to the
// play screen. Received entries wait in sharedEntries until the group accepts or refuses them.
eng::Instance<GameManager> GameManager::Instance;

void GameManager::Awake() {
    Instance.claim(std::static_pointer_cast<GameManager>(shared_from_this()));
}

void GameManager::Start() {
    maxPlayer = 8;
    OfferKeptGame();
    OfferSharedCustom();
}

// DisplayRules toggles, so the test on active() makes a press close the panel and keeps the
// following frames of the same press from reopening it.
void GameManager::Update() {
    auto panel = rulesPanel.lock();
    if (svc::input().pointerHeld && panel && panel->active()) DisplayRules();
}

void GameManager::AddPlayer() {
    auto input = playerInput.lock();
    if (!input) return;
    const std::string typed = input->text();
    // These refusals come before DropKeptGame, so an empty name or a full roster does not cost the
    // group its kept game.
    if (currentPlayer >= maxPlayer || typed.empty()) return;
    DropKeptGame();
    currentPlayer += 1;
    if (auto counter = nombrePlayersText.lock())
        counter->setText(std::to_string(currentPlayer) + " / 8 joueurs");
    PlayerList.push_back(std::make_shared<PlayerData>(typed, 0, 0, false));

    auto tmpl = playerMiniPanel.lock();
    auto container = bigPanel.lock();
    if (tmpl && container) {
        auto row = std::static_pointer_cast<playerpanel>(tmpl->clone());
        row->setActive(true);
        row->player_name = row->findAs<ui::Label>("player_name");
        row->delete_button = row->findAs<ui::Button>("delete_button");
        if (auto label = row->player_name.lock()) label->setText(typed);
        // The listener carries the row itself, which is how DeletePlayer knows which player is
        // meant.
        if (auto button = row->delete_button.lock())
            button->addListener(std::static_pointer_cast<GameManager>(shared_from_this()),
                                &GameManager::DeletePlayer, row.get());
        container->addChild(row);
        row->setScale(1, 1, 1);
    }
    input->setText("");
}

void GameManager::SubmitInputField() {
    if (!svc::input().returnHeld) return;
    // AddPlayer returns nothing, so a grown list is the sign that the name was taken.
    size_t before = PlayerList.size();
    AddPlayer();
    // Ready for the next name without a click (on a phone the keyboard stays up), while there is room.
    if (PlayerList.size() > before && currentPlayer < maxPlayer)
        if (auto input = playerInput.lock()) eng::Engine::current().focusField(input);
}

void GameManager::DeletePlayer(playerpanel* player) {
    auto container = bigPanel.lock();
    // Only a row still attached to the container is accepted, so a row taken out of it cannot
    // remove a second player.
    if (!container || !player || player->parent() != container.get()) return;
    // The row's position is its player's position: two players with one name stay apart.
    auto& rows = container->children();
    auto it =
        std::find_if(rows.begin(), rows.end(), [&](const ui::ElementPtr& e) { return e.get() == player; });
    // Must be worked out while the row is still in the container. With rows Ana, Ben, Ana,
    // deleting the last gives 2, and the first Ana stays.
    size_t index = size_t(it - rows.begin());
    currentPlayer -= 1;
    if (auto counter = nombrePlayersText.lock())
        counter->setText(std::to_string(currentPlayer) + " / 8 joueurs");
    // The name only serves the log line; the erase below goes by index.
    std::string name;
    if (auto label = player->player_name.lock()) name = label->text();
    if (index < PlayerList.size()) PlayerList.erase(PlayerList.begin() + long(index));
    svc::log("joueur " + name + " supprimé");
    player->destroy();
}

void GameManager::GoToMode() {
    // A game needs at least two players, so with fewer the button does nothing and the kept game
    // stays.
    if (currentPlayer <= 1) return;
    DropKeptGame();
    eng::Engine::current().loadScreen("Modes");
}

void GameManager::DisplayRules() {
    if (auto panel = rulesPanel.lock()) panel->setActive(!panel->active());
}

void GameManager::Twitter() {
    (void)svc::openUrl(links.twitterUrl);
}
void GameManager::Discord() {
    (void)svc::openUrl(links.discordUrl);
}
void GameManager::RateApp() {
    (void)svc::openUrl(links.storeUrl);
}
void GameManager::Vexilo() {
    (void)svc::openUrl(links.vexiloUrl);
}
void GameManager::Zapparo() {
    (void)svc::openUrl(links.zapparoUrl);
}
void GameManager::Quitter() {
    svc::quit();
}

// ---- the kept game ----

namespace {
// Whether the packs of the kept pool still hold what they held.
bool promptsStillThere(const KeptGame& game) {
    PhraseMaker catalogue; // a private copy: the catalogue's owner lives on the play screen
    // The custom pack is filled from the saved list, so the kept pool is checked against that list
    // as it stands now.
    catalogue.InitializeToutDoux();
    catalogue.InitializeNoLimit();
    catalogue.InitializeCulture();
    catalogue.InitializeCustom(MenuSelector::LoadCustomList());
    return PhraseManager::PoolStillThere(game, catalogue);
}
} // namespace

// Leaves keptGame set only when the save was read and its prompts are still there. A save that
// fails either test is logged and set aside, while NotFound is the ordinary case of no kept game
// and passes silently.
void GameManager::OfferKeptGame() {
    keptGame.reset();
    auto kept = save::loadKeptGame();
    if (kept.ok() && !promptsStillThere(kept.value())) {
        svc::log("Partie en cours mise de côté : ses catégories ne sont plus dans le jeu");
        save::setKeptGameAside();
    } else if (!kept.ok() && kept.error().code != store::Code::NotFound) {
        svc::log("Partie en cours mise de côté, illisible (" +
                 std::string(store::codeName(kept.error().code)) + "): " + kept.error().message);
        save::setKeptGameAside();
    } else if (kept.ok()) {
        keptGame = std::make_shared<KeptGame>(std::move(kept.value()));
    }
    // Reached by every outcome, so the button shows exactly when ResumeGame has something to
    // resume.
    if (auto b = resumeButton.lock()) b->setActive(keptGame != nullptr);
}

// Does nothing when no game is on offer, so callers need not check first, and a save that was set
// aside is not touched from here.
void GameManager::DropKeptGame() {
    if (!keptGame) return;
    keptGame.reset();
    save::removeKeptGame();
    if (auto b = resumeButton.lock()) b->setActive(false);
}

// Everything the play screen reads is put in place before loadScreen: the roster, the pack list
// and the turn to resume.
void GameManager::ResumeGame() {
    if (!keptGame) return;
    // The play screen reads the roster and the packs as a new game would; "Rejouer" reads them again.
    PlayerList.clear();
    for (auto& name : keptGame->roster)
        PlayerList.push_back(std::make_shared<PlayerData>(name, 0, 0, false));
    // Kept equal to the list's size, as AddPlayer and DeletePlayer keep it.
    currentPlayer = int32_t(PlayerList.size());
    auto packs = std::make_shared<MenuSelector>();
    for (auto& p : keptGame->packs) {
        auto m = std::make_shared<ModeData>();
        m->name = p.name;
        m->selected = p.selected;
        m->color = p.color;
        packs->ModeList.push_back(m);
    }
    // customUsed records whether a stored list was read; SaveMode leaves the custom pack out of
    // the saved selection while it is false.
    packs->CustomList = MenuSelector::LoadCustomList(&packs->customUsed);
    eng::detach(*packs); // outside any screen: the next pack screen takes over
    MenuSelector::Instance.ptr = packs;
    // The record is shared, not copied, and stays in the save file: resuming does not go through
    // DropKeptGame.
    TurnManager::resumeNext = keptGame;
    eng::Engine::current().loadScreen("Play");
}

// ---- a shared list of « Mes catégories » ----

void GameManager::OfferSharedCustom() {
    // Taking the link empties it, so a later return to this screen finds no list and shows no
    // panel.
    const custom::LinkContent link = custom::readLink(custom::takeOpeningLink());
    if (!link.present) return;
    std::string line;
    sharedEntries.clear();
    if (!link.problem.empty()) {
        line = link.problem;
    } else {
        // A trial run on a local copy: nothing is saved until the group accepts.
        std::vector<std::string> mine = MenuSelector::LoadCustomList();
        const size_t before = mine.size();
        custom::merge(mine, link.entries);
        // Only what would really be added: repeats and refused entries are not counted.
        sharedEntries.assign(mine.begin() + long(before), mine.end());
        line = sharedEntries.empty()
                   ? "Tu as déjà toutes les catégories de ce lien."
                   : "Ajouter " + custom::countText(sharedEntries.size()) + " de tes amis ?";
    }
    svc::log("lien de catégories : " + line);
    if (auto t = importText.lock()) t->setText(line);
    if (auto b = importAccept.lock()) b->setActive(!sharedEntries.empty());
    if (auto p = importPanel.lock()) p->setActive(true);
}

void GameManager::AcceptSharedCustom() {
    if (!sharedEntries.empty()) {
        // The saved list is read again and the rules applied again, so what is written is the
        // current list plus what still fits.
        std::vector<std::string> mine = MenuSelector::LoadCustomList();
        const size_t added = custom::merge(mine, sharedEntries);
        (void)save::saveTextList(std::string(save::kCustomListKey), mine);
        svc::log(custom::countText(added) + " ajoutées à « Mes catégories »");
        // Once emptied, a second tap only closes the panel.
        sharedEntries.clear();
    }
    if (auto p = importPanel.lock()) p->setActive(false);
}

void GameManager::RefuseSharedCustom() {
    sharedEntries.clear();
    if (auto p = importPanel.lock()) p->setActive(false);
}
