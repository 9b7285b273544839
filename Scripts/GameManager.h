// The title screen's manager: the roster, the rules panel, the links and quitting.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "Scripts/KeptGame.h"
#include "Scripts/PlayerData.h"
#include "Scripts/playerpanel.h"
#include "platform/engine/Engine.h"

class GameManager : public eng::Behaviour {
  public:
    static eng::Instance<GameManager> Instance;
    std::vector<std::shared_ptr<PlayerData>> PlayerList;
    ui::Handle<ui::TextField> playerInput;
    ui::Handle<playerpanel> playerMiniPanel;
    ui::Handle<ui::Element> rulesPanel;
    ui::Handle<ui::Element> bigPanel;
    ui::Handle<ui::Label> nombrePlayersText;
    int32_t maxPlayer = 0;
    int32_t currentPlayer = 0;
    // Authored addresses the link operations open.
    struct Links {
        std::string twitterUrl, discordUrl, storeUrl, vexiloUrl, zapparoUrl;
    } links;

    void Awake() override;
    void Start() override;
    void Update() override;

    void AddPlayer();
    void SubmitInputField();
    void DeletePlayer(playerpanel* player);
    void GoToMode();
    void DisplayRules();
    void Twitter();
    void Discord();
    void RateApp();
    void Vexilo();
    void Zapparo();
    void Quitter();

    // « Reprendre la partie »: shown at start-up when a game in progress was kept and can go on.
    ui::Handle<ui::Element> resumeButton;
    std::shared_ptr<const KeptGame> keptGame;
    void ResumeGame();

    // A list of « Mes catégories » the game was opened with: offered once, on this screen.
    ui::Handle<ui::Element> importPanel;
    ui::Handle<ui::Label> importText;
    ui::Handle<ui::Element> importAccept; // hidden when there is nothing to add
    std::vector<std::string> sharedEntries;
    void AcceptSharedCustom();
    void RefuseSharedCustom();

  private:
    void OfferKeptGame();
    void OfferSharedCustom();
    // Starting something else on this screen means the kept game is given up.
    void DropKeptGame();
};
