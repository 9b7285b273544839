// The title screen's manager: the roster, the rules panel, the links and quitting.
#pragma once
#include <memory>
#include <string>
#include <vector>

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
};
