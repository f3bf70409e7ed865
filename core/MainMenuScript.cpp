/*
 * Plays the menu's intro as a chain in which each tween's completion callback starts the next
 * step: girl, title, Play button, then the three small buttons. The buttons are switched to
 * interactable only by the last step of that chain. Pressing Play locks them again, fades all four
 * out, and lets the last fade's callback ask for an ad and start the scene-leaving routine. The
 * callbacks are given the component through `*this`, and GameManager::gameSpeed times every tween.
 */
#include "core/MainMenuScript.hpp"

#include <initializer_list>

#include "analytics/AnalyticsReporter.hpp"
#include "core/GameManager.hpp"
#include "core/LoadingScene.hpp"
#include "core/PreferenceKeys.hpp"
#include "core/SceneObjects.hpp"
#include "platform/Engine.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/device/Device.hpp"
#include "platform/storage/PreferenceStore.hpp"
#include "platform/tween/Tweens.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/UiTweens.hpp"

using platform::GameObject;
using platform::Ref;
using SceneObjects::setAnimatorOn;
using SceneObjects::setInteractable;

namespace {

// The never-sleep value of the screen's sleep timeout.
constexpr int neverSleep = -1;

// The four buttons carry an image widget (checked when the scene loads).
platform::Image& imageOf(GameObject& object) {
    return *object.getComponent<platform::Image>();
}

}  // namespace

void MainMenuScript::Start() {
    platform::device().setSleepTimeout(neverSleep);
    installMusic();
    // The current x is kept, so only the height is animated while z is set to 0; the title moves
    // by the same pattern.
    platform::tween::move(girl->transform(), {girl->transform().position().x, -0.63f, 0},
                          GameManager::gameSpeed)
        .onComplete(*this, [](MainMenuScript& menu) { menu.girlArrived(); });
    // An absent key reads 0, so the first visit reports the event and stores 1, and later visits
    // skip the block.
    if (platform::prefs().getInt(PreferenceKeys::Analytics) == 0) {
        AnalyticsReporter::EventReport(analyticsScenes::MainMenu,
                                       analyticsGameEvents::FirstTimePlay,
                                       "First Time And New User");
        platform::prefs().setInt(PreferenceKeys::Analytics, 1);
    }
}

// The survivor of an earlier visit goes; this scene's music object plays on through the run.
void MainMenuScript::installMusic() {
    // bgMusic is static and so outlives this menu. On the first visit it is empty and nothing is
    // destroyed; on a return it still points at the earlier visit's object. The comparison keeps
    // the object about to be installed from being destroyed.
    if (GameObject* previous = bgMusic.get(); previous && previous != bgMusicInstance.get())
        platform::world().destroy(*previous);
    bgMusic = bgMusicInstance;
    GameObject& music = *bgMusicInstance;
    platform::world().dontDestroyOnLoad(music);
    // Music that is switched off is set to volume 0 here rather than stopped.
    music.getComponent<platform::AudioSource>()->setVolume(
        GameManager::musicState ? GameManager::bgMusicVolume : 0.0f);
}

void MainMenuScript::girlArrived() {
    setAnimatorOn(*girl, true);
    platform::tween::move(title->transform(), {title->transform().position().x, 2, 0},
                          GameManager::gameSpeed)
        .onComplete(*this, [](MainMenuScript& menu) { menu.titleArrived(); });
}

void MainMenuScript::titleArrived() {
    setAnimatorOn(*title, true);
    ActivateButton();
}

void MainMenuScript::ActivateButton() {
    platform::Transform& button = playButton->transform();
    platform::tween::scale(button, 1.0f, GameManager::gameSpeed);
    // The move gets 0.5 more than the scale above, and the callback hangs on the move, so the
    // small buttons wait for the later of the two.
    platform::tween::moveLocal(button, {button.localPosition().x, -186, 0},
                               GameManager::gameSpeed + 0.5f)
        .onComplete(*this, [](MainMenuScript& menu) {
            // With gameSpeed at 1 the fades get 0.75; gameSpeed has to stay above 0.25 for this to
            // be positive.
            const float fade = GameManager::gameSpeed - 0.25f;
            platform::tween::alpha(imageOf(*menu.rateUsButton), 1, fade);
            platform::tween::alpha(imageOf(*menu.ppButton), 1, fade);
            // All three fades get the same time, so one callback on the last stands for the whole
            // group.
            platform::tween::alpha(imageOf(*menu.settingButton), 1, fade)
                .onComplete(menu, [](MainMenuScript& m) { m.smallButtonsShown(); });
        });
}

void MainMenuScript::smallButtonsShown() {
    for (GameObject* button :
         {playButton.get(), rateUsButton.get(), settingButton.get(), ppButton.get()})
        setInteractable(*button, true);
    setAnimatorOn(*playButton, true);
}

void MainMenuScript::OnClickPlayButton() {
    LoadingScene::beginLeaving();
    setAnimatorOn(*playButton, false);
    // Locked before the fades begin, so that a second press cannot start another leaving sequence
    // while the first is running.
    setInteractable(*playButton, false);
    playButton->transform().setRotation({});
    setInteractable(*rateUsButton, false);
    setInteractable(*settingButton, false);
    setInteractable(*ppButton, false);
    exit->setActive(false);
    AnalyticsReporter::EventReport(analyticsScenes::MainMenu,
                                   analyticsGameEvents::PlayButtonClicked, "Play Button Clicked");
    const float fade = GameManager::gameSpeed;
    platform::tween::alpha(imageOf(*playButton), 0, fade);
    platform::tween::alpha(imageOf(*settingButton), 0, fade);
    platform::tween::alpha(imageOf(*ppButton), 0, fade);
    platform::tween::alpha(imageOf(*rateUsButton), 0, fade)
        .onComplete(*this, [](MainMenuScript& menu) {
            // A manager on this object is preferred, then the shared instance. With neither, the
            // ad is skipped but the scene is still left.
            GameManager* manager = menu.getComponent<GameManager>();
            if (!manager) manager = GameManager::instance.get();
            if (manager) manager->ShowAdsOnScene();
            menu.startCoroutine(menu.NextScene());
        });
}

platform::Routine MainMenuScript::NextScene() {
    return sceneLeavingSequence(1);
}

void MainMenuScript::OnClickRateUs() {
    // Opened whether or not the device is online; the store app copes.
    (void)platform::device().openUrl(platform::storePageUrl(rateUsLink));
    // Reported whatever openUrl returned, so the event counts presses and not store pages opened.
    AnalyticsReporter::EventReport(analyticsScenes::MainMenu, analyticsGameEvents::RateUs,
                                   "RateUs Button Clicked");
}
