#include "core/LoadingScene.hpp"

#include <cmath>
#include <string>

#include "analytics/AnalyticsReporter.hpp"
#include "core/GameManager.hpp"
#include "core/ScreenFader.hpp"
#include "platform/Engine.hpp"
#include "platform/audio/AudioService.hpp"
#include "platform/render/Renderer.hpp"

namespace {

// Consumes at most one interstitial flag: `showAds` first, so a pending Home ad waits for the
// next loading screen.
bool takeInterstitialFlag() {
    if (GameManager::showAds) {
        GameManager::showAds = false;
        return true;
    }
    if (GameManager::showAdsOnHome) {
        GameManager::showAdsOnHome = false;
        return true;
    }
    return false;
}

}  // namespace

void LoadingScene::LoadScene(int sceneNumber) {
    SceneNumber = sceneNumber;
    platform::scenes().load(loadingSceneName);
}

std::optional<std::string_view> LoadingScene::sceneName(int sceneNumber) noexcept {
    if (sceneNumber < 0 || sceneNumber >= static_cast<int>(sceneNames.size())) return std::nullopt;
    return sceneNames[static_cast<std::size_t>(sceneNumber)];
}

bool LoadingScene::onMainMenu() {
    return platform::scenes().activeSceneName() == sceneNames[0];
}

void LoadingScene::Start() {
    // Whatever was open when the last scene left (a pause, a pop-up that stopped time), the
    // bar always fills.
    leaving = false;
    GameManager::gamePaused = false;
    if (platform::time().timeScale() != 1) platform::time().setTimeScale(1);
    LoadingBar->setFillAmount(0);
    barFilled = false;
    LoadingTime = 0.3f;
    // Only once the ad network was asked to initialise is there a banner to bring back.
    if (GameManager::mobAdsInitialized && GameManager::isBannerHide) {
        if (ads.showBanner) ads.showBanner();
        GameManager::isBannerHide = false;
        AnalyticsReporter::EventReportAds(analyticsScenes::Loading, analyticsAdsEvents::Banner,
                                          "Banner Ad Shown");
    }
    const bool adDue = GameManager::showAds || GameManager::showAdsOnHome;
    loadingTextObject->setActive(!adDue);
    adsTextObject->setActive(adDue);
    // The next scene's art and sounds are made while the bar fills, so its first frame is not
    // held up.
    if (const auto next = sceneName(SceneNumber)) {
        platform::prefetchSceneArt(*next);
        platform::prefetchSceneSounds(*next);
    }
    AnalyticsReporter::EventReport(analyticsScenes::Loading, analyticsGameEvents::LoadingStart,
                                   "Loading Scene");
}

void LoadingScene::Update() {
    platform::Image& bar = *LoadingBar;
    const float fill = bar.fillAmount();
    if (fill < 1) {
        bar.setFillAmount(fill + LoadingTime * platform::time().deltaTime());
        // Only the frame that crosses half-way may ask: with both flags set, the Home ad is
        // left for the next loading screen instead of being taken a frame later.
        if (fill * 100 < 50 && bar.fillAmount() * 100 >= 50 && takeInterstitialFlag()) {
            // Asked whether or not an ad is ready; the wrapper copes with that.
            if (ads.showInterstitial) ads.showInterstitial();
            AnalyticsReporter::EventReportAds(analyticsScenes::Loading,
                                              analyticsAdsEvents::Interstitial,
                                              "Interstitial Ad Shown");
        }
    } else if (!barFilled) {
        barFilled = true;
        if (ScreenFader::instance) ScreenFader::instance->sceneLoaded(1);
        goToNextScene();
    }
    percentageText->text = "Loading: " + std::to_string(std::lround(bar.fillAmount() * 100)) + "%";
}

void LoadingScene::goToNextScene() {
    platform::log().info(".....................Loading The Desired Scene.....................");
    // An unknown number loads nothing: the screen stays on its full bar, fading out.
    if (const auto name = sceneName(SceneNumber)) {
        // Whatever the machine's speed, the scene opens with the art and sounds made ahead of it.
        platform::finishSceneArt();
        platform::finishSceneSounds();
        platform::scenes().load(*name);
    }
}

platform::Routine sceneLeavingSequence(int sceneNumber, std::function<void()> lastStep) {
    LoadingScene::beginLeaving();
    // The loading screen's art and sounds are made while this scene fades, so the loading screen
    // opens at once.
    platform::prefetchSceneArt(LoadingScene::loadingSceneName);
    platform::prefetchSceneSounds(LoadingScene::loadingSceneName);
    co_await platform::waitSeconds(0.8f);
    // A scene without a fader still leaves, after the default fade time.
    float fadeSeconds = ScreenFader::defaultFadingSpeed;
    if (ScreenFader* fader = ScreenFader::instance.get()) {
        fader->sceneLoaded(1);
        fadeSeconds = fader->FadingSpeed;
    }
    co_await platform::waitRealtime(fadeSeconds);
    if (lastStep) lastStep();
    platform::finishSceneArt();
    platform::finishSceneSounds();
    LoadingScene::LoadScene(sceneNumber);
}
