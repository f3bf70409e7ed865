/*
 * Turns game moments into custom analytics events. Each ReportEvents handler picks a scene and an
 * event and passes them to AnalyticsReporter, which looks up their names in the tables below and
 * gives them to send. There the service is fetched from the engine, handed one event with one
 * parameter, and flushed. The state kept between calls is levelNo: LevelClicked sets it and the
 * in-level handlers read it, so a level has to be chosen before their reports carry its number.
 */
#include "analytics/AnalyticsReporter.hpp"

#include "platform/Engine.hpp"
#include "platform/analytics/AnalyticsService.hpp"

namespace {

// Each table is indexed by the numeric value of its enum, so its order must match the enum in the
// header. A value added to or moved in one but not the other shifts the reported names, and a
// table left with too few strings still compiles, with empty names at the end.
constexpr std::array<std::string_view, 5> sceneNames = {"MainMenu", "LevelsSelection", "GamePlay",
                                                        "MiniGame", "Loading"};
constexpr std::array<std::string_view, 24> gameEventNames = {"FirstTimePlay",
                                                             "PlayButtonClicked",
                                                             "MoreGamesButtonClicked",
                                                             "RateUs",
                                                             "GameScene",
                                                             "LoadingStart",
                                                             "LevelsSelected",
                                                             "LevelFailed",
                                                             "LevelCompleted",
                                                             "PauseClicked",
                                                             "ResumedFromPause",
                                                             "ReturnToMenuFromPause",
                                                             "LevelRestarted",
                                                             "NextLevelClicked",
                                                             "MovedToMainMenuFromLevelFail",
                                                             "MovedToMainMenuFromLevelComplete",
                                                             "QuitedGame",
                                                             "GamePlayStartWithLevel",
                                                             "CoinSpent",
                                                             "MinigameButtonPressed",
                                                             "ItemUnlockedByCoins",
                                                             "CharacterUnlockedByCollectingLetters",
                                                             "ItemRewardedByTimer",
                                                             "CharacterRewardedByTimer"};
constexpr std::array<std::string_view, 5> adsEventNames = {
    "Banner", "Interstitial", "RewardedAdShown", "RewardGiven", "RewardedAdFailed"};

template <std::size_t N, class E>
std::string_view lookup(const std::array<std::string_view, N>& names, E value) noexcept {
    // A negative value wraps to a huge index here, so the single test against N rejects both ends.
    // For example, GamePlay has value 2 and gives the third name, while -1 becomes the largest
    // size_t and gives an empty view.
    const auto index = static_cast<std::size_t>(value);
    return index < N ? names[index] : std::string_view{};
}

// Looked up afresh on each call and not cached, so callers must handle null when no service is
// installed.
platform::AnalyticsService* service() {
    return platform::engine().find<platform::AnalyticsService>();
}

// A missing service is logged the same way as one that does not initialize on startup.
void logStartupSetting() {
    const auto* analytics = service();
    platform::log().info(analytics && analytics->initializeOnStartup()
                             ? "Initialize on Startup"
                             : "Not Initialize on Startup");
}

void send(std::string_view scene, std::string_view eventType, const std::string& parameter) {
    auto* analytics = service();
    if (!analytics) return;
    // The event name is the key and the text its value: pausing on level 3 sends the custom event
    // GamePlay with PauseClicked -> 3.
    platform::AnalyticsParameters parameters;
    parameters.emplace(std::string(eventType), parameter);
    analytics->customEvent(scene, parameters);
    analytics->flush();
}

}  // namespace

std::string_view nameOf(analyticsScenes value) noexcept {
    return lookup(sceneNames, value);
}
std::string_view nameOf(analyticsGameEvents value) noexcept {
    return lookup(gameEventNames, value);
}
std::string_view nameOf(analyticsAdsEvents value) noexcept {
    return lookup(adsEventNames, value);
}

void AnalyticsReporter::EventReport(analyticsScenes scene, analyticsGameEvents eventType,
                                    const std::string& parametersRequired) {
    // Logged before send looks for the service, so this line appears even when the event itself is
    // dropped.
    logStartupSetting();
    send(nameOf(scene), nameOf(eventType), parametersRequired);
}

void AnalyticsReporter::EventReportAds(analyticsScenes scene, analyticsAdsEvents eventType,
                                       const std::string& parametersRequired) {
    logStartupSetting();
    send(nameOf(scene), nameOf(eventType), parametersRequired);
}

void AnalyticsReporter::EventReport(analyticsScenes scene, analyticsGameEvents eventType) {
    send(nameOf(scene), nameOf(eventType), "None");
}

void ReportEvents::PlayClicked() {
    // No level is chosen yet at this point, so this uses the overload without a text, unlike the
    // other handlers here.
    AnalyticsReporter::EventReport(analyticsScenes::MainMenu,
                                   analyticsGameEvents::PlayButtonClicked);
}

void ReportEvents::LevelClicked(int levelNoSelected) {
    // Stored before reporting because the text is built from the member, and the later pause,
    // fail, clear and quit reports repeat it.
    levelNo = levelNoSelected;
    AnalyticsReporter::EventReport(analyticsScenes::LevelsSelection,
                                   analyticsGameEvents::LevelsSelected, std::to_string(levelNo));
}

// Reports the level held by this very component. If LevelClicked ran on another instance, or
// nothing has set levelNo, the number sent is 0.
void ReportEvents::PauseClicked() {
    AnalyticsReporter::EventReport(analyticsScenes::GamePlay, analyticsGameEvents::PauseClicked,
                                   std::to_string(levelNo));
}

void ReportEvents::ResumeClicked() {
    AnalyticsReporter::EventReport(analyticsScenes::GamePlay, analyticsGameEvents::ResumedFromPause,
                                   std::to_string(levelNo));
}

void ReportEvents::Levelfailed() {
    AnalyticsReporter::EventReport(analyticsScenes::GamePlay, analyticsGameEvents::LevelFailed,
                                   std::to_string(levelNo));
}

void ReportEvents::LevelCleared() {
    AnalyticsReporter::EventReport(analyticsScenes::GamePlay, analyticsGameEvents::LevelCompleted,
                                   std::to_string(levelNo));
}

// Takes no level of its own: moving on to another level without updating levelNo reports the
// previous number again.
void ReportEvents::GameplayStarted() {
    AnalyticsReporter::EventReport(analyticsScenes::GamePlay,
                                   analyticsGameEvents::GamePlayStartWithLevel,
                                   std::to_string(levelNo));
}

void ReportEvents::GameQuited() {
    AnalyticsReporter::EventReport(analyticsScenes::GamePlay, analyticsGameEvents::QuitedGame,
                                   std::to_string(levelNo));
}
