// The turn engine of the play screen: players, rounds, pair turns, judging, the ranking,
// and the rating prompt with the end-screen actions.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "Scripts/KeptGame.h"
#include "Scripts/PlayerData.h"
#include "Scripts/TurnSnapshot.h"
#include "platform/engine/Engine.h"

class PhraseManager;
class TimerManager;

class TurnManager : public eng::Behaviour {
  public:
    std::weak_ptr<::PhraseManager> PhraseManager;
    std::weak_ptr<::TimerManager> TimerManager;
    std::string currentPlayer;
    int32_t firstPlayer = 0;
    int32_t secondPlayer = 0;
    int32_t currentRound = 0;
    int32_t maxRound = 0;
    int32_t numberWhoPlayed = 0;
    int32_t counterAskToRate = 0;
    bool didRate = false;
    bool coop = false;
    bool currentlyInCoop = false;
    ui::Handle<ui::RichLabel> playerText;
    ui::Handle<ui::RichLabel> hiddenText;
    // The hidden panel's hint: "ta catégorie" to one player, "votre catégorie" to a pair.
    ui::Handle<ui::Label> revealHint;
    ui::Handle<ui::Label> scoreText;
    ui::Handle<ui::Image> topBanner;
    ui::Handle<ui::Image> QuestionImage;
    ui::Handle<ui::Image> hiddenPanel;
    ui::Handle<ui::Image> endBanner;
    ui::Handle<ui::Image> handshake;
    ui::Handle<ui::Element> endPanel;
    ui::Handle<ui::Element> firstPanel;
    ui::Handle<ui::Animator> askToRate;
    std::vector<std::shared_ptr<PlayerData>> playerList;

    void Start() override;
    void OnApplicationPause(bool paused) override;
    void GetScripts();
    void InitializeGame();
    void Newturn();
    void Valide();
    void Echec();
    void BeginTimer();
    void HiddenPanelOn();
    void HiddenPanelOff();
    void EndGame();
    void SortList();
    void CloseFirstPanel();

    void LoadDidRate();
    void IncreaseAskToRate();
    void SaveAskToRate();
    void ToggleAskToRate();
    void AcceptToRate();
    void RateApp();
    void PlayAgain();
    void GoToTitle();

    // Gives back the turn before the one presented: its players, prompt, scores and counters as they
    // were before its verdict. Repeats down to the first turn; nothing once the end panel shows.
    void UndoLastTurn();
    ui::Handle<ui::Element> undoButton;
    // One entry per turn presented this game, the one on screen last.
    std::vector<TurnSnapshot> history;

    // The game in progress, kept in its own file after every verdict and when the application is hidden;
    // removed once the players leave the end panel.
    void KeepGame();
    KeptGame Kept() const;
    // Set by the title screen's ResumeGame for the next play screen; taken at its start-up.
    static std::shared_ptr<const KeptGame> resumeNext;
    // The game this screen goes on with, when it was resumed (null for a new game).
    const KeptGame* resuming() const { return resume_.get(); }
    // Brings back the kept turn (or the ranking); the prompt drawer has restored its pool.
    void ResumeKeptGame();

    // Index in playerList of the solo player presented last (players are told apart by position).
    int32_t currentIndex = -1;
    bool gameOver = false;
    // Authored: the game's store page, when one is set apart from the page itself; the page's own
    // address in the phone build. With no store page the rating prompt invites friends to the page;
    // with neither it never comes in (the counters still go on).
    std::string storeUrl;
    std::string pageUrl;
    // Opens the share sheet with the game's address.
    void InviteFriends();

    // A verdict counts only once the turn has been on screen this long, so that a double tap on Valide
    // cannot judge the next player before anyone has seen their name. Earlier taps are ignored.
    static constexpr float kJudgeAfter = 0.4f;
    // Seconds the turn on screen has been shown, counted by the frame clock (to the nearest frame).
    float turnShownFor = 0;
    void Update() override;
    void RestartJudgeClock();

  private:
    void Judge(int32_t points);
    TurnSnapshot Capture() const;
    void Restore(const TurnSnapshot& snap);
    void RefreshUndo();
    void ShowRanking();
    std::vector<std::string> roster_;
    std::shared_ptr<const KeptGame> resume_;
};
