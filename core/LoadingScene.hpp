#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/scene/GameObject.hpp"
#include "platform/time/Routine.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

// What the loading screen asks of the ad network. The core knows no ad network: the
// monetisation folder fills these in when it registers; a call left empty does nothing.
struct LoadingAdCalls {
    void (*showBanner)() = nullptr;
    void (*showInterstitial)() = nullptr;
};

// The loading screen between every two scenes: fills its bar, may show an interstitial half-way
// and loads the scene stored in `SceneNumber` once the bar is full.
class LoadingScene : public platform::Component {
  public:
    // The scene names by scene number.
    static constexpr std::array<std::string_view, 4> sceneNames = {
        "1. Main Menu Scene", "2. Spa Scene", "3. Makeover Scene", "4. DressUp Scene"};
    static constexpr std::string_view loadingSceneName = "LoadingScene";

    platform::Ref<platform::Image> LoadingBar;

  private:
    // Fill added per second of game time.
    float LoadingTime = 0.3f;
    bool barFilled = false;

  public:
    static inline LoadingAdCalls ads;

    platform::Ref<platform::Text> percentageText;
    platform::Ref<platform::GameObject> loadingTextObject;
    platform::Ref<platform::GameObject> adsTextObject;

  private:
    static inline int SceneNumber = 0;
    // The scene on screen has begun to leave (Play, Next or Home pressed): nothing may open over
    // it any more. The loading screen starts clear.
    static inline bool leaving = false;

  public:
    static void beginLeaving() noexcept { leaving = true; }
    static void resetRunState() noexcept {
        SceneNumber = 0;
        leaving = false;
    }
    [[nodiscard]] static bool sceneLeaving() noexcept { return leaving; }
    // The only way the game changes scene: remembers the wanted scene, then opens the loading
    // screen.
    static void LoadScene(int sceneNumber);
    [[nodiscard]] static int sceneNumber() noexcept { return SceneNumber; }
    // The scene name for a scene number; none outside 0..3.
    [[nodiscard]] static std::optional<std::string_view> sceneName(int sceneNumber) noexcept;
    // Whether the scene on screen is the main menu (scene 0).
    [[nodiscard]] static bool onMainMenu();

    void Start();
    void Update();
    void goToNextScene();

    template <class S>
    static void describe(S& s) {
        s.field("LoadingBar", &LoadingScene::LoadingBar, platform::required);
        s.field("LoadingTime", &LoadingScene::LoadingTime);
        s.field("barFilled", &LoadingScene::barFilled, platform::state);
        s.field("percentageText", &LoadingScene::percentageText, platform::required);
        s.field("loadingTextObject", &LoadingScene::loadingTextObject, platform::required);
        s.field("adsTextObject", &LoadingScene::adsTextObject, platform::required);
        s.staticField("SceneNumber", &SceneNumber);
        s.op("LoadScene", &LoadingScene::loadSceneOp);
        s.op("goToNextScene", &LoadingScene::goToNextScene);
    }

  private:
    void loadSceneOp(int sceneNumber) { LoadScene(sceneNumber); }
};

// How every scene leaves (it counts as leaving from the first step): 0.8 s of game time, the
// fader's fade-out for `FadingSpeed` seconds of real time (the time scale may be 0 behind a
// pop-up), the caller's `lastStep`, then `LoadingScene::LoadScene(sceneNumber)`. Run it as a timed
// sequence of the leaving component.
[[nodiscard]] platform::Routine sceneLeavingSequence(int sceneNumber,
                                                     std::function<void()> lastStep = {});
