/*
 * Runs one question at a time about watching a video to unlock an item, with `phase` deciding
 * which button or ad answer is accepted. A press stops time, locks the scene and remembers the
 * button's index; Yes restarts time and hands two callbacks to the ad wrapper. Success saves the
 * unlock and dresses the item, while a failure or a missing connection swaps the question for
 * another pop-up. The ways out without a reward go through closeAnswer, which brings the button
 * back.
 */
#include "monetisation/RewardedVideoScript.hpp"

#include "analytics/AnalyticsReporter.hpp"
#include "audio/SoundManager.hpp"
#include "core/EnableDisableItems.hpp"
#include "core/ExitPopUp.hpp"
#include "core/LoadingScene.hpp"
#include "core/PreferenceKeys.hpp"
#include "core/SceneObjects.hpp"
#include "monetisation/MobAdsNetwork.hpp"
#include "platform/Engine.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/ui/Image.hpp"

using platform::GameObject;

namespace {

constexpr platform::Color white{1, 1, 1, 1};

// The item's own picture and its first child's come out of their locked tint.
void whiten(GameObject& item) {
    if (auto* image = item.getComponent<platform::Image>()) image->color = white;
    if (GameObject* picture = item.child(0))
        if (auto* image = picture->getComponent<platform::Image>()) image->color = white;
}

}  // namespace

void RewardedVideoScript::Start() {
    for (const ObjectRef& button : videoAdButton) {
        // UnlockItems saves 1; a missing key reads as 0 and leaves the item locked.
        if (platform::prefs().getInt(PreferenceKeys::unlockKey(*button), 0) != 1) continue;
        button->setActive(false);
        if (GameObject* item = button->parent()) whiten(*item);
    }
}

void RewardedVideoScript::VideoAdButtonPressed(int index) {
    // With three buttons the indices 0 to 2 pass and 3 is refused; an empty list refuses them all.
    // UnlockItems and closeAnswer use the stored index without checking it again.
    if (phase != Phase::idle || LoadingScene::sceneLeaving() || platform::time().timeScale() == 0 ||
        ExitPopUp::shownOn(exitPopUp) || index < 0 || std::size_t(index) >= videoAdButton.size())
        return;
    phase = Phase::asking;
    platform::time().setTimeScale(0);
    buttonIndex = index;
    videoAdButton[std::size_t(index)]->setActive(false);
    EnableDisableItems::setSceneLocked(true);
    platform::setActive(exitPopUp, false);
    videoAdPopUp->setActive(true);
}

void RewardedVideoScript::NoPressed() {
    closeAnswer(Phase::asking, *videoAdPopUp);
}

void RewardedVideoScript::YesPressed() {
    if (phase != Phase::asking) return;
    // Time runs again before the ad is asked for, so UnlockItems has no need to restart it. The
    // phase stays asking, which is what lets the wrapper's answer through.
    platform::time().setTimeScale(1);
    ShowRewardedAd();
}

void RewardedVideoScript::ShowRewardedAd() {
    if (platform::device().reachability() != platform::Reachability::NotReachable) {
        platform::log().info("Rewarded Video Shown");
        // The texts start with a space, as the game has always reported them.
        AnalyticsReporter::EventReportAds(
            analyticsScenes::GamePlay, analyticsAdsEvents::RewardedAdShown, " Rewarded Ad Shown");
        MobAdsNetwork* wrapper = MobAdsNetwork::instance.get();
        if (!wrapper) {
            platform::log().error("rewarded video: the scene has no ad wrapper");
            // The phase is still asking, so this ends like a failed ad, with a pop-up that leads
            // the player back.
            RewardFailed();
            return;
        }
        const platform::Ref<RewardedVideoScript> self(this);
        wrapper->ShowRewardedAd(
            [self] {
                // The answer can come after this component is gone, so the Ref is tested before
                // use.
                if (RewardedVideoScript* s = self.get()) s->RewardSuccessfull();
            },
            [self] {
                if (RewardedVideoScript* s = self.get()) s->RewardFailed();
            });
    } else {
        phase = Phase::noInternet;
        videoAdPopUp->setActive(false);
        NoInternetPopUp->setActive(true);
    }
}

void RewardedVideoScript::RewardSuccessfull() {
    // The first answer moves the phase on, to idle or notAvailable, so a second one for the same
    // question is ignored.
    if (phase != Phase::asking) return;
    platform::log().info("Rewarded Video Successfull");
    videoAdPopUp->setActive(false);
    AnalyticsReporter::EventReportAds(analyticsScenes::GamePlay, analyticsAdsEvents::RewardGiven,
                                      " Rewarded Given");
    UnlockItems();
}

void RewardedVideoScript::UnlockItems() {
    GameObject& button = *videoAdButton[std::size_t(buttonIndex)];
    // Start reads this key to show the item unlocked in later scenes. It is written even if the
    // button has no parent to whiten. The button stays hidden, as the press left it.
    platform::prefs().setInt(PreferenceKeys::unlockKey(button), 1);
    if (GameObject* item = button.parent()) {
        whiten(*item);
        taskCompletePS->transform().setPosition(item->transform().position());
        taskCompletePS->Play();
        SceneObjects::setInteractable(*item, true);
        SceneObjects::setAnimatorOn(*item, true);
    }
    if (SoundManager* sound = SoundManager::instance.get())
        sound->effectSource->PlayOneShot(taskCompleteSound);
    phase = Phase::idle;
    EnableDisableItems::setSceneLocked(false);
    platform::setActive(exitPopUp, true);
}

void RewardedVideoScript::RewardFailed() {
    if (phase != Phase::asking) return;
    platform::log().info("Rewarded Video Failed");
    AnalyticsReporter::EventReportAds(analyticsScenes::GamePlay,
                                      analyticsAdsEvents::RewardedAdFailed, " Rewarded Ad Failed");
    phase = Phase::notAvailable;
    videoAdPopUp->setActive(false);
    RewardedVideoNotAvailablePopUp->setActive(true);
}

void RewardedVideoScript::OkButtonPressedForRewardedVideoNotAvailable() {
    closeAnswer(Phase::notAvailable, *RewardedVideoNotAvailablePopUp);
}

void RewardedVideoScript::OKButtonPressedForNoInternet() {
    closeAnswer(Phase::noInternet, *NoInternetPopUp);
}

void RewardedVideoScript::closeAnswer(Phase expected, GameObject& popUp) {
    // Each closing button passes the phase of its own pop-up, so No does nothing once the failure
    // pop-up has taken over.
    if (phase != expected) return;
    phase = Phase::idle;
    platform::time().setTimeScale(1);
    popUp.setActive(false);
    EnableDisableItems::setSceneLocked(false);
    platform::setActive(exitPopUp, true);
    // The item is still locked, so its button returns for another try.
    videoAdButton[std::size_t(buttonIndex)]->setActive(true);
}
