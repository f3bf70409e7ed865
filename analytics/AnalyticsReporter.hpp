#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/scene/GameObject.hpp"

// The event vocabulary. Value names are what reaches the analytics service, so they are
// spelled exactly as the reports expect.
enum class analyticsScenes : std::int32_t {
    MainMenu,
    LevelsSelection,
    GamePlay,
    MiniGame,
    Loading
};

enum class analyticsGameEvents : std::int32_t {
    FirstTimePlay,
    PlayButtonClicked,
    MoreGamesButtonClicked,
    RateUs,
    GameScene,
    LoadingStart,
    LevelsSelected,
    LevelFailed,
    LevelCompleted,
    PauseClicked,
    ResumedFromPause,
    ReturnToMenuFromPause,
    LevelRestarted,
    NextLevelClicked,
    MovedToMainMenuFromLevelFail,
    MovedToMainMenuFromLevelComplete,
    QuitedGame,
    GamePlayStartWithLevel,
    CoinSpent,
    MinigameButtonPressed,
    ItemUnlockedByCoins,
    CharacterUnlockedByCollectingLetters,
    ItemRewardedByTimer,
    CharacterRewardedByTimer
};

enum class analyticsAdsEvents : std::int32_t {
    Banner,
    Interstitial,
    RewardedAdShown,
    RewardGiven,
    RewardedAdFailed
};

// The name of each value, in declaration order; an out-of-range value has the name "".
[[nodiscard]] std::string_view nameOf(analyticsScenes value) noexcept;
[[nodiscard]] std::string_view nameOf(analyticsGameEvents value) noexcept;
[[nodiscard]] std::string_view nameOf(analyticsAdsEvents value) noexcept;

// Turns a scene, an event and a text into one custom event (name = the scene, one parameter:
// event -> text) and flushes it at once. With no analytics service installed the event goes
// nowhere.
class AnalyticsReporter : public platform::Component {
  public:
    static void EventReport(analyticsScenes scene, analyticsGameEvents eventType,
                            const std::string& parametersRequired);
    static void EventReportAds(analyticsScenes scene, analyticsAdsEvents eventType,
                               const std::string& parametersRequired);
    // Sends "None" as the text, and writes no log line.
    static void EventReport(analyticsScenes scene, analyticsGameEvents eventType);
};

// Ready-made reports for the buttons of a level-based game.
class ReportEvents : public platform::Component {
  public:
    // The level number chosen last.
    int levelNo = 0;

    void PlayClicked();
    void LevelClicked(int levelNoSelected);
    void PauseClicked();
    void ResumeClicked();
    // Spelled as the scene bindings and the event log name them ("Levelfailed", "GameQuited").
    void Levelfailed();
    void LevelCleared();
    void GameplayStarted();
    void GameQuited();

    template <class S>
    static void describe(S& s) {
        s.field("levelNo", &ReportEvents::levelNo);
        s.op("PlayClicked", &ReportEvents::PlayClicked);
        s.op("LevelClicked", &ReportEvents::LevelClicked);
        s.op("PauseClicked", &ReportEvents::PauseClicked);
        s.op("ResumeClicked", &ReportEvents::ResumeClicked);
        s.op("Levelfailed", &ReportEvents::Levelfailed);
        s.op("LevelCleared", &ReportEvents::LevelCleared);
        s.op("GameplayStarted", &ReportEvents::GameplayStarted);
        s.op("GameQuited", &ReportEvents::GameQuited);
    }
};
